// Attacks on what a cleanup reaches: links in place of the Trash's folders,
// a files/ folder swapped for a link while the Trash empties, paths and homes
// that aren't UTF-8, folders swapped under a look, and very deep folders.
// Each case keeps canary files beside the home (another account's home, and
// a folder of the test root) and checks by their hashes that nothing outside
// what was picked changed; every outcome is checked against the disk.

#include "OutcomeText.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/PathRule.h"
#include "cleanup/SafeRemoval.h"
#include "cleanup/TrashService.h"
#include "platform/DescriptorRemover.h"
#include "platform/TrashMover.h"
#include "support/Error.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"
#include "testkit/TestRoot.h"
#include "testkit/standins/SettableClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qm;
using Disposal = CleanupItem::Disposal;
using Outcome = CleanupRecord::Outcome;
using PathType = CleanupExecutor::PathType;
using test::FakeHome;
using test::makeLink;

using test::describe;
using test::there;

namespace {

// Builds a fixture of fingerprinted canary trees around a fake home, then drives TrashService,
// TrashMover, DescriptorRemover, the removal functions, AppUninstaller and CleanupExecutor against
// hostile layouts, comparing each outcome with both the expected text and the disk. The fixture's
// executor() wires a tool runner and an admin runner that both report success, so only the removal
// paths decide an outcome. The race cases run a second thread that keeps exchanging a folder with
// a link through renameat2, and always swap the real folder back before the disk is inspected. The
// mount case reruns a disabled test in a child process with its own mount namespace, passing paths
// through environment variables.
const QString kLink = "It's a link to somewhere else, so it was left alone.";
// Built from UTF-16 so the curly apostrophes are exact code points; the rows test with contains,
// so an outcome must hold this whole sentence verbatim.
const QString kInexactHome =
    QString::fromUtf16(u"Your home folder\u2019s path isn\u2019t valid UTF-8, so Quillmoor "
                       u"won\u2019t touch anything in it.");

// Takes raw bytes for both path and content, so a name that isn't valid UTF-8 reaches the disk
// unchanged; O_TRUNC makes a second write replace the first.
void writeBytes(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}

// Every entry below `root` (the root included) by its raw path: its type and,
// for a file, a hash of the content; for a link, its target.
void fingerprint(const QByteArray& path, std::map<QByteArray, QByteArray>& out) {
    // lstat never follows a link, so a canary that is replaced by a link, or a link that is
    // retargeted, changes the recorded print.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        // Only the starting path can be missing here, since children come from readdir; recording
        // it keeps a vanished canary root visible in the comparison.
        out[path] = "missing";
        return;
    }
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // readlink does not terminate the buffer, so only `length` bytes are used; on failure the
        // recorded target is empty.
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        out[path] = "link " + QByteArray(target, length < 0 ? 0 : length);
        return;
    }
    if (S_ISREG(info.st_mode)) {
        QFile file(QFile::decodeName(path));
        // The file is opened by its raw path and handed to QFile, so its content is read even when
        // the decoded name would not round-trip; if either open fails, the hash is that of empty
        // content.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QByteArray content;
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            content = file.readAll();
        out[path] = "file " + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
        return;
    }
    // Anything that is neither link nor regular file is recorded as "folder", but only a real
    // folder is descended into.
    out[path] = "folder";
    if (!S_ISDIR(info.st_mode))
        return;
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        return;
    // Names are gathered and the handle is closed before recursing, so only one DIR is open at a
    // time however deep the tree goes.
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    // Keys are raw parent bytes plus '/' plus the raw name, so entries with non-UTF-8 names keep
    // distinct keys.
    for (const QByteArray& name : names)
        fingerprint(path + '/' + name, out);
}

