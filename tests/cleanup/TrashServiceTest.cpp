/*
 * Tests how TrashService lists, sizes and empties a Trash folder inside a fake home, once for each
 * Trash layout. The fixture first clears whatever sits at the Trash path and then recreates its
 * entries folder. The trashed helper places items in one of two ways: under Linux it uses
 * TrashMover, so each entry gets a real info record, and under macOS it does a plain rename.
 * Expected sizes are allocated blocks, not lengths. Links, hidden files and names kept outside the
 * Trash therefore all change the numbers. A separate plain test checks TrashService::allocatedSize
 * on single paths.
 */
#include "cleanup/TrashService.h"

#include "platform/TrashMover.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"
#include "testkit/MeasureTrees.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::FakeHome;
using test::exists;
using test::makeLink;

namespace {

// Allocated bytes of the regular files below a path, as the system reports them.
std::int64_t fileBlocks(const QStringList& paths) {
    // Sums over the listed paths only, not what lies below them. lstat keeps a link from being
    // followed, and S_ISREG skips folders and links, so a missing path or a folder adds 0.
    // st_blocks counts 512-byte units, so each file adds blocks times 512.
    std::int64_t total = 0;
    for (const QString& path : paths) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            total += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    return total;
}

// Hidden and system names are included and . and .. are left out, sorted by name. A missing folder
// lists as empty, which the record and cache checks below rely on.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One Trash layout for the parameterised suite. It holds the name used in test names, the fake
// home's layout, the platform getter handed to TrashService, and the Trash's path relative to the
// home.
struct Profile {
    const char* name;
    FakeHome::Layout layout;
    const Platform& (*platform)();
    QString trashBelowHome;
};

// gtest calls this to print a parameter, so a failure names the layout instead of dumping the
// struct's bytes.
void PrintTo(const Profile& profile, std::ostream* out) {
    *out << profile.name;
}

// Every case runs against both Trash layouts: the macOS one (entries directly
// in ~/.Trash) and the Linux one (entries in files/ with records in info/).
class TrashServiceTest : public testing::TestWithParam<Profile> {
protected:
    // fake is built in the initialiser list because trash is derived from its home path. Removing
    // and recreating the entries folder gives every case an empty Trash that still exists, which
    // the zero-versus-nullopt checks depend on.
    TrashServiceTest() : fake(GetParam().layout) {
        trash = fake.home() + GetParam().trashBelowHome;
        // Start from an empty Trash.
        QDir(trash).removeRecursively();
        QDir().mkpath(entries());
    }

    // The test's name also decides the Trash path: entries() below uses files/ only for Linux.
    bool linux() const { return GetParam().layout == FakeHome::Layout::Linux; }
    // A fresh service per call, so each check measures the Trash as it is at that moment.
    TrashService service() const { return TrashService(GetParam().platform(), trash); }
    // Under Linux the entries sit in files/ with info/ beside it. Under macOS they sit in the
    // Trash folder itself.
    QString entries() const { return linux() ? trash + QStringLiteral("/files") : trash; }

    // Puts an item into the Trash: through the mover under the Linux layout,
    // so its record is real.
    QString trashed(const QString& relative) {
        // A 5000-byte file is written only if nothing exists there yet. This lets a test fill a
        // folder under work/ first and then trash the whole folder.
        const QString original = fake.home() + QStringLiteral("/work/") + relative;
        if (!exists(original))
            FakeHome::writeFile(original, 5000);
        // Under Linux the mover chooses the entry's name, which may differ from relative, so the
        // returned path is built from what it reports.
        if (linux())
            return entries() + u'/' +
                   TrashMover(fake.home(), trash, test::SettableClock()).moveToTrash(original);
        // Under macOS the item keeps its own name. A failed rename is reported but the case goes
        // on.
        const QString target = entries() + u'/' + relative;
        EXPECT_TRUE(QDir().rename(original, target));
        return target;
    }

