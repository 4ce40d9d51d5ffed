/*
 * Tests a remover that deletes files and whole trees strictly below a base folder, plus the free
 * helpers `relativeBeneath`, `openBaseFolder` and `openFolderBeneath` and the report's error text.
 * Each parameterized test runs once for each `Resolution`. The fixture builds a fake Linux home
 * with an `outside` folder beside it, and `expectOutsideIntact` checks that no removal, whether
 * through a bad path, a link or a swapped folder, reached it. The reports are checked for four
 * things: `removed` counts every entry deleted, folders included; `alreadyGone` marks a missing
 * target; `firstError` holds an errno; `kept` lists what the keep predicate spared.
 */
#include "platform/DescriptorRemover.h"

#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
// Names the resolution in test names and messages.
void PrintTo(Resolution resolution, std::ostream* out) {
    *out << (resolution == Resolution::Automatic ? "Automatic" : "ComponentWise");
}
} // namespace qm

using namespace qm;
using qm::test::FakeHome;
using test::exists;
using test::makeLink;

namespace {

// A fake home with a folder outside it that nothing may ever reach.
class DescriptorRemoverTest : public testing::TestWithParam<Resolution> {
protected:
    // `outside` sits under the fake root, not under `home`, so reaching it means crossing the
    // base. It holds one file at the top and one a level down, so links to it can be tried at both
    // depths.
    DescriptorRemoverTest() : fake(FakeHome::Layout::Linux) {
        home = fake.home();
        outside = fake.root() + QStringLiteral("/outside");
        FakeHome::writeFile(outside + QStringLiteral("/precious.txt"), 100);
        FakeHome::writeFile(outside + QStringLiteral("/sub/deep.txt"), 100);
    }

    // A fresh remover for each call, with `home` as the base and this run's resolution. Tests that
    // set a descriptor budget or a keep build their own instead.
    DescriptorRemover remover() const { return DescriptorRemover(home, GetParam()); }

    void expectOutsideIntact() const {
        EXPECT_TRUE(exists(outside + QStringLiteral("/precious.txt")));
        EXPECT_TRUE(exists(outside + QStringLiteral("/sub/deep.txt")));
    }