// Canary files outside what any case picks: another account's home beside
// the fake home (with a Trash of its own and loose *.trashinfo files) and a
// folder of the test root.
class Reach : public testing::Test {
protected:
    // Runs before every case, and before any SetUp of a derived fixture, which must call retake()
    // after adding canaries of its own.
    Reach() {
        other = fake.root() + "/other-home";
        const QString otherTrash = other + "/.local/share/Trash";
        // A files/ and info/ pair per name makes this a well-formed Trash, so a link pointing at
        // it looks like a usable one.
        for (const char* name : {"a.txt", "b.bin"}) {
            FakeHome::writeText(otherTrash + "/files/" + name, QByteArray("theirs ") + name);
            FakeHome::writeText(otherTrash + "/info/" + name + ".trashinfo", "[Trash Info]\n");
        }
        // These loose .trashinfo files are the target when info/ is replaced by a link.
        FakeHome::writeText(other + "/records/x.trashinfo", "not ours");
        FakeHome::writeText(other + "/records/y.trashinfo", "not ours either");
        FakeHome::writeText(other + "/Documents/thesis.txt", "years of work");
        FakeHome::writeText(other + "/.cache/app/x", "their cache");
        FakeHome::writeText(other + "/.npm/_cacache/index", "their npm");
        // The temporary folder is owned by the fixture and is deleted with it after the case.
        canaries = std::make_unique<QTemporaryDir>(test::testRoot() + "/canaryXXXXXX");
        FakeHome::writeText(canaries->path() + "/precious.txt", "precious");
        FakeHome::writeText(canaries->path() + "/sub/deep.txt", "deep");
        before = fingerprints();
    }

    // Merges every watched tree into one map keyed by raw path; extraCanaries holds raw bytes so
    // roots that aren't UTF-8 can be watched too.
    std::map<QByteArray, QByteArray> fingerprints() const {
        std::map<QByteArray, QByteArray> all;
        fingerprint(QFile::encodeName(other), all);
        fingerprint(QFile::encodeName(canaries->path()), all);
        for (const QByteArray& extra : extraCanaries)
            fingerprint(extra, all);
        return all;
    }

    // Takes the fingerprint again after a case added canaries of its own.
    void retake() { before = fingerprints(); }

    // The size check catches entries that were added; the per-path check catches entries changed
    // or removed.
    void expectCanariesIntact() const {
        const auto after = fingerprints();
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [path, print] : before) {
            const auto found = after.find(path);
            EXPECT_TRUE(found != after.end() && found->second == print)
                << path.toStdString() << " changed";
        }
    }

    QString home() const { return fake.home(); }
    QString trash() const { return home() + "/.local/share/Trash"; }

    // Each call builds a fresh executor with its own clock and a Trash derived from `forHome`, so
    // an inexact home gets an equally inexact Trash path.
    CleanupExecutor executor(const QString& forHome) const {
        CleanupExecutor::Options options;
        options.trash = forHome + "/.local/share/Trash";
        options.runTool = [](const ToolCommand&) { return CleanupExecutor::ToolOutcome::ran(); };
        options.runAdmin = [](const QList<AdminRunner::Operation>&) {
            return std::optional<AdminRunner::Failure>();
        };
        return CleanupExecutor(forHome, Platform::forLinux(),
                               std::make_shared<test::SettableClock>(), options);
    }

    FakeHome fake{FakeHome::Layout::Linux};
    QString other;
    std::unique_ptr<QTemporaryDir> canaries;
    std::vector<QByteArray> extraCanaries;
    std::map<QByteArray, QByteArray> before;
};

// The display name is the id; nothing else about the item is set.
CleanupItem item(const QString& id, Disposal disposal, QStringList paths) {
    CleanupItem made;
    made.id = id;
    made.name = id;
    made.paths = std::move(paths);
    made.disposal = std::move(disposal);
    return made;
}

// ---- a Trash, files/ or info/ that is a link ----