    FakeHome fake;
    QString trash;
};

// An empty Trash, one holding only .DS_Store, and a missing Trash all give engaged zero values.
// Only a Trash that can't be listed gives nullopt.
TEST_P(TrashServiceTest, AnEmptyOrMissingTrashHoldsNothingAndANonFolderGivesNothing) {
    using Contents = TrashService::Contents;
    using EmptyResult = TrashService::EmptyResult;
    EXPECT_EQ(service().contents(), Contents{});
    EXPECT_EQ(service().empty(), EmptyResult{});

    // .DS_Store is neither counted nor removed, as the exists check after emptying shows.
    FakeHome::writeText(entries() + QStringLiteral("/.DS_Store"), "finder");
    EXPECT_EQ(service().contents(), Contents{});
    EXPECT_EQ(service().empty(), EmptyResult{});
    EXPECT_TRUE(exists(entries() + QStringLiteral("/.DS_Store")));

    // Removing the whole Trash leaves no entries folder at all, and the result is still zeros
    // rather than nullopt.
    QDir(trash).removeRecursively();
    EXPECT_EQ(service().contents(), Contents{});
    EXPECT_EQ(service().empty(), EmptyResult{});

    // A Trash that is a file, or a link, can't be listed: nothing, not zeros.
    FakeHome::writeText(entries(), "not a folder");
    EXPECT_EQ(service().contents(), std::nullopt);
    EXPECT_EQ(service().empty(), std::nullopt);
    // The link points at a real, listable folder, yet contents() must still refuse it.
    QFile::remove(entries());
    QDir().mkpath(fake.root() + QStringLiteral("/elsewhere"));
    makeLink(fake.root() + QStringLiteral("/elsewhere"), entries());
    EXPECT_EQ(service().contents(), std::nullopt);
}

// The link and .DS_Store are both top entries, but only the file, the folder and the link are
// counted, giving 3.
TEST_P(TrashServiceTest, CountsTopEntriesAndMeasuresWholeTreesButNeverLinks) {
    const QString file = trashed(QStringLiteral("report.pdf"));
    FakeHome::writeFile(fake.home() + QStringLiteral("/work/folder/a.bin"), 9000);
    // A hidden subfolder checks that dot-names inside a trashed folder are measured.
    FakeHome::writeFile(fake.home() + QStringLiteral("/work/folder/.hidden/b.bin"), 20000);
    const QString folder = trashed(QStringLiteral("folder"));
    // The 300000-byte target lies outside the Trash, so counting it by mistake would change the
    // total by far more than one link's blocks.
    FakeHome::writeFile(fake.root() + QStringLiteral("/big-target"), 300000);
    makeLink(fake.root() + QStringLiteral("/big-target"), entries() + QStringLiteral("/link"));
    FakeHome::writeText(entries() + QStringLiteral("/.DS_Store"), "finder");

    // Folders count their own blocks, a link its own, never its target's.
    const std::int64_t expected = test::blocksOf(
        {file, folder, folder + QStringLiteral("/a.bin"), folder + QStringLiteral("/.hidden"),
         folder + QStringLiteral("/.hidden/b.bin"), entries() + QStringLiteral("/link")});
    // Guards against a file system that reports no blocks, where the equality below would pass
    // trivially.
    ASSERT_GT(expected, 0);
    const std::optional<TrashService::Contents> contents = service().contents();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->items, 3);
    EXPECT_EQ(contents->bytes, expected);
}

// Removes one.txt, tree and link but keeps .DS_Store and the link's target. Under Linux it also
// clears every info record and empties the directorysizes cache.
TEST_P(TrashServiceTest, EmptyingRemovesEntriesWithTheirRecordsAndKeepsFinderFiles) {
    trashed(QStringLiteral("one.txt"));
    FakeHome::writeFile(fake.home() + QStringLiteral("/work/tree/x/y.bin"), 7000);
    trashed(QStringLiteral("tree"));
    FakeHome::writeFile(fake.root() + QStringLiteral("/target"), 7000);
    makeLink(fake.root() + QStringLiteral("/target"), entries() + QStringLiteral("/link"));
    FakeHome::writeText(entries() + QStringLiteral("/.DS_Store"), "finder");
    // The cache line for some%20other names nothing in the Trash, and it must go as well: the file
    // is kept but left empty.
    if (linux())
        FakeHome::writeText(trash + QStringLiteral("/directorysizes"),
                            "8192 1700000000 tree\n4096 1700000000 some%20other\n");
    // Measured right before emptying, so the bytes that empty() reports must equal what contents()
    // saw. Under Linux the cache file sits beside files/ and is no entry.
    const std::int64_t before = service().contents()->bytes;

    const std::optional<TrashService::EmptyResult> result = service().empty();
    ASSERT_TRUE(result);
    // Three removed: one.txt, tree and link. .DS_Store is not counted.
    EXPECT_EQ(result->removed, 3);
    EXPECT_EQ(result->failed, 0);
    EXPECT_EQ(result->bytes, before);
    EXPECT_EQ(entriesOf(entries()), QStringList{".DS_Store"});
    // The link went, not what it pointed to.
    EXPECT_TRUE(exists(fake.root() + QStringLiteral("/target")));
    if (linux()) {
        EXPECT_EQ(entriesOf(trash + QStringLiteral("/info")), QStringList{});
        QFile cache(trash + QStringLiteral("/directorysizes"));
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_EQ(cache.readAll(), QByteArray());
    }
    // The entries folder still exists after emptying, so the result is zeros, not nullopt.
    EXPECT_EQ(service().contents(), TrashService::Contents{});
}