    FakeHome fake;
    QString home;
    QString outside;
};

TEST_P(DescriptorRemoverTest, RemovesAFileAndAWholeTreeCountingEveryEntry) {
    const QString tree = home + QStringLiteral("/junk");
    FakeHome::writeFile(tree + QStringLiteral("/a.bin"), 10);
    FakeHome::writeFile(tree + QStringLiteral("/.hidden/b.bin"), 10);
    FakeHome::writeFile(tree + QStringLiteral("/c/d/e.bin"), 10);
    FakeHome::writeFile(home + QStringLiteral("/single.txt"), 10);

    const RemovalReport file = remover().remove(home + QStringLiteral("/single.txt"));
    EXPECT_TRUE(file.succeeded());
    EXPECT_EQ(file.removed, 1);
    EXPECT_FALSE(exists(home + QStringLiteral("/single.txt")));

    // The trailing slash still names the folder, so the folder itself goes too.
    const RemovalReport folder = remover().remove(tree + QStringLiteral("/"));
    EXPECT_TRUE(folder.succeeded()) << folder.errorText().toStdString();
    // a.bin, .hidden, b.bin, c, d, e.bin and the folder itself.
    EXPECT_EQ(folder.removed, 7);
    EXPECT_FALSE(folder.partial());
    EXPECT_FALSE(exists(tree));
}

TEST_P(DescriptorRemoverTest, EmptyKeepsTheFolderAndRemovesHiddenEntries) {
    const QString cache = home + QStringLiteral("/.cache/app");
    FakeHome::writeFile(cache + QStringLiteral("/x"), 10);
    FakeHome::writeFile(cache + QStringLiteral("/.y/z"), 10);

    // Three entries go: `x`, the hidden folder `.y` and its `z`. The folder being emptied stays
    // and is not counted.
    const RemovalReport report = remover().empty(cache);
    EXPECT_TRUE(report.succeeded()) << report.errorText().toStdString();
    EXPECT_EQ(report.removed, 3);
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_TRUE(
        QDir(cache).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    // Emptying a folder that is already empty succeeds with nothing removed.
    const RemovalReport again = remover().empty(cache);
    EXPECT_TRUE(again.succeeded());
    EXPECT_EQ(again.removed, 0);
}

// Each row fails to resolve in a different way: the entry is missing, its parent is missing, or
// its parent is a file. The test expects all three to be a success with `alreadyGone` set and
// nothing removed.
TEST_P(DescriptorRemoverTest, OnlyAMissingPathCountsAsAlreadyGone) {
    FakeHome::writeFile(home + QStringLiteral("/plain.txt"), 10);
    struct Row {
        const char* name;
        QString path;
    };
    const std::vector<Row> rows = {
        {"missing entry", home + QStringLiteral("/nothing-here")},
        {"missing parent", home + QStringLiteral("/no-folder/nothing")},
        {"file as a parent", home + QStringLiteral("/plain.txt/child")},
    };
    for (const Row& row : rows) {
        const RemovalReport report = remover().remove(row.path);
        EXPECT_TRUE(report.succeeded()) << row.name << ": " << report.errorText().toStdString();
        EXPECT_TRUE(report.alreadyGone) << row.name;
        EXPECT_EQ(report.removed, 0) << row.name;
    }
    EXPECT_TRUE(exists(home + QStringLiteral("/plain.txt")));
}

TEST_P(DescriptorRemoverTest, RefusesPathsThatAreNotStrictlyBelowTheBase) {
    // Each path is refused with EINVAL. They are, in turn: the base itself, with and without a
    // slash; an absolute path outside it; two `..` escapes; a sibling that shares the base's
    // prefix (`home` + "x"); and a relative path.
    const std::vector<QString> paths = {
        home,
        home + QStringLiteral("/"),
        fake.root() + QStringLiteral("/outside/precious.txt"),
        home + QStringLiteral("/../outside/precious.txt"),
        home + QStringLiteral("/Documents/../../outside/sub"),
        home + QStringLiteral("x/notes.txt"),
        QStringLiteral("Documents/notes.txt"),
    };
    for (const QString& path : paths) {
        const RemovalReport report = remover().remove(path);
        EXPECT_EQ(report.firstError, EINVAL) << path.toStdString();
        EXPECT_EQ(report.removed, 0) << path.toStdString();
    }
    EXPECT_EQ(remover().empty(home + QStringLiteral("/../outside")).firstError, EINVAL);
    expectOutsideIntact();
    // The relative `Documents/notes.txt` was not resolved against the home, so the fake home's own
    // `Documents/notes.txt` must still exist.
    EXPECT_TRUE(exists(home + QStringLiteral("/Documents/notes.txt")));
}

TEST_P(DescriptorRemoverTest, ALinkedParentNeverLetsARemovalReachOutside) {
    // The cache folder was replaced by a link to a folder outside the home.
    QDir(home + QStringLiteral("/.cache")).removeRecursively();
    // The link's target is `outside`, so `.cache/precious.txt` and `.cache/sub/deep.txt` would
    // name real files outside if the link were followed.
    makeLink(outside, home + QStringLiteral("/.cache"));

    // A link as a parent gives ELOOP, never a removal through it.
    const RemovalReport file = remover().remove(home + QStringLiteral("/.cache/precious.txt"));
    EXPECT_EQ(file.firstError, ELOOP);
    const RemovalReport deep = remover().remove(home + QStringLiteral("/.cache/sub/deep.txt"));
    EXPECT_EQ(deep.firstError, ELOOP);
    const RemovalReport emptied = remover().empty(home + QStringLiteral("/.cache"));
    EXPECT_EQ(emptied.firstError, ELOOP);
    EXPECT_EQ(emptied.removed, 0);
    expectOutsideIntact();

    // The link itself is an entry of the home and may go, as a link.
    const RemovalReport link = remover().remove(home + QStringLiteral("/.cache"));
    EXPECT_TRUE(link.succeeded());
    EXPECT_FALSE(exists(home + QStringLiteral("/.cache")));
    expectOutsideIntact();
}

TEST_P(DescriptorRemoverTest, LinksInsideATreeAreRemovedAsLinks) {
    const QString tree = home + QStringLiteral("/project/build");
    FakeHome::writeFile(tree + QStringLiteral("/out.o"), 10);
    makeLink(outside, tree + QStringLiteral("/to-outside"));
    makeLink(outside + QStringLiteral("/precious.txt"), tree + QStringLiteral("/to-file"));
    makeLink(QStringLiteral("/nonexistent/target"), tree + QStringLiteral("/dangling"));

    // Five entries go: `out.o`, the three links and the `build` folder. The links are not
    // followed, so the folder link, the file link and the dangling link each count once.
    const RemovalReport report = remover().remove(tree);
    EXPECT_TRUE(report.succeeded()) << report.errorText().toStdString();
    EXPECT_EQ(report.removed, 5);
    EXPECT_FALSE(exists(tree));
    expectOutsideIntact();
}

TEST_P(DescriptorRemoverTest, AFolderSwappedForALinkAfterTheCheckRemovesNothingOutside) {
    const QString folder = home + QStringLiteral("/.cache/tool");
    FakeHome::writeFile(folder + QStringLiteral("/entry"), 10);
    // The caller checked: a real folder.
    ASSERT_TRUE(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
    // Then, before it acts, the folder becomes a link to the outside.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".old")));
    makeLink(outside, folder);

    const RemovalReport emptied = remover().empty(folder);
    EXPECT_EQ(emptied.firstError, ELOOP);
    EXPECT_EQ(emptied.removed, 0);
    // The `sub` path names a real folder only through the link, so it must fail with ELOOP rather
    // than count as already gone.
    const RemovalReport below = remover().remove(folder + QStringLiteral("/sub"));
    EXPECT_EQ(below.firstError, ELOOP);
    expectOutsideIntact();

    const RemovalReport removed = remover().remove(folder);
    EXPECT_TRUE(removed.succeeded());
    // Only the link goes; `tool.old` and the outside files stay.
    EXPECT_EQ(removed.removed, 1); // the link alone
    expectOutsideIntact();
}

TEST_P(DescriptorRemoverTest, AMissingOrUnlistableFolderToEmptyIsAnError) {
    FakeHome::writeFile(home + QStringLiteral("/plain.txt"), 10);
    // Unlike `remove`, `empty` reports a missing folder as ENOENT and a file as ENOTDIR, not as
    // already gone.
    EXPECT_EQ(remover().empty(home + QStringLiteral("/no-such-folder")).firstError, ENOENT);
    EXPECT_EQ(remover().empty(home + QStringLiteral("/plain.txt")).firstError, ENOTDIR);
    // A base that does not exist fails with ENOENT and a readable text, even for a path below it.
    const RemovalReport report =
        DescriptorRemover(home + QStringLiteral("/missing-base"), GetParam())
            .remove(home + QStringLiteral("/missing-base/x"));
    EXPECT_EQ(report.firstError, ENOENT);
    EXPECT_FALSE(report.errorText().isEmpty());
}

TEST_P(DescriptorRemoverTest, ASmallDescriptorBudgetStillRemovesEveryLevelOfABranchingTree) {
    // Three branches per folder, four levels deep, each folder with a file:
    // the remover must leave and reopen folders over and over.
    std::int64_t entries = 0;
    // `entries` counts each file and each child folder, but not the top folder. With depth 4 there
    // are 1+3+9+27+81 = 121 folders, hence 121 files and 120 child folders: 241 entries.
    const std::function<void(const QString&, int)> grow = [&](const QString& folder, int depth) {
        FakeHome::writeFile(folder + QStringLiteral("/file"), 10);
        ++entries;
        if (depth == 0)
            return;
        for (const char* name : {"a", "b", "c"}) {
            ++entries;
            grow(folder + u'/' + QLatin1String(name), depth - 1);
        }
    };
    for (const int budget : {2, 3, 5}) {
        SCOPED_TRACE(budget);
        DescriptorRemover small(home, GetParam());
        small.setDescriptorBudget(budget);
        // Each budget gets its own fresh tree, so one pass can't leave entries behind for the
        // next.
        const QString copy = home + QStringLiteral("/tree") + QString::number(budget);
        entries = 0;
        grow(copy, 4);
        const RemovalReport report = small.remove(copy);
        EXPECT_TRUE(report.succeeded()) << report.errorText().toStdString();
        // Adding the top folder gives the total: 241 + 1 = 242 entries removed.
        EXPECT_EQ(report.removed, entries + 1);
        EXPECT_FALSE(exists(copy));
    }
    expectOutsideIntact();
}

TEST_P(DescriptorRemoverTest, RemovesAnEntryOfAFolderItHoldsOpenNeverByPathAgain) {
    const QString folder = home + QStringLiteral("/.cache/held");
    FakeHome::writeFile(folder + QStringLiteral("/tree/x"), 10);
    FakeHome::writeFile(folder + QStringLiteral("/file"), 10);
    // The descriptor is taken before the swap, so it still refers to the real folder after its
    // path is turned into a link.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // The path now leads elsewhere; the open folder is still the one meant.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
    makeLink(outside, folder);
    const QByteArray shown = QFile::encodeName(folder);
    // `shown` is passed as the folder's path alongside the descriptor. The removals themselves go
    // through `fd`, not through this path, which now leads outside.
    const DescriptorRemover remover(home, GetParam());
    EXPECT_TRUE(remover.removeAt(fd, shown, "tree").succeeded());
    EXPECT_EQ(remover.removeAt(fd, shown, "file").removed, 1);
    EXPECT_TRUE(remover.removeAt(fd, shown, "missing").alreadyGone);
    // A name must be one plain entry of the folder: empty, `.`, `..` and anything with a slash are
    // refused with EINVAL.
    for (const char* bad : {"", ".", "..", "sub/x"})
        EXPECT_EQ(remover.removeAt(fd, shown, bad).firstError, EINVAL) << bad;
    ::close(fd);
    // Both entries went from the folder held open, which now sits at `.moved`.
    EXPECT_TRUE(QDir(folder + QStringLiteral(".moved"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    expectOutsideIntact();
}

// What the keep keeps stays where it is, with every folder on the way down to
// it; everything else goes, at any depth and however few folders are held.
TEST_P(DescriptorRemoverTest, KeptEntriesStayWithTheFoldersThatHoldThem) {
    // A non-empty reason means keep the entry; an empty string lets it go. Only the name is asked,
    // not the path.
    const auto keep = [](const QByteArray& name) {
        return name == "keep.me" || name == "kept-folder" ? QStringLiteral("mine") : QString();
    };
    // Budget 2 forces folders to be left and reopened; the class default serves as the baseline.
    for (const int budget : {2, DescriptorRemover::kDescriptorBudget}) {
        SCOPED_TRACE(budget);
        const QString tree = home + QStringLiteral("/junk") + QString::number(budget);
        const QStringList gone = {"/a.bin",          "/sub/other.bin",
                                  "/sub/x/y.bin",    "/clean/z.bin",
                                  "/d1/d2/side.bin", "/d1/d2/d3/d4/d5/d6/d7/after.bin"};
        // The whole `kept-folder` is kept, so its `inside/any.bin` survives without being asked
        // about.
        const QStringList kept = {"/sub/deeper/keep.me", "/d1/d2/d3/d4/d5/d6/d7/keep.me",
                                  "/kept-folder/inside/any.bin"};
        for (const QStringList* list : {&gone, &kept})
            for (const QString& file : *list)
                FakeHome::writeFile(tree + file, 10);
        DescriptorRemover remover(home, GetParam());
        remover.setDescriptorBudget(budget);
        remover.setKeep(keep);

        const RemovalReport report = remover.remove(tree);
        EXPECT_TRUE(report.succeeded()) << report.errorText().toStdString();
        // Three entries, since the kept folder counts once and its contents are not listed.
        ASSERT_EQ(report.kept.size(), 3u);
        QStringList keptPaths;
        for (const RemovalReport::Kept& k : report.kept) {
            // `k.path` is the full encoded path; cutting off the tree's length leaves the part
            // compared below.
            keptPaths << QFile::decodeName(k.path).mid(tree.size());
            EXPECT_EQ(k.why, QStringLiteral("mine"));
        }
        keptPaths.sort();
        EXPECT_EQ(keptPaths, QStringList({"/d1/d2/d3/d4/d5/d6/d7/keep.me", "/kept-folder",
                                          "/sub/deeper/keep.me"}));
        for (const QString& file : kept)
            EXPECT_TRUE(exists(tree + file)) << file.toStdString();
        for (const QString& file : gone)
            EXPECT_FALSE(exists(tree + file)) << file.toStdString();
        // Folders that held nothing kept are removed whole. Folders leading to a kept entry, such
        // as `sub` and `d1`…`d7`, must stay.
        for (const char* folder : {"/sub/x", "/clean"})
            EXPECT_FALSE(exists(tree + QLatin1String(folder))) << folder;
        // Only a lower bound here, because the exact count depends on which folders stay.
        EXPECT_GT(report.removed, 0);
    }
    expectOutsideIntact();
}

// The target's own name is asked too, and emptying a folder keeps what the
// keep keeps in it.
TEST_P(DescriptorRemoverTest, TheTargetItselfAndEmptiedFoldersAreAsked) {
    DescriptorRemover remover(home, GetParam());
    remover.setKeep([](const QByteArray& name) {
        return name.endsWith(".kdbx") ? QStringLiteral("a store") : QString();
    });
    FakeHome::writeFile(home + QStringLiteral("/.cache/app/Passwords.kdbx"), 10);
    // The keep matches the target's own name, so nothing is removed and one entry is kept, yet the
    // call still succeeds.
    const RemovalReport itself =
        remover.remove(home + QStringLiteral("/.cache/app/Passwords.kdbx"));
    EXPECT_TRUE(itself.succeeded());
    EXPECT_EQ(itself.removed, 0);
    ASSERT_EQ(itself.kept.size(), 1u);
    EXPECT_TRUE(exists(home + QStringLiteral("/.cache/app/Passwords.kdbx")));

    FakeHome::writeFile(home + QStringLiteral("/.cache/app/blob"), 10);
    // Emptying removes only `blob`. The kept file stays in the folder and is reported by its full
    // encoded path.
    const RemovalReport emptied = remover.empty(home + QStringLiteral("/.cache/app"));
    EXPECT_TRUE(emptied.succeeded());
    EXPECT_EQ(emptied.removed, 1);
    ASSERT_EQ(emptied.kept.size(), 1u);
    EXPECT_EQ(emptied.kept[0].path, QFile::encodeName(home + "/.cache/app/Passwords.kdbx"));
    EXPECT_EQ(emptied.kept[0].why, QStringLiteral("a store"));
    EXPECT_FALSE(exists(home + QStringLiteral("/.cache/app/blob")));
}

// The name generator gives each instance a readable suffix instead of a number.
INSTANTIATE_TEST_SUITE_P(Resolutions, DescriptorRemoverTest,
                         testing::Values(Resolution::Automatic, Resolution::ComponentWise),
                         [](const testing::TestParamInfo<Resolution>& info) {
                             return info.param == Resolution::Automatic ? "Automatic"
                                                                        : "ComponentWise";
                         });

TEST(RelativeBeneath, SplitsOnlyPathsAtOrBelowTheBase) {
    struct Row {
        const char* base;
        const char* path;
        bool beneath;
        const char* relative;
    };
    // Rows cover the base itself, with and without a trailing slash on either side, a sibling
    // sharing the prefix, the parent, relative inputs and a root base. For "/" and "/etc" the
    // relative part is "etc".
    const std::vector<Row> rows = {
        {"/home/a", "/home/a", true, ""},
        {"/home/a", "/home/a/", true, ""},
        {"/home/a/", "/home/a/x/y", true, "x/y"},
        {"/home/a", "/home/a/x", true, "x"},
        {"/home/a", "/home/ab/x", false, ""},
        {"/home/a", "/home", false, ""},
        {"/home/a", "home/a/x", false, ""},
        {"home/a", "home/a/x", false, ""},
        {"/", "/etc", true, "etc"},
    };
    for (const Row& row : rows) {
        // The relative part is checked only when the path is beneath, so what it holds after a
        // false result is not asserted.
        QByteArray relative = "untouched";
        EXPECT_EQ(relativeBeneath(row.base, row.path, &relative), row.beneath)
            << row.base << " " << row.path;
        if (row.beneath) {
            EXPECT_EQ(relative, QByteArray(row.relative)) << row.base << " " << row.path;
        }
    }
}

TEST(RemovalReportText, ALongPathKeepsItsFirstAndLastTwoHundredCharacters) {
    RemovalReport report;
    report.firstError = EACCES;
    // A path over 10 000 bytes long, to check that the text shortens it while keeping both ends.
    report.firstErrorPath = "/home/a/" + QByteArray(10000, 'd') + "/bottom.bin";
    const QString text = report.errorText();
    EXPECT_LT(text.size(), 500);
    // The text opens with a curly quote and the path's start, has an ellipsis between two runs of
    // `d`, and closes with the quote and the message.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\u201c/home/a/ddd"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ddd\u2026ddd"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/bottom.bin\u201d couldn't be removed")))
        << text.toStdString();
}

TEST(FolderBeneathLinks, ALinkAnywhereOnTheWayIsALoopNeverAMissingFolder) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString base = fake.root() + QStringLiteral("/base");
    FakeHome::writeFile(base + QStringLiteral("/real/sub/x"), 10);
    FakeHome::writeFile(base + QStringLiteral("/file"), 10);
    makeLink(base + QStringLiteral("/real"), base + QStringLiteral("/link"));
    // The base is opened once, and every row is resolved relative to its descriptor.
    const OpenedFolder opened = openBaseFolder(QFile::encodeName(base));
    ASSERT_EQ(opened.error, 0);
    struct Row {
        const char* relative;
        int error;
    };
    // A link anywhere on the way gives ELOOP, even when its target exists. A file on the way gives
    // ENOTDIR, and a missing folder gives ENOENT.
    const std::vector<Row> rows = {
        {"real/sub", 0},     {"link", ELOOP},       {"link/sub", ELOOP},      {"file", ENOTDIR},
        {"file/x", ENOTDIR}, {"missing/x", ENOENT}, {"real/missing", ENOENT},
    };
    // A plain test, so both resolutions are looped over by hand.
    for (const Resolution resolution : {Resolution::Automatic, Resolution::ComponentWise})
        for (const Row& row : rows)
            EXPECT_EQ(openFolderBeneath(opened.fd.get(), row.relative, resolution).error, row.error)
                << row.relative;
}

} // namespace