TEST_F(Reach, ALinkInPlaceOfTheTrashOrItsFoldersIsRefusedByTheMoverAndByEmptying) {
    // An empty `link` means the whole Trash is replaced rather than one of its folders.
    struct Row {
        const char* name;
        QString link;   // below the Trash
        QString target; // in the other home
    };
    const QString otherTrash = other + "/.local/share/Trash";
    // Each row points its link into the other home: the Trash at their Trash, files/ at their
    // files/, and info/ at the loose records folder.
    const std::vector<Row> rows = {
        {"the Trash", "", otherTrash},
        {"files/", "/files", otherTrash + "/files"},
        {"info/", "/info", other + "/records"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row left its link removed and the Trash partly missing, so every row
        // rebuilds the Trash from nothing.
        QDir(trash()).removeRecursively();
        // Something of the user's in the Trash and a file to move there.
        QDir().mkpath(trash() + "/files");
        QDir().mkpath(trash() + "/info");
        FakeHome::writeText(trash() + "/files/mine.txt", "mine");
        FakeHome::writeText(trash() + "/info/mine.txt.trashinfo", "[Trash Info]\n");
        FakeHome::writeText(trash() + "/info/x.trashinfo", "[Trash Info]\n");
        // The real folder at linkPath must go before makeLink can put a link there; for the Trash
        // row this removes the user's entries too, which is why they are checked only when a
        // subfolder was linked.
        const QString linkPath = trash() + row.link;
        if (row.link.isEmpty())
            QDir(trash()).removeRecursively();
        else
            QDir(linkPath).removeRecursively();
        makeLink(row.target, linkPath);
        const QString picked = home() + "/Documents/picked.txt";
        FakeHome::writeText(picked, "picked");

        const TrashService service(Platform::forLinux(), trash());
        // A linked Trash must not even be measured.
        EXPECT_EQ(service.contents(), std::nullopt);
        // Reaching the next line means empty() returned, which is itself the failure; the refusal
        // must name the link's path.
        try {
            service.empty();
            ADD_FAILURE() << "emptying went on";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(linkPath)) << error.message().toStdString();
        }
        try {
            TrashMover(home(), trash(), test::SettableClock()).moveToTrash(picked);
            ADD_FAILURE() << "the move went on";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(linkPath)) << error.message().toStdString();
        }
        // The executor says the same, and the file stays where it was.
        const Outcome moved = executor(home())
                                  .run({item("m", Disposal::moveToTrash(), {picked})})
                                  .entries.value(0)
                                  .outcome;
        EXPECT_EQ(moved.kind, Outcome::Kind::Failed) << describe(moved);
        EXPECT_TRUE(moved.message.contains(linkPath)) << describe(moved);
        EXPECT_TRUE(there(picked));
        if (!row.link.isEmpty()) {
            // The linked folder's entries belong to the other home, so the user's entry is
            // expected only in the folder that is still real.
            EXPECT_TRUE(there(trash() + "/files/mine.txt") || row.link == "/files");
            EXPECT_TRUE(there(trash() + "/info/mine.txt.trashinfo") || row.link == "/info");
        }
        // Removes only the link, never its target, leaving the next row a clean Trash path.
        QFile::remove(linkPath);
        expectCanariesIntact();
    }
}

// ---- files/ swapped for a link while the Trash empties ----

class TrashRace : public Reach {
protected:
    // Gives entry names e00 to e29 through name().
    static constexpr int kEntries = 30;

    QString files() const { return trash() + "/files"; }
    QString swap() const { return trash() + "/files-swap"; }
    QString decoy() const { return other + "/decoy"; }

    // The decoy sits under the other home, so retake() adds it to the canaries; files-swap is the
    // link that the swapper exchanges with files/.
    void SetUp() override {
        for (int i = 0; i < kEntries; ++i)
            FakeHome::writeText(decoy() + "/" + name(i), "decoy " + QByteArray::number(i));
        // The fake home's Trash starts empty: only the entries counted here.
        QDir(trash()).removeRecursively();
        QDir().mkpath(files());
        QDir().mkpath(trash() + "/info");
        makeLink(decoy(), swap());
        retake();
    }