// The Trash's size and what emptying it frees are what leaves the disk with
// it: a file with a name left outside the Trash frees nothing.
TEST_P(TrashServiceTest, SizeAndEmptyingCountTheBlocksWhoseLastNameIsInTheTrash) {
    const QString item = fake.home() + QStringLiteral("/work/item");
    const QString outside = fake.home() + QStringLiteral("/outside");
    // Every measured tree starts from an emptied Trash, info folder and outside folder. make
    // builds item, may leave further names for its data in outside, and returns the paths whose
    // blocks leave the disk with the item.
    for (const test::MeasureTree& tree : test::measureTrees()) {
        SCOPED_TRACE(tree.name);
        QDir(entries()).removeRecursively();
        QDir(trash + QStringLiteral("/info")).removeRecursively();
        QDir().mkpath(entries());
        QDir(outside).removeRecursively();
        const QStringList freed = tree.make(item, outside);
        const std::int64_t expected = test::blocksOf(freed);
        // The outside listing is taken before trashing and compared after emptying, so emptying
        // may never touch names outside the Trash.
        const QStringList kept = entriesOf(outside);
        trashed(QStringLiteral("item"));

        const std::optional<TrashService::Contents> contents = service().contents();
        ASSERT_TRUE(contents);
        // Whatever the tree's shape, it is one top entry.
        EXPECT_EQ(contents->items, 1);
        EXPECT_EQ(contents->bytes, expected);
        const std::optional<TrashService::EmptyResult> emptied = service().empty();
        ASSERT_TRUE(emptied);
        EXPECT_EQ(emptied->removed, 1);
        EXPECT_EQ(emptied->bytes, expected);
        EXPECT_EQ(entriesOf(outside), kept);
    }
}

// The lambda names each case after its layout, giving suite names such as
// Layouts/TrashServiceTest.….Linux.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TrashServiceTest,
    testing::Values(Profile{"Linux", FakeHome::Layout::Linux, &Platform::forLinux,
                            QStringLiteral("/.local/share/Trash")},
                    Profile{"MacOS", FakeHome::Layout::MacOS, &Platform::forMacOS,
                            QStringLiteral("/.Trash")}),
    [](const testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

// A missing path and a zero-length file give 0, and a one-byte file gives one whole block. A link
// counts its own blocks and never its target's. A folder counts itself, everything below it, and
// its links.
TEST(TrashServiceAllocatedSize, MeasuresBlocksNotLengthsAndNeverFollowsLinks) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString base = fake.root() + QStringLiteral("/measure");
    FakeHome::writeFile(base + QStringLiteral("/empty.bin"), 0);
    FakeHome::writeFile(base + QStringLiteral("/one.bin"), 1);
    FakeHome::writeFile(base + QStringLiteral("/tree/.a"), 10000);
    FakeHome::writeFile(base + QStringLiteral("/tree/b/c"), 30000);
    makeLink(base + QStringLiteral("/one.bin"), base + QStringLiteral("/tree/link-to-file"));
    // link-to-folder points at base, which contains tree, so following links would loop. Only the
    // link's own blocks are expected.
    makeLink(base, base + QStringLiteral("/tree/link-to-folder"));
    makeLink(base + QStringLiteral("/tree"), base + QStringLiteral("/folder-link"));

    // Taken from the system rather than assumed, since block size differs between file systems.
    const std::int64_t oneBlock = fileBlocks({base + QStringLiteral("/one.bin")});
    ASSERT_GT(oneBlock, 0);
    struct Row {
        const char* name;
        QString path;
        std::int64_t expected;
    };
    const std::vector<Row> rows = {
        {"missing", base + QStringLiteral("/nothing"), 0},
        {"zero-length file", base + QStringLiteral("/empty.bin"), 0},
        {"one-byte file", base + QStringLiteral("/one.bin"), oneBlock},
        {"link to a folder", base + QStringLiteral("/folder-link"),
         test::blocksOf({base + QStringLiteral("/folder-link")})},
        {"folder", base + QStringLiteral("/tree"),
         test::blocksOf({base + QStringLiteral("/tree"), base + QStringLiteral("/tree/.a"),
                         base + QStringLiteral("/tree/b"), base + QStringLiteral("/tree/b/c"),
                         base + QStringLiteral("/tree/link-to-file"),
                         base + QStringLiteral("/tree/link-to-folder")})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TrashService::allocatedSize(row.path), row.expected) << row.name;
}

} // namespace