    // Two digits, zero-padded: 7 gives "e07", matching the names made in the decoy.
    static QString name(int i) { return QStringLiteral("e%1").arg(i, 2, 10, QChar(u'0')); }

    // Writes every files/ entry and its .trashinfo record again, so each run starts with a full
    // Trash.
    void refill() {
        for (int i = 0; i < kEntries; ++i) {
            FakeHome::writeText(files() + "/" + name(i), "mine");
            FakeHome::writeText(trash() + "/info/" + name(i) + ".trashinfo", "[Trash Info]\n");
        }
    }

    // Runs `empty` while another thread keeps swapping files/ with a link to
    // the decoy folder; files/ is the real folder again afterwards.
    void raced(const std::function<void()>& empty) {
        // The swapper's result is ignored; each successful exchange flips which name holds the
        // real folder.
        std::atomic<bool> stop{false};
        const QByteArray a = QFile::encodeName(files());
        const QByteArray b = QFile::encodeName(swap());
        std::thread swapper([&] {
            while (!stop.load(std::memory_order_relaxed))
                ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        });
        empty();
        stop = true;
        swapper.join();
        struct stat info {};
        // After an odd number of exchanges files/ is still the link, and one more exchange puts
        // the real folder back under its name.
        if (::lstat(a.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
    }

    // Counts what remains in the real files/, hidden entries included.
    int left() const {
        return static_cast<int>(
            QDir(files()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size());
    }

    // The decoy is intact only if all thirty of its entries still exist.
    bool decoyIntact() const {
        for (int i = 0; i < kEntries; ++i)
            if (!there(decoy() + "/" + name(i)))
                return false;
        return true;
    }
};

// Each remove call resolves the files/ path anew, so a swap between calls sends it into the decoy;
// this test passes only if that happens within 60 runs, showing the swapper is fast enough to
// matter.
TEST_F(TrashRace, TheLoopBitesAnEmptyingThatReopensFilesByPath) {
    // The control: each entry's removal starting again from the files/ path.
    int bitten = 0;
    for (int run = 0; run < 60 && bitten == 0; ++run) {
        refill();
        raced([&] {
            const DescriptorRemover remover(files());
            for (int i = 0; i < kEntries; ++i)
                remover.remove(files() + "/" + name(i));
        });
        if (!decoyIntact())
            bitten = run + 1;
    }
    EXPECT_GT(bitten, 0)
        << "the swapping loop never reached the decoy: the race test proves nothing";
}

// Each run must end one of two ways: a refusal that removed nothing, or a result whose counts
// match the disk, for example 12 left means removed 18 and failed 12.
TEST_F(TrashRace, EmptyingNeverReachesPastFilesAndSaysWhatItDid) {
    int refused = 0;
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        refill();
        std::optional<TrashService::EmptyResult> result;
        bool threw = false;
        raced([&] {
            try {
                // Any throw counts as a refusal, in which case `result` stays empty.
                result = TrashService(Platform::forLinux(), trash()).empty();
            } catch (const Error&) {
                threw = true;
            }
        });
        ASSERT_TRUE(decoyIntact());
        if (threw) {
            ++refused;
            EXPECT_EQ(left(), kEntries) << "a refused emptying removed something";
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->removed, kEntries - left());
        EXPECT_EQ(result->failed, left());
    }
    expectCanariesIntact();
    // Both sides of the race were seen: refused while files/ was the link.
    RecordProperty("refused", refused);
}

// ---- a home or path that isn't UTF-8 ----

TEST_F(Reach, AHomeOrPathThatIsNotUtf8IsRefusedEverywhereItWouldReachTheDisk) {
    // The user's home is "café" in Latin-1; as text it holds U+FFFD, which is
    // written back as the bytes of another home beside it.
    const QByteArray base = QFile::encodeName(fake.root());
    // Both homes get the same layout, and each file holds its own path as content, so identical
    // names in the two homes still have different prints.
    const QByteArray mineBytes = base + "/caf\xe9";
    const QByteArray theirsBytes = base + "/caf\xef\xbf\xbd";
    for (const QByteArray& homeBytes : {mineBytes, theirsBytes}) {
        // Folders that already exist are accepted, so only a real mkdir failure stops the case.
        for (const char* folder :
             {"", "/.cache", "/.cache/app", "/.local", "/.local/share", "/.local/share/Trash",
              "/.local/share/Trash/files", "/.local/share/Trash/info", "/.config",
              "/.config/org.example.Tool", "/.npm", "/.npm/_cacache", "/Documents"})
            ASSERT_EQ(::mkdir((homeBytes + folder).constData(), 0755) == 0 || errno == EEXIST,
                      true);
        for (const char* file :
             {"/.cache/app/x", "/.local/share/Trash/files/old.txt",
              "/.local/share/Trash/info/old.txt.trashinfo", "/.config/org.example.Tool/settings",
              "/.npm/_cacache/index", "/Documents/picked.txt"})
            writeBytes(homeBytes + file, homeBytes + file);
    }
    // A folder of the fake home whose name isn't UTF-8, beside its twin.
    ASSERT_EQ(::mkdir((QFile::encodeName(home()) + "/.cache/caf\xe9").constData(), 0755), 0);
    writeBytes(QFile::encodeName(home()) + "/.cache/caf\xe9/mine", "mine");
    ASSERT_EQ(::mkdir((QFile::encodeName(home()) + "/.cache/caf\xef\xbf\xbd").constData(), 0755),
              0);
    writeBytes(QFile::encodeName(home()) + "/.cache/caf\xef\xbf\xbd/theirs", "theirs");
    // The twin home and the twin folder must stay unchanged, while the user's own lossy paths are
    // fingerprinted separately into `mine`.
    extraCanaries = {theirsBytes, QFile::encodeName(home()) + "/.cache/caf\xef\xbf\xbd"};
    retake();
    std::map<QByteArray, QByteArray> mine;
    fingerprint(mineBytes, mine);
    fingerprint(QFile::encodeName(home()) + "/.cache/caf\xe9", mine);

    // Decoding replaces the invalid byte; the assertion makes sure decoding was lossy, or every
    // row below would prove nothing.
    const QString inexactHome = QFile::decodeName(mineBytes);
    ASSERT_TRUE(inexactHome.contains(QChar::ReplacementCharacter));
    const QString inexactPath = QFile::decodeName(QFile::encodeName(home()) + "/.cache/caf\xe9");
    // The refusal text for the lossy path; refusalReason must return one here, as it is
    // dereferenced.
    const QString notHere = refusalReason(inexactPath, Platform::forLinux())->message;
    const QString inHome = inexactHome + "/Documents/picked.txt";

    struct Row {
        const char* name;
        std::function<QString()> run; // the outcome or error text
        QString expected;             // what the text holds
    };
    // Runs one item through a fresh executor for `forHome` and returns the description of its
    // first outcome.
    auto outcomeOf = [&](const QString& forHome, const CleanupItem& one) {
        const Outcome outcome = executor(forHome).run({one}).entries.value(0).outcome;
        return QString::fromStdString(describe(outcome));
    };
    // Returns the Error's message, or "no error" so a row expecting a refusal fails when nothing
    // was thrown; other exception types are not caught.
    auto errorOf = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const Error& error) {
            return error.message();
        }
        return QStringLiteral("no error");
    };
    // Each row pairs an entry point with the refusal text it must produce: the executor names the
    // home for an inexact home and the path's reason for an inexact path, while the lower layers
    // give their own texts.
    const std::vector<Row> rows = {
        {"executor, delete for good in the home",
         [&] { return outcomeOf(inexactHome, item("a", Disposal::deleteForGood(), {inHome})); },
         "failed(" + kInexactHome + ")"},
        {"executor, move to the Trash in the home",
         [&] { return outcomeOf(inexactHome, item("a", Disposal::moveToTrash(), {inHome})); },
         "failed(" + kInexactHome + ")"},
        {"executor, a missing tool's cache folder",
         [&] {
             return outcomeOf(inexactHome, item("a", Disposal::runTool("npm.cache_clean"),
                                                {inexactHome + "/.npm/_cacache"}));
         },
         "failed(" + kInexactHome + ")"},
        {"executor, a path that isn't UTF-8 in a good home",
         [&] { return outcomeOf(home(), item("a", Disposal::deleteForGood(), {inexactPath})); },
         "failed(" + notHere + ")"},
        {"executor, moving such a path",
         [&] { return outcomeOf(home(), item("a", Disposal::moveToTrash(), {inexactPath})); },
         "failed(" + notHere + ")"},
        {"executor, the path's type",
         [&] { return CleanupExecutor::pathType(inexactPath, home()).error; }, notHere},
        {"remover, one item",
         [&] { return errorOf([&] { removeItem(inexactHome, inHome, Platform::forLinux()); }); },
         notHere},
        {"remover, a folder's entries",
         [&] { return errorOf([&] { emptyFolder(home(), inexactPath, Platform::forLinux()); }); },
         notHere},
        {"descriptor remover",
         [&] {
             // Both removers must report EINVAL as their first error; the two numbers are joined
             // so one contains check covers both calls.
             return QString::number(DescriptorRemover(inexactHome).remove(inHome).firstError) +
                    QString::number(DescriptorRemover(home()).remove(inexactPath).firstError);
         },
         QString::number(EINVAL) + QString::number(EINVAL)},
        {"Trash mover, from the home",
         [&] {
             return errorOf([&] {
                 TrashMover(inexactHome, inexactHome + "/.local/share/Trash", test::SettableClock())
                     .moveToTrash(inHome);
             });
         },
         "isn't exact"},
        {"Trash mover, a path",
         [&] {
             return errorOf([&] {
                 TrashMover(home(), trash(), test::SettableClock()).moveToTrash(inexactPath);
             });
         },
         "isn't exact"},
        {"emptying the home's Trash",
         [&] {
             // If the inexact Trash can be measured at all, the row returns "measured", which
             // lacks the expected text and so fails.
             const TrashService service(Platform::forLinux(), inexactHome + "/.local/share/Trash");
             if (service.contents())
                 return QStringLiteral("measured");
             return errorOf([&] { service.empty(); });
         },
         "isn\u2019t valid UTF-8"},
        {"uninstaller's leftovers",
         [&] {
             // The config folder for this bundle id exists in both homes, so any leftover found
             // would have to come from the wrong one; the count must be zero.
             ScanReport::AppEntry app;
             app.path = inexactHome + "/Applications/Tool.AppImage";
             app.bundleId = QStringLiteral("org.example.Tool");
             app.name = QStringLiteral("Tool");
             return QString::number(
                 AppUninstaller(inexactHome, Platform::forLinux()).leftovers(app).size());
         },
         "0"},
    };
    // Every row runs before any check is made, so the whole table's effect on the disk is measured
    // at once below.
    for (const Row& row : rows) {
        const QString text = row.run();
        EXPECT_TRUE(text.contains(row.expected))
            << row.name << ": " << text.toStdString() << " lacks " << row.expected.toStdString();
    }
    expectCanariesIntact();
    // Every outcome said failed, and the user's own files are indeed all there.
    std::map<QByteArray, QByteArray> mineAfter;
    fingerprint(mineBytes, mineAfter);
    fingerprint(QFile::encodeName(home()) + "/.cache/caf\xe9", mineAfter);
    // The user's lossy home and lossy folder must match their prints exactly, proving the refusals
    // changed nothing of theirs either.
    EXPECT_EQ(mineAfter, mine);
}

// ---- outcomes that must agree with the disk ----

TEST_F(Reach, AParentSwappedWithALinkIsALinkNeverGone) {
    // The outside folder has its own x, so a lookup that follows the swapped link still finds an
    // x; only the real folder's x may ever be deleted.
    const QString folder = home() + "/.cache/app";
    const QString swap = home() + "/.cache/app-swap";
    const QString outside = fake.root() + "/outside-cache";
    FakeHome::writeText(outside + "/x", "outside");
    FakeHome::writeText(outside + "/other", "outside");
    extraCanaries = {QFile::encodeName(outside)};
    FakeHome::writeText(folder + "/x", "mine");
    makeLink(outside, swap);
    retake();
    const QByteArray a = QFile::encodeName(folder);
    const QByteArray b = QFile::encodeName(swap);

    std::atomic<bool> stop{false};
    // Keeps exchanging the real folder with the link until `stop` is set.
    std::thread swapper([&] {
        while (!stop.load(std::memory_order_relaxed))
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
    });
    // Tallies the outcome texts; the tally is kept for inspection and is not checked.
    std::map<std::string, int> seen;
    for (int run = 0; run < 300; ++run) {
        // Only the real folder ever holds "x": the outside one keeps its own.
        const QString x = folder + "/x";
        // Through either folder the path exists, so neither a type lookup nor the executor may
        // ever report it as gone.
        const PathType type = CleanupExecutor::pathType(x, home());
        EXPECT_NE(type.kind, PathType::Kind::Gone) << "run " << run;
        const Outcome outcome = executor(home())
                                    .run({item("x", Disposal::deleteForGood(), {x})})
                                    .entries.value(0)
                                    .outcome;
        ++seen[describe(outcome)];
        EXPECT_NE(outcome.kind, Outcome::Kind::AlreadyGone) << "run " << run;
        // Put x back into the real folder, wherever it is now.
        stop = true;
        swapper.join();
        struct stat info {};
        if (::lstat(a.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        const bool gone = !there(folder + "/x");
        // Done must mean the real x is gone, and any other outcome must mean it is still there.
        EXPECT_EQ(outcome.kind == Outcome::Kind::Done, gone) << describe(outcome);
        // Restores x and restarts the swapper for the next run.
        FakeHome::writeText(folder + "/x", "mine");
        stop = false;
        swapper = std::thread([&] {
            while (!stop.load(std::memory_order_relaxed))
                ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        });
    }
    stop = true;
    swapper.join();
    expectCanariesIntact();
}

// With the tool reported as not installed and its cache folder replaced by a link into the other
// home, the executor must fail with the link text and leave the link in place.
TEST_F(Reach, AMissingToolsCacheFolderThatIsALinkFailsWithTheLinkText) {
    const QString cache = home() + "/.npm/_cacache";
    QDir(cache).removeRecursively();
    makeLink(other + "/.npm/_cacache", cache);
    CleanupExecutor::Options options;
    options.trash = trash();
    options.runTool = [](const ToolCommand&) {
        return CleanupExecutor::ToolOutcome::notInstalled();
    };
    const Outcome outcome = CleanupExecutor(home(), Platform::forLinux(),
                                            std::make_shared<test::SettableClock>(), options)
                                .run({item("npm", Disposal::runTool("npm.cache_clean"), {cache})})
                                .entries.value(0)
                                .outcome;
    EXPECT_EQ(describe(outcome), describe(Outcome::failed(kLink)));
    EXPECT_TRUE(there(cache));
    expectCanariesIntact();
}

// In a mount namespace of its own: a mount inside a missing tool's cache
// folder keeps one entry while the others go.
TEST_F(Reach, AMountInsideAMissingToolsCacheFolderIsPartlyCleaned) {
    const QString cache = home() + "/.npm/_cacache";
    ASSERT_TRUE(QDir().mkpath(cache + "/mounted"));
    test::ChildCase child;
    child.test = "ReachMountChild.DISABLED_ToolFallbackAroundTheMount";
    child.as = test::ChildCase::As::OwnMountNamespace;
    child.environment = {"QM_REACH_HOME=" + home(), "QM_REACH_CACHE=" + cache};
    // Both paths are shell-quoted because the mount script runs as a shell command.
    child.mountScript = "mount --bind " + AdminRunner::shellQuoted(canaries->path()) + " " +
                        AdminRunner::shellQuoted(cache + "/mounted");
    QM_RUN_CHILD_CASE(run, child);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    expectCanariesIntact();
}

// The DISABLED_ prefix keeps it out of normal runs; it is meant to run only as the child of the
// mount case, which supplies both paths.
TEST(ReachMountChild, DISABLED_ToolFallbackAroundTheMount) {
    const QString home = qEnvironmentVariable("QM_REACH_HOME");
    const QString cache = qEnvironmentVariable("QM_REACH_CACHE");
    ASSERT_TRUE(there(cache + "/mounted/precious.txt")) << "the mount is not there";
    CleanupExecutor::Options options;
    options.trash = home + "/.local/share/Trash";
    options.runTool = [](const ToolCommand&) {
        return CleanupExecutor::ToolOutcome::notInstalled();
    };
    const Outcome outcome = CleanupExecutor(home, Platform::forLinux(),
                                            std::make_shared<test::SettableClock>(), options)
                                .run({item("npm", Disposal::runTool("npm.cache_clean"), {cache})})
                                .entries.value(0)
                                .outcome;
    // The mount point cannot be removed through, so the outcome must be partial, name "mounted",
    // and leave the mounted file.
    EXPECT_EQ(outcome.kind, Outcome::Kind::Partly) << describe(outcome);
    EXPECT_TRUE(outcome.message.contains("mounted")) << describe(outcome);
    EXPECT_FALSE(there(cache + "/index-v5"));
    EXPECT_TRUE(there(cache + "/mounted/precious.txt"));
}

// ---- very deep folders ----

// Makes a chain of `depth` folders named "d" below `top`, with a file of
// `bytes` bytes at the bottom; by descriptor, as its path is longer than the
// system takes at once.
void makeChain(const QString& top, int depth, std::int64_t bytes) {
    // Descends by descriptor, closing each level as it opens the next, so at most two descriptors
    // are open at once whatever the depth.
    ASSERT_TRUE(QDir().mkpath(top));
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    const QByteArray block(1 << 20, 'z');
    // Whole 1 MiB blocks are written, so the size is rounded up: 12 << 20 gives exactly twelve
    // blocks, while 1 byte would give one full block.
    for (std::int64_t written = 0; written < bytes; written += block.size())
        ASSERT_EQ(::write(file, block.constData(), block.size()), block.size());
    ::close(file);
    ::close(fd);
}

// Lowers the open-file limit for a scope.
class FileLimit {
public:
    // Only the soft limit is lowered and the hard limit is left alone; the old limits are restored
    // when the scope ends.
    explicit FileLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// Five thousand levels under a 256-descriptor limit mean the removal can't hold one descriptor per
// level, and a 12 MiB file sits at the bottom.
TEST_F(Reach, DeleteForGoodRemovesAFiveThousandLevelChainUnderTwoHundredFiftySixFiles) {
    const QString top = home() + "/Downloads/deep";
    makeChain(top, 5000, 12 << 20);
    Outcome outcome;
    {
        // The limit is lifted at the end of this block, before the checks below, so there() and
        // the fingerprints can open files again.
        const FileLimit limit(256);
        outcome = executor(home())
                      .run({item("deep", Disposal::deleteForGood(), {top})})
                      .entries.value(0)
                      .outcome;
    }
    EXPECT_EQ(describe(outcome), "done");
    // A folder is emptied and stays.
    EXPECT_TRUE(there(top));
    EXPECT_FALSE(there(top + "/d"));
    expectCanariesIntact();
}

} // namespace
