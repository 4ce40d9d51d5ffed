/*
 * Drives CleanupExecutor over a fake Linux home and checks the outcome it records for each cleanup
 * item, and what is left on disk afterwards. The Executor fixture builds each executor with the
 * fake home's Trash, a settable clock, and tool and administrator runners that only record their
 * calls. Cases swap in their own moveToTrash, or the facts hooks for type, exists and hasEntries,
 * to pretend paths outside the home exist. Covered: path refusals and links, the order items run
 * in, progress, measured bytes, allowed tool commands, the fallback when a tool is missing, and
 * the single administrator run with how its result changes outcomes.
 */
#include "cleanup/CleanupExecutor.h"

#include "OutcomeText.h"
#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "cleanup/TrashService.h"
#include "support/RealHome.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/MeasureTrees.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qm;
using Disposal = CleanupItem::Disposal;
using Outcome = CleanupRecord::Outcome;
using Operation = AdminRunner::Operation;
using Failure = AdminRunner::Failure;
using ToolOutcome = CleanupExecutor::ToolOutcome;
using PathType = CleanupExecutor::PathType;
using test::FakeHome;

using test::describe;
using test::there;

namespace {

// These are the executor's messages, matched word for word through describe(). Any change to the
// executor's wording has to change them here too.
const QString kLink = "It's a link to somewhere else, so it was left alone.";
const QString kSnapshots = "These snapshot dates don't look right, so nothing was deleted.";
const QString kUnknown = "Quillmoor doesn't know this cleanup.";
const QString kLeftSomething = "Some of it couldn't be removed, even with your password.";
const QString kCancelled = "You cancelled the password prompt, so this wasn't cleaned.";

// True only for an existing folder with no entries, counting hidden and system ones. It shows a
// folder was emptied but left in place.
bool isEmptyFolder(const QString& path) {
    return QFileInfo(path).isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
}

// Name and detail are built from the id so tests can see the record copies them from the item.
// Bytes are fixed at 1000, so a different figure in the record shows the executor measured it.
CleanupItem item(const QString& id, Disposal disposal, QStringList paths = {}) {
    CleanupItem made;
    made.id = id;
    made.name = "Name of " + id;
    made.detail = "Detail of " + id;
    made.paths = std::move(paths);
    made.bytes = 1000;
    made.disposal = std::move(disposal);
    return made;
}

// A fake home with an executor over it: moves go into the fake home's own
// Trash, tools and the administrator are recorded fakes unless a case puts
// the real ones in.
class Executor : public testing::Test {
protected:
    // Tests rely on files this layout already holds, such as ~/.cache/pip/http-v2/a/b,
    // ~/.ssh/id_ed25519 and ~/.npm/_cacache/index-v5/aa/bb.
    FakeHome fake{FakeHome::Layout::Linux};
    QString home() const { return fake.home(); }
    // The freedesktop Trash location, with files/ for the moved items and info/ for their
    // .trashinfo records.
    QString trash() const { return home() + "/.local/share/Trash"; }
    // A sibling of the home under the fake root. It holds things that must never be removed, so
    // tests can check nothing outside the home was touched.
    QString outside() const { return fake.root() + "/outside"; }

    // Dates the record and the Trash's records.
    std::shared_ptr<test::SettableClock> clock = std::make_shared<test::SettableClock>();
    // Each command handed to runTool, in call order, so a test can count runs and see the exact
    // arguments.
    std::vector<ToolCommand> toolRuns;
    std::map<QString, ToolOutcome> toolOutcomes; // by command id; ran when absent
    // Each list of operations handed to runAdmin. adminResult is what every admin run returns;
    // nullopt means it succeeded.
    std::vector<QList<Operation>> adminRuns;
    std::optional<Failure> adminResult;

    // Returns a fresh Options on each call. The runners capture this fixture, so the fixture must
    // outlive every executor built from them.
    CleanupExecutor::Options options() {
        CleanupExecutor::Options made;
        made.trash = trash();
        made.runTool = [this](const ToolCommand& command) {
            toolRuns.push_back(command);
            const auto found = toolOutcomes.find(command.id);
            return found == toolOutcomes.end() ? ToolOutcome::ran() : found->second;
        };
        made.runAdmin = [this](const QList<Operation>& operations) {
            adminRuns.push_back(operations);
            return adminResult;
        };
        return made;
    }

    CleanupExecutor executor(const Platform& platform = Platform::forLinux()) {
        return CleanupExecutor(home(), platform, clock, options());
    }

    // Expects exactly one entry. value(0) gives a default outcome when there is none, so a wrong
    // count fails an expectation instead of reading out of range.
    Outcome cleanOne(const CleanupItem& one, const Platform& platform = Platform::forLinux()) {
        const CleanupRecord record = executor(platform).run({one});
        EXPECT_EQ(record.entries.size(), 1);
        return record.entries.value(0).outcome;
    }

    // Names in the fake Trash's files/ folder.
    QStringList trashed() const {
        return QDir(trash() + "/files")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// ---- one item at a time, over real files ----

struct PathCase {
    // Used both by PrintTo and by the instantiation to name the case.
    const char* name;
    // Makes what the case needs below the fake home (and beside it) and gives the item.
    std::function<CleanupItem(const QString& home, const QString& outside)> make;
    // Takes the home because refusal messages are computed from the full path.
    std::function<Outcome(const QString& home)> expected;
    // Entries starting with "~" are under the fake home; the others are relative to the fake root
    // (see full below).
    QStringList present; // still there afterwards
    QStringList absent;  // gone afterwards
};

// Makes gtest print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecutorPaths : public Executor, public testing::WithParamInterface<PathCase> {};

TEST_P(ExecutorPaths, OutcomeAndWhatIsLeft) {
    // The keep file outside must survive every case, which shows that no case removed anything
    // outside the home.
    QDir().mkpath(outside());
    FakeHome::writeText(outside() + "/keep", "keep");
    const CleanupItem one = GetParam().make(home(), outside());
    EXPECT_EQ(describe(cleanOne(one)), describe(GetParam().expected(home())));
    // "~" stands for the fake home; other paths are relative to the fake root.
    const auto full = [&](const QString& path) {
        // For example, "~/.cache/pip" becomes home() + "/.cache/pip", and "outside/keep" becomes
        // root + "/outside/keep".
        return path.startsWith(u'~') ? home() + path.mid(1) : fake.root() + "/" + path;
    };
    for (const QString& path : GetParam().present)
        EXPECT_TRUE(there(full(path))) << path.toStdString() << " should be there";
    for (const QString& path : GetParam().absent)
        EXPECT_FALSE(there(full(path))) << path.toStdString() << " should be gone";
    EXPECT_TRUE(there(outside() + "/keep"));
    // Plain path items must never reach a tool or the administrator.
    EXPECT_TRUE(toolRuns.empty());
    EXPECT_TRUE(adminRuns.empty());
}

// Asks the path rule why it refuses the path and checks that the refusal's title is "Not here". If
// the rule does not refuse it, the check fails and an empty message is returned.
Outcome notHere(const QString& path) {
    const std::optional<Refusal> refusal = refusalReason(path, Platform::forLinux());
    EXPECT_TRUE(refusal && refusal->title == "Not here") << path.toStdString();
    return Outcome::failed(refusal ? refusal->message : QString());
}

// Puts a NUL character inside the path, which must be refused as a whole. It must not be cut short
// at the NUL and treated as ~/.cache/pip.
QString withNul(const QString& home) {
    return home + "/.cache/pip" + QChar(0) + "/x";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutorPaths,
    testing::Values(
        PathCase{"AFileIsRemoved",
                 [](const QString& h, const QString&) {
                     FakeHome::writeText(h + "/Downloads/setup.bin", "x");
                     return item("a", Disposal::deleteForGood(), {h + "/Downloads/setup.bin"});
                 },
                 [](const QString&) { return Outcome::done(); },
                 {"~/Downloads"},
                 {"~/Downloads/setup.bin"}},
        PathCase{"AFolderIsEmptiedAndStays",
                 [](const QString& h, const QString&) {
                     FakeHome::writeText(h + "/.cache/pip/.hidden", "x");
                     // A folder path is emptied, not removed. Its hidden file and the layout's
                     // http-v2 go, while the folder and its sibling uv stay.
                     return item("a", Disposal::deleteForGood(), {h + "/.cache/pip"});
                 },
                 [](const QString&) { return Outcome::done(); },
                 {"~/.cache/pip", "~/.cache/uv"},
                 {"~/.cache/pip/http-v2", "~/.cache/pip/.hidden"}},
        PathCase{"AFolderWithATrailingSlash",
                 [](const QString& h, const QString&) {
                     return item("a", Disposal::deleteForGood(), {h + "/.cache/pip/"});
                 },
                 [](const QString&) { return Outcome::done(); },
                 {"~/.cache/pip"},
                 {"~/.cache/pip/http-v2"}},
        PathCase{"AFileWithATrailingSlash",
                 [](const QString& h, const QString&) {
                     FakeHome::writeText(h + "/Downloads/setup.bin", "x");
                     // With the slash the path names a folder that is not there, so the outcome is
                     // alreadyGone and the file stays.
                     return item("a", Disposal::deleteForGood(), {h + "/Downloads/setup.bin/"});
                 },
                 [](const QString&) { return Outcome::alreadyGone(); },
                 {"~/Downloads/setup.bin"},
                 {}},
        PathCase{"ALinkInsideAFolderIsRemovedNotFollowed",
                 [](const QString& h, const QString& o) {
                     // A link inside a folder being emptied is removed as a link. Its target
                     // outside, and the keep file there, stay.
                     QFile::link(o, h + "/.cache/pip/out");
                     return item("a", Disposal::deleteForGood(), {h + "/.cache/pip"});
                 },
                 [](const QString&) { return Outcome::done(); },
                 {"~/.cache/pip", "outside/keep"},
                 {"~/.cache/pip/out"}},
        PathCase{"ADanglingLinkIsLeftAlone",
                 [](const QString& h, const QString&) {
                     // A dangling link is refused as a link rather than counted as already gone.
                     QFile::link(h + "/nowhere", h + "/dangling");
                     return item("a", Disposal::deleteForGood(), {h + "/dangling"});
                 },
                 [](const QString&) { return Outcome::failed(kLink); },
                 {"~/dangling"},
                 {}},
        PathCase{"ALinkToTheRootIsLeftAlone",
                 [](const QString& h, const QString&) {
                     QFile::link("/", h + "/root");
                     return item("a", Disposal::deleteForGood(), {h + "/root"});
                 },
                 [](const QString&) { return Outcome::failed(kLink); },
                 {"~/root"},
                 {}},
        PathCase{"ALinkIsNotMovedToTheTrash",
                 [](const QString& h, const QString& o) {
                     QFile::link(o, h + "/to-outside");
                     return item("a", Disposal::moveToTrash(), {h + "/to-outside"});
                 },
                 [](const QString&) { return Outcome::failed(kLink); },
                 {"~/to-outside"},
                 {}},
        PathCase{"AParentThatIsALinkIsNeverFollowed",
                 [](const QString& h, const QString& o) {
                     // ~/.cache is replaced by a link to outside. Any path through that parent is
                     // refused, so the wheel file outside stays.
                     FakeHome::writeText(o + "/pip/wheel", "x");
                     QDir(h + "/.cache").removeRecursively();
                     QFile::link(o, h + "/.cache");
                     return item("a", Disposal::deleteForGood(), {h + "/.cache/pip"});
                 },
                 [](const QString&) { return Outcome::failed(kLink); },
                 {"outside/pip/wheel", "~/.cache"},
                 {}},
        PathCase{"AParentLinkIsNotFollowedToTheTrash",
                 [](const QString& h, const QString& o) {
                     FakeHome::writeText(o + "/doc.txt", "x");
                     QFile::link(o, h + "/Docs");
                     return item("a", Disposal::moveToTrash(), {h + "/Docs/doc.txt"});
                 },
                 [](const QString&) { return Outcome::failed(kLink); },
                 {"outside/doc.txt"},
                 {}},
        PathCase{"EveryPathGone",
                 [](const QString& h, const QString&) {
                     // A path below a regular file cannot exist and counts as gone, the same as a
                     // missing path.
                     return item("a", Disposal::deleteForGood(),
                                 {h + "/missing", h + "/Downloads/file/below-a-file"});
                 },
                 [](const QString&) { return Outcome::alreadyGone(); },
                 {},
                 {}},
        PathCase{
            "NoPathsAtAll",
            [](const QString&, const QString&) { return item("a", Disposal::deleteForGood(), {}); },
            [](const QString&) { return Outcome::done(); },
            {},
            {}},
        PathCase{"OneGoneOneRemoved",
                 [](const QString& h, const QString&) {
                     FakeHome::writeText(h + "/old.log", "x");
                     // A missing path next to a removed one still gives done.
                     return item("a", Disposal::deleteForGood(), {h + "/missing", h + "/old.log"});
                 },
                 [](const QString&) { return Outcome::done(); },
                 {},
                 {"~/old.log"}},
        PathCase{
            "OneRemovedOneRefused",
            [](const QString& h, const QString&) {
                FakeHome::writeText(h + "/old.log", "x");
                // The wildcard path is refused while old.log is removed, so the outcome is partly
                // with the refusal's message, and pip's contents stay.
                return item("a", Disposal::deleteForGood(), {h + "/old.log", h + "/.cache/pip*"});
            },
            [](const QString& h) { return Outcome::partly(notHere(h + "/.cache/pip*").message); },
            {"~/.cache/pip/http-v2/a/b"},
            {"~/old.log"}},
        PathCase{"ParentStep",
                 [](const QString& h, const QString&) {
                     // The path resolves inside the home, but the ".." step alone makes the rule
                     // refuse it, so the key stays.
                     return item("a", Disposal::deleteForGood(), {h + "/.cache/../.ssh"});
                 },
                 [](const QString& h) { return notHere(h + "/.cache/../.ssh"); },
                 {"~/.ssh/id_ed25519"},
                 {}},
        PathCase{"Tilde",
                 [](const QString& h, const QString&) {
                     // A path component that is literally "~" is refused; it is never taken as the
                     // home.
                     return item("a", Disposal::deleteForGood(), {h + "/~"});
                 },
                 [](const QString& h) { return notHere(h + "/~"); },
                 {"~"},
                 {}},
        PathCase{"Nul",
                 [](const QString& h, const QString&) {
                     return item("a", Disposal::deleteForGood(), {withNul(h)});
                 },
                 [](const QString& h) { return notHere(withNul(h)); },
                 {"~/.cache/pip/http-v2/a/b"},
                 {}},
        PathCase{"OutsideTheHome",
                 [](const QString&, const QString& o) {
                     return item("a", Disposal::deleteForGood(), {o});
                 },
                 [](const QString&) { return Outcome::failed(kOutsideHomeReason); },
                 {"outside/keep"},
                 {}},
        PathCase{"OutsideTheHomeToTheTrash",
                 [](const QString&, const QString& o) {
                     return item("a", Disposal::moveToTrash(), {o + "/keep"});
                 },
                 [](const QString&) { return Outcome::failed(kOutsideHomeReason); },
                 {"outside/keep"},
                 {}},
        PathCase{"ASiblingSharingTheHomesName",
                 [](const QString& h, const QString&) {
                     // This sibling's name starts with the fake home's own folder name. It must be
                     // judged outside the home by whole path components, not by a text prefix.
                     FakeHome::writeText(h + "-other/file", "x");
                     return item("a", Disposal::deleteForGood(), {h + "-other/file"});
                 },
                 [](const QString&) { return Outcome::failed(kOutsideHomeReason); },
                 {"home/alice-other/file"},
                 {}},
        PathCase{"ManualWithItsReason",
                 [](const QString& h, const QString&) {
                     // Manual items touch nothing and fail with the disposal's own reason text.
                     return item("a", Disposal::manual("By hand", "Open the app to clear it."),
                                 {h + "/.cache/pip"});
                 },
                 [](const QString&) { return Outcome::failed("Open the app to clear it."); },
                 {"~/.cache/pip/http-v2/a/b"},
                 {}},
        PathCase{"ManualAlreadyGone",
                 [](const QString& h, const QString&) {
                     // A manual item whose paths are all missing counts as gone instead of failing
                     // with its reason.
                     return item("a", Disposal::manual("By hand", "Open the app."),
                                 {h + "/missing"});
                 },
                 [](const QString&) { return Outcome::alreadyGone(); },
                 {},
                 {}},
        PathCase{"ManualOutsideTheHome",
                 [](const QString&, const QString& o) {
                     // Being outside the home is reported ahead of the manual reason.
                     return item("a", Disposal::manual("By hand", "Open the app."), {o});
                 },
                 [](const QString&) { return Outcome::failed(kOutsideHomeReason); },
                 {"outside/keep"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record is dated by the clock the executor was given (the program's
// model clock), read once all is done; the Trash's records by the same clock
// when the item went.
TEST_F(Executor, TheRecordsAreDatedByTheGivenClock) {
    // The tool runs first and moves the clock on by five minutes. The record and the Trash entry
    // both show the set time plus five minutes, which shows both read the clock after the tool
    // ran.
    clock->setNow(QDateTime(QDate(2031, 7, 4), QTime(8, 15, 30), Qt::UTC));
    CleanupExecutor::Options made = options();
    const CleanupExecutor::RunTool runTool = made.runTool;
    // Wraps the fixture's recording runner so each tool run advances the clock before recording.
    made.runTool = [&](const ToolCommand& command) {
        clock->advance(std::chrono::minutes(5));
        return runTool(command);
    };
    FakeHome::writeText(home() + "/Downloads/old.txt", "x");
    const CleanupRecord record =
        CleanupExecutor(home(), Platform::forLinux(), clock, made)
            .run({item("tool", Disposal::runTool("brew.cleanup")),
                  item("old", Disposal::moveToTrash(), {home() + "/Downloads/old.txt"})});
    // One tool run means one five-minute advance.
    ASSERT_EQ(toolRuns.size(), 1u);
    EXPECT_EQ(record.date, QDateTime(QDate(2031, 7, 4), QTime(8, 20, 30), Qt::UTC));
    QFile info(trash() + "/info/old.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QDateTime moved(QDate(2031, 7, 4), QTime(8, 20, 30), Qt::UTC);
    // The trashinfo DeletionDate is in local time with no zone. The newlines on both sides make it
    // match only a whole line.
    EXPECT_TRUE(info.readAll().contains(
        "\nDeletionDate=" + moved.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss").toLatin1() + "\n"));
}

// Building an executor with a null clock throws; no Options are passed here.
TEST(ExecutorClock, IsRequired) {
    EXPECT_THROW(CleanupExecutor("/home/ana", Platform::forLinux(), nullptr),
                 std::invalid_argument);
}

TEST_F(Executor, MovesToTheFakeHomesTrashWithRecords) {
    FakeHome::writeText(home() + "/Documents/draft.txt", "x");
    FakeHome::writeText(home() + "/Downloads/old.txt", "x");
    FakeHome::writeText(home() + "/Pictures/holiday/a.jpg", "x");
    // The folder holiday moves whole with a.jpg inside it. Item a holds two paths and both must
    // go.
    const CleanupRecord record =
        executor().run({item("a", Disposal::moveToTrash(),
                             {home() + "/Documents/draft.txt", home() + "/Pictures/holiday"}),
                        item("b", Disposal::moveToTrash(), {home() + "/Downloads/old.txt"})});
    ASSERT_EQ(record.entries.size(), 2);
    EXPECT_EQ(describe(record.entries[0].outcome), "done");
    EXPECT_EQ(describe(record.entries[1].outcome), "done");
    EXPECT_FALSE(there(home() + "/Documents/draft.txt"));
    EXPECT_FALSE(there(home() + "/Pictures/holiday"));
    const QStringList names = trashed();
    // Each listed name must be in files/ and have a matching .trashinfo in info/.
    for (const QString name : {"draft.txt", "holiday", "old.txt", "old-draft.txt"}) {
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(trash() + "/info/" + name + ".trashinfo"))
            << name.toStdString();
    }
    EXPECT_TRUE(there(trash() + "/files/holiday/a.jpg"));
}

TEST_F(Executor, AFailedMoveInsideTheHomeIsTheItemsFailure) {
    CleanupExecutor::Options failing = options();
    // A throwing moveToTrash stands in for a Trash that refuses the item. The Error's message
    // becomes the item's failure, and the file stays where it was.
    failing.moveToTrash = [](const QString&) { throw Error("The Trash is full."); };
    FakeHome::writeText(home() + "/Documents/draft.txt", "x");
    const CleanupRecord record =
        CleanupExecutor(home(), Platform::forLinux(), clock, failing)
            .run({item("a", Disposal::moveToTrash(), {home() + "/Documents/draft.txt"})});
    EXPECT_EQ(describe(record.entries[0].outcome), "failed(The Trash is full.)");
    EXPECT_TRUE(there(home() + "/Documents/draft.txt"));
}

// Root may remove anything it can reach, but not an immutable file; file
// systems without the flag skip the case.
class ImmutableFile {
public:
    // Sets the immutable attribute on construction and clears it on destruction, so even root
    // cannot remove the file while the object lives.
    explicit ImmutableFile(const QString& path) : path_(QFile::encodeName(path)) { set(true); }
    ~ImmutableFile() { set(false); }
    bool active() const { return active_; }

private:
    void set(bool on) {
        // The flag ioctls need an open descriptor. If the file cannot be opened, active_ stays
        // false and the test skips.
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        int flags = 0;
        // Reads the current flags and flips only the immutable bit, so any other attribute flags
        // are kept.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            // active_ is set only when turning the flag on succeeds. Clearing it in the destructor
            // never changes active_.
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on)
                active_ = true;
        }
        ::close(fd);
    }
    QByteArray path_;
    bool active_ = false;
};

TEST_F(Executor, AFolderWithOneEntryThatStaysIsPartlyCleaned) {
    const QString folder = home() + "/.cache/thumbnails";
    FakeHome::writeText(folder + "/a.png", "x");
    FakeHome::writeText(folder + "/stuck.png", "x");
    FakeHome::writeText(folder + "/z.png", "x");
    const ImmutableFile stuck(folder + "/stuck.png");
    if (!stuck.active())
        GTEST_SKIP() << "no immutable files here (needs root and a file system with the flag)";
    // The stuck entry stays, so the outcome is partly and names it. The folder remains, holding
    // only that file.
    const Outcome outcome = cleanOne(item("a", Disposal::deleteForGood(), {folder}));
    EXPECT_EQ(outcome.kind, Outcome::Kind::Partly) << describe(outcome);
    EXPECT_TRUE(outcome.message.contains("stuck.png")) << describe(outcome);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"stuck.png"});
}

TEST_F(Executor, AnUnreadablePathIsAFailureNotGone) {
    CleanupExecutor::Options unreadable = options();
    // The look reports the path as unreadable and gives its message. The item must fail with that
    // message rather than count as already gone.
    unreadable.facts.type = [](const QString&) {
        return PathType{PathType::Kind::Unreadable, "“x” couldn't be read: Permission denied."};
    };
    const CleanupRecord record = CleanupExecutor(home(), Platform::forLinux(), clock, unreadable)
                                     .run({item("a", Disposal::deleteForGood(), {home() + "/x"})});
    EXPECT_EQ(describe(record.entries[0].outcome),
              "failed(“x” couldn't be read: Permission denied.)");
}

// The type hook always answers Folder, but on disk the path is a link to outside. Removal must
// still check the real path and not go through the link.
TEST_F(Executor, AFolderSwappedForALinkAfterTheLookRemovesNothingOutside) {
    // The look saw a real folder; by the time of the removal it is a link.
    FakeHome::writeText(outside() + "/precious", "x");
    QDir(home() + "/.cache/pip").removeRecursively();
    ASSERT_TRUE(QFile::link(outside(), home() + "/.cache/pip"));
    CleanupExecutor::Options fooled = options();
    fooled.facts.type = [](const QString&) { return PathType{PathType::Kind::Folder, {}}; };
    const CleanupExecutor executor(home(), Platform::forLinux(), clock, fooled);
    const CleanupRecord record = executor.run(
        {item("a", Disposal::deleteForGood(), {home() + "/.cache/pip", home() + "/.cache/pip/x"})});
    EXPECT_EQ(record.entries[0].outcome.kind, Outcome::Kind::Failed)
        << describe(record.entries[0].outcome);
    EXPECT_TRUE(there(outside() + "/precious"));
    EXPECT_TRUE(there(home() + "/.cache/pip"));

    // A move through the link is refused; the link itself may go to the Trash.
    executor.run({item("b", Disposal::moveToTrash(), {home() + "/.cache/pip/precious"})});
    EXPECT_TRUE(there(outside() + "/precious"));
    // Moving the link itself is allowed, and its target outside keeps its file.
    executor.run({item("c", Disposal::moveToTrash(), {home() + "/.cache/pip"})});
    EXPECT_TRUE(there(outside() + "/precious"));
}

// In a mount namespace of its own: a bind mount inside a folder being
// emptied is left alone, and so is everything it shows.
TEST_F(Executor, AMountInsideAFolderIsNotEntered) {
    const QString folder = home() + "/.cache/thumbnails";
    FakeHome::writeText(folder + "/a.png", "x");
    ASSERT_TRUE(QDir().mkpath(folder + "/mounted"));
    FakeHome::writeText(outside() + "/precious", "x");
    // The real work runs in a child process in its own mount namespace, so the bind mount is never
    // seen outside that process.
    test::ChildCase child;
    child.test = "ExecutorMountChild.DISABLED_EmptiesAroundTheMount";
    child.as = test::ChildCase::As::OwnMountNamespace;
    // The child learns the fake home and the folder only from these variables.
    child.environment = {"QM_EXECUTOR_HOME=" + home(), "QM_EXECUTOR_FOLDER=" + folder};
    // Quoted so the mount command works whatever characters the paths contain.
    child.mountScript = "mount --bind " + AdminRunner::shellQuoted(outside()) + " " +
                        AdminRunner::shellQuoted(folder + "/mounted");
    // Runs the child and binds its result to run.
    QM_RUN_CHILD_CASE(run, child);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    // Checked again from the parent once the child and its mount are gone.
    EXPECT_TRUE(there(outside() + "/precious"));
}

// gtest does not run DISABLED_ tests by default, so this runs only as the child started above,
// with the bind mount already in place.
TEST(ExecutorMountChild, DISABLED_EmptiesAroundTheMount) {
    const QString home = qEnvironmentVariable("QM_EXECUTOR_HOME");
    const QString folder = qEnvironmentVariable("QM_EXECUTOR_FOLDER");
    ASSERT_TRUE(there(folder + "/mounted/precious")) << "the mount is not there";
    CleanupExecutor::Options options;
    options.trash = home + "/.local/share/Trash";
    // Emptying the folder must never call for the administrator; any call fails the test.
    options.runAdmin = [](const QList<Operation>&) -> std::optional<Failure> {
        ADD_FAILURE() << "no administrator here";
        return std::nullopt;
    };
    const CleanupRecord record = CleanupExecutor(home, Platform::forLinux(),
                                                 std::make_shared<test::SettableClock>(), options)
                                     .run({item("a", Disposal::deleteForGood(), {folder})});
    const Outcome& outcome = record.entries.value(0).outcome;
    // The mount point cannot be emptied, so the outcome is partly and names it. a.png goes, and
    // the file shown through the mount stays.
    EXPECT_EQ(outcome.kind, Outcome::Kind::Partly) << describe(outcome);
    EXPECT_TRUE(outcome.message.contains("mounted")) << describe(outcome);
    EXPECT_FALSE(there(folder + "/a.png"));
    EXPECT_TRUE(there(folder + "/mounted/precious"));
}

// ---- order, progress and the record ----

TEST_F(Executor, ToolsAndDeletionsFirstThenTheRestInTheirOrder) {
    FakeHome::writeText(home() + "/a.txt", "a");
    FakeHome::writeText(home() + "/b.txt", "b");
    FakeHome::writeText(home() + "/d.txt", "d");
    // What the deletion freed is measured; the item's own figure is the scan's.
    const qint64 bBytes = TrashService::allocatedSize(home() + "/b.txt");
    ASSERT_GT(bBytes, 0);
    const QList<CleanupItem> items = {
        item("A", Disposal::moveToTrash(), {home() + "/a.txt"}),
        item("B", Disposal::deleteForGood(), {home() + "/b.txt"}),
        item("C", Disposal::runTool("brew.cleanup")),
        item("D", Disposal::manual("By hand", "Do it yourself."), {home() + "/d.txt"}),
        item("E", Disposal::runTool("npm.cache_clean")),
    };
    std::vector<int> progress;
    const CleanupRecord record =
        executor().run(items, [&](int handled) { progress.push_back(handled); });
    QStringList order;
    for (const CleanupRecord::Entry& entry : record.entries)
        order << entry.itemID;
    // Deletions and tools run first, in item order (B, C, E), then moves and manual items in
    // theirs (A, D). The record keeps the order items ran in, not the order given.
    EXPECT_EQ(order, (QStringList{"B", "C", "E", "A", "D"}));
    // The callback gets the running count of handled items after each one.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
    // Nothing advances the clock here, so the record date equals now.
    EXPECT_EQ(record.date, clock->now());
    EXPECT_FALSE(record.id.isNull());

    const CleanupRecord::Entry& b = record.entries[0];
    EXPECT_EQ(b.name, "Name of B");
    EXPECT_EQ(b.detail, "Detail of B");
    // The entry holds the measured size of b.txt, not the item's 1000.
    EXPECT_EQ(b.bytes, bBytes);
    EXPECT_EQ(b.disposal, Disposal::deleteForGood());
    EXPECT_EQ(describe(record.entries[4].outcome), "failed(Do it yourself.)");
}

TEST_F(Executor, ProgressCountsEveryItemEvenWhenAllFail) {
    std::vector<int> progress;
    // Two tools that do not exist and a path outside the home all fail, and each still counts.
    executor().run({item("a", Disposal::runTool("nope")), item("b", Disposal::runTool("nope2")),
                    item("c", Disposal::deleteForGood(), {"/opt/x"})},
                   [&](int handled) { progress.push_back(handled); });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
}

// What an item deleted for good freed, and what an item moved to the Trash
// holds there, are what leaves the disk with it: a file with a name left
// outside frees nothing, a file with two names inside counts once.
TEST_F(Executor, FreedAndTrashedAreWhatLeavesTheDisk) {
    const QString top = home() + "/junk/item";
    const QString kept = home() + "/kept";
    for (const test::MeasureTree& tree : test::measureTrees()) {
        for (const Disposal& disposal : {Disposal::deleteForGood(), Disposal::moveToTrash()}) {
            const bool toTrash = disposal.kind() == Disposal::Kind::MoveToTrash;
            SCOPED_TRACE(std::string(tree.name) + (toTrash ? " to the Trash" : " for good"));
            // Each pass starts without the last pass's junk, kept tree or Trash.
            QDir(home() + "/junk").removeRecursively();
            QDir(kept).removeRecursively();
            QDir(trash()).removeRecursively();
            // make builds the tree under top, with any outside names under kept. It returns the
            // paths whose blocks should leave the disk.
            const QStringList freed = tree.make(top, kept);
            qint64 expected = test::blocksOf(freed);
            // A folder deleted for good is emptied and stays, with its own blocks.
            if (!toTrash && QFileInfo(top).isDir())
                expected -= test::blocksOf({top});

            const CleanupRecord record = executor().run({item("x", disposal, {top})});
            ASSERT_EQ(record.entries.size(), 1);
            EXPECT_EQ(describe(record.entries[0].outcome), "done");
            EXPECT_EQ(record.entries[0].bytes, expected);
            // Moves add to trashedBytes and deletions to freedBytes, each equal to the entry's
            // figure.
            EXPECT_EQ(toTrash ? record.trashedBytes() : record.freedBytes(), expected);
            if (toTrash) {
                // The figure is what the Trash now holds that emptying frees.
                const std::optional<TrashService::Contents> contents =
                    TrashService(Platform::forLinux(), trash()).contents();
                ASSERT_TRUE(contents);
                EXPECT_EQ(contents->bytes, expected);
            }
        }
    }
}

// ---- tool items ----

TEST_F(Executor, EachCommandLineRunsOncePerRun) {
    // A failing outcome for one command id; every other command counts as ran.
    toolOutcomes["brew.cleanup"] = ToolOutcome::failed("brew stopped with an error. locked");
    const auto volume = [](const char* id, const char* name) {
        return item(id, Disposal::runTool("docker.volume_remove", QStringList{name}));
    };
    // Items 1 and 2 give the same command line and run it once. Volumes 3 and 5 share cache-vol
    // and also run once. Prune-all is a different command, so four runs in all.
    const CleanupRecord record = executor().run({
        item("1", Disposal::runTool("brew.cleanup")),
        item("2", Disposal::runTool("brew.cleanup")),
        volume("3", "cache-vol"),
        volume("4", "db-vol"),
        volume("5", "cache-vol"),
        item("6", Disposal::runTool("brew.cleanup_prune_all")),
    });
    QStringList lines;
    for (const ToolCommand& command : toolRuns)
        lines << command.tool + " " + command.arguments.join(" ");
    EXPECT_EQ(lines, (QStringList{"brew cleanup", "docker volume rm cache-vol",
                                  "docker volume rm db-vol", "brew cleanup --prune=all"}));
    // Both items of the failed line get its failure.
    EXPECT_EQ(describe(record.entries[0].outcome), "failed(brew stopped with an error. locked)");
    EXPECT_EQ(describe(record.entries[1].outcome), "failed(brew stopped with an error. locked)");
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(describe(record.entries[i].outcome), "done") << i;
    // A built command: fixed arguments first, 600 s, no emptying of its own.
    EXPECT_EQ(
        toolRuns[1],
        (ToolCommand{
            "docker.volume_remove", "docker", {"volume", "rm", "cache-vol"}, 600, false, true}));
}

// Each case fails with kUnknown and runs nothing. An empty argument list is refused just like real
// arguments for a command that takes none. One bad argument spoils the whole command.
// finder.empty_trash is in neither table.
TEST_F(Executor, CommandsItDoesNotKnowRunNothing) {
    struct Case {
        const char* name;
        Disposal disposal;
    } cases[] = {
        {"InNeitherTable", Disposal::runTool("finder.empty_trash")},
        {"OptionAsAVolume", Disposal::runTool("docker.volume_remove", QStringList{"-rf"})},
        {"FinalLineFeed", Disposal::runTool("docker.volume_remove", QStringList{"vol\n"})},
        {"OneGoodOneBad", Disposal::runTool("ollama.rm", QStringList{"llama3:8b", "../x"})},
        {"NotAUuid", Disposal::runTool("simctl.delete_device", QStringList{"iPhone"})},
        {"ArgumentsForACommandWithout", Disposal::runTool("brew.cleanup", QStringList{"x"})},
        {"EmptyArgumentsForACommandWithout", Disposal::runTool("brew.cleanup", QStringList{})},
        {"NoArgumentsForACommandWith", Disposal::runTool("docker.volume_remove")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(cleanOne(item("a", c.disposal))), describe(Outcome::failed(kUnknown)))
            << c.name;
    EXPECT_TRUE(toolRuns.empty());
}

// Tools run for real through the executor's default runner, found only in
// the fake home (none is there), so the cache fallback decides.
class ExecutorMissingTool : public Executor {
protected:
    // Logs folder for the real runner. The installed-tool test expects it to stay empty.
    QTemporaryDir logs;
    CleanupExecutor realTools(const Platform& platform = Platform::forLinux()) {
        CleanupExecutor::Options made = options();
        made.runTool = [this, &platform](const ToolCommand& command) {
            toolRuns.push_back(command);
            return CleanupExecutor::runToolCommand(
                command, home(), platform,
                [this](const QString& tool) -> std::optional<QString> {
                    const QFileInfo info(home() + "/.local/bin/" + tool);
                    if (info.isFile() && info.isExecutable())
                        return info.filePath();
                    return std::nullopt;
                },
                logs.path());
        };
        return CleanupExecutor(home(), platform, clock, made);
    }
    std::string clean(const CleanupItem& one) {
        return describe(realTools().run({one}).entries.value(0).outcome);
    }
};

TEST_F(ExecutorMissingTool, EmptiesItsCacheFoldersItself) {
    const QString npm = home() + "/.npm/_cacache";
    // The fallback empties _cacache and leaves the sibling _npx.
    EXPECT_EQ(clean(item("a", Disposal::runTool("npm.cache_clean"), {npm})), "done");
    EXPECT_TRUE(isEmptyFolder(npm));
    EXPECT_TRUE(there(home() + "/.npm/_npx/1234/node_modules/x/index.js"));

    // pnpm's Linux store is a cache under the Linux profile.
    const QString store = home() + "/.local/share/pnpm/store";
    EXPECT_EQ(clean(item("b", Disposal::runTool("pnpm.store_prune"), {store})), "done");
    EXPECT_TRUE(isEmptyFolder(store));

    // A file or a missing path among them is passed over; the file stays, so
    // the cache is only partly cleaned.
    FakeHome::writeText(home() + "/.cache/yarn/file", "x");
    // The file and the missing path are passed over and v6 is emptied. Because the file stays, the
    // outcome is partly.
    EXPECT_EQ(clean(item("c", Disposal::runTool("yarn.cache_clean"),
                         {home() + "/.cache/yarn/file", home() + "/.cache/yarn/missing",
                          home() + "/.cache/yarn/v6"})),
              "partly(yarn isn't installed here, so only its cache folders were emptied.)");
    EXPECT_TRUE(there(home() + "/.cache/yarn/file"));
    EXPECT_TRUE(isEmptyFolder(home() + "/.cache/yarn/v6"));
}

TEST_F(ExecutorMissingTool, OrSaysItIsNotInstalled) {
    const std::string npmMissing = "failed(npm isn't installed here, so its cleanup couldn't run.)";
    QDir().mkpath(outside() + "/.npm/x");
    FakeHome::writeText(outside() + "/.npm/x/keep", "x");
    struct Case {
        const char* name;
        CleanupItem item;
        std::string expected;
    } cases[] = {
        {"NoPaths", item("a", Disposal::runTool("npm.cache_clean")), npmMissing},
        {"OutsideTheHome", item("a", Disposal::runTool("npm.cache_clean"), {outside() + "/.npm/x"}),
         npmMissing},
        {"NotACachePath", item("a", Disposal::runTool("npm.cache_clean"), {home() + "/Documents"}),
         npmMissing},
        {"OneOfThemNotACachePath",
         item("a", Disposal::runTool("npm.cache_clean"),
              {home() + "/.npm/_cacache", home() + "/Documents"}),
         npmMissing},
        {"RefusedByThePathRule",
         item("a", Disposal::runTool("npm.cache_clean"), {home() + "/.npm/../Documents/"}),
         npmMissing},
        {"NoFallbackForThisTool",
         item("a", Disposal::runTool("conda.clean_all"), {home() + "/.cache/conda"}),
         "failed(conda isn't installed here, so its cleanup couldn't run.)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clean(c.item), c.expected) << c.name;
    EXPECT_TRUE(there(outside() + "/.npm/x/keep"));
    EXPECT_TRUE(there(home() + "/.npm/_cacache/index-v5/aa/bb"));
    EXPECT_TRUE(there(home() + "/Documents/notes.txt"));
}

// The same store path is not a cache path on macOS, so no fallback applies there.
TEST_F(ExecutorMissingTool, PnpmsLinuxStoreIsNoCacheOnTheMac) {
    const QString store = home() + "/.local/share/pnpm/store";
    EXPECT_EQ(describe(realTools(Platform::forMacOS())
                           .run({item("a", Disposal::runTool("pnpm.store_prune"), {store})})
                           .entries.value(0)
                           .outcome),
              "failed(pnpm isn't installed here, so its cleanup couldn't run.)");
    EXPECT_TRUE(there(store + "/v3/files/00/x"));
}

TEST_F(ExecutorMissingTool, AnInstalledToolRunsInsteadOfTheFallback) {
    QDir().mkpath(home() + "/.local/bin");
    // An installed npm that prints to stderr and exits 1. The failure shows its stderr line, and
    // the cache is not emptied by the fallback.
    FakeHome::writeText(home() + "/.local/bin/npm",
                        "#!/bin/sh\necho 'npm ERR! EACCES' >&2\nexit 1\n");
    QFile::setPermissions(home() + "/.local/bin/npm", QFile::ReadOwner | QFile::ExeOwner);
    const QString npm = home() + "/.npm/_cacache";
    EXPECT_EQ(clean(item("a", Disposal::runTool("npm.cache_clean"), {npm})),
              "failed(npm stopped with an error. npm ERR! EACCES)");
    EXPECT_TRUE(there(npm + "/index-v5/aa/bb"));
    EXPECT_TRUE(QDir(logs.path()).isEmpty());
}

// ---- snapshots and the administrator ----

TEST_F(Executor, SnapshotsGoToTheOneAdministratorRun) {
    // On macOS, snapshot names go to the administrator as one deleteLocalSnapshot operation per
    // name, in order, and never to a tool.
    const CleanupRecord record =
        executor(Platform::forMacOS())
            .run({item("s",
                       Disposal::runTool("tmutil.delete_local_snapshots",
                                         QStringList{"2024-03-01-093000", "2024-03-02-101500"}))});
    EXPECT_EQ(describe(record.entries[0].outcome), "done");
    EXPECT_TRUE(toolRuns.empty());
    ASSERT_EQ(adminRuns.size(), 1);
    EXPECT_EQ(adminRuns[0],
              (QList<Operation>{Operation::deleteLocalSnapshot("2024-03-01-093000"),
                                Operation::deleteLocalSnapshot("2024-03-02-101500")}));
}

TEST_F(Executor, SnapshotNamesThatDoNotLookRightDeleteNothing) {
    struct Case {
        const char* name;
        const Platform* platform;
        // nullopt, an empty list, one bare date among good names, or Linux all give kSnapshots
        // with nothing run.
        std::optional<QStringList> arguments;
    } cases[] = {
        {"NoArguments", &Platform::forMacOS(), std::nullopt},
        {"EmptyArguments", &Platform::forMacOS(), QStringList{}},
        {"OneBareDate", &Platform::forMacOS(), QStringList{"2024-03-01-093000", "2024-03-01"}},
        {"Linux", &Platform::forLinux(), QStringList{"2024-03-01-093000"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome =
            cleanOne(item("s", Disposal::runTool("tmutil.delete_local_snapshots", c.arguments)),
                     *c.platform);
        EXPECT_EQ(describe(outcome), describe(Outcome::failed(kSnapshots))) << c.name;
    }
    EXPECT_TRUE(adminRuns.empty());
    EXPECT_TRUE(toolRuns.empty());
}

// The administrator's places don't exist here: their facts are faked, the
// files of the fake home stay real.
class ExecutorAdmin : public Executor {
protected:
    // Paths not listed here are looked at for real.
    std::map<QString, PathType::Kind> kinds; // by path; real reads otherwise
    // Looked up with operator[], so a folder never set counts as having no entries.
    std::map<QString, bool> listable;        // folder -> has entries
    std::set<QString> existing;              // paths the fake says exist
    std::vector<QString> moves;              // paths handed to moveToTrash
    // By default the user's own move fails, which pushes moves toward the administrator.
    bool moveFails = true;

    CleanupExecutor adminExecutor() {
        CleanupExecutor::Options made = options();
        made.moveToTrash = [this](const QString& path) {
            moves.push_back(path);
            if (moveFails)
                throw Error("You don't have permission.");
        };
        made.facts.type = [this](const QString& path) {
            const auto found = kinds.find(path);
            if (found != kinds.end())
                return PathType{found->second, {}};
            return CleanupExecutor::pathType(path, home());
        };
        made.facts.exists = [this](const QString& path) { return existing.count(path) > 0; };
        made.facts.hasEntries = [this](const QString& folder) { return listable[folder]; };
        return CleanupExecutor(home(), Platform::forMacOS(), clock, made);
    }

    QString trashDestination(const QString& name) const {
        return Platform::forMacOS().trashFolder(home()) + "/" + name;
    }
};

TEST_F(ExecutorAdmin, AnAppTheUserMayNotMoveGoesThroughThePassword) {
    const QString app = "/Applications/Tool.app";
    // The user's move is tried first and fails. The administrator then moves the app to a free
    // destination in the Trash.
    const CleanupItem one = item("app", Disposal::moveToTrash(), {app});

    const QString destination =
        AdminRunner::freeDestination(app, Platform::forMacOS().trashFolder(home()));
    // The look before the run sees the app; the test after the run sees `after`.
    auto runWithAfter = [&](PathType::Kind after, bool destinationThere) {
        adminRuns.clear();
        moves.clear();
        CleanupExecutor::Options made = options();
        made.moveToTrash = [this](const QString& path) {
            moves.push_back(path);
            throw Error("You don't have permission.");
        };
        bool ranAdmin = false;
        made.runAdmin = [&](const QList<Operation>& operations) -> std::optional<Failure> {
            adminRuns.push_back(operations);
            ranAdmin = true;
            return std::nullopt;
        };
        made.facts.type = [&](const QString&) {
            return PathType{ranAdmin ? after : PathType::Kind::Folder, {}};
        };
        made.facts.exists = [&](const QString& path) {
            return destinationThere && path == destination;
        };
        made.facts.hasEntries = [](const QString&) { return false; };
        return describe(CleanupExecutor(home(), Platform::forMacOS(), clock, made)
                            .run({one})
                            .entries.value(0)
                            .outcome);
    };
    // Done needs both the app gone and the destination present.
    EXPECT_EQ(runWithAfter(PathType::Kind::Gone, true), "done");
    EXPECT_EQ(moves, std::vector<QString>{app}) << "the move is tried first";
    ASSERT_EQ(adminRuns.size(), 1);
    EXPECT_EQ(adminRuns[0], QList<Operation>{Operation::moveToTrash(app, destination)});

    // The app is still a folder after the run, so something was left.
    EXPECT_EQ(runWithAfter(PathType::Kind::Folder, true),
              describe(Outcome::failed(kLeftSomething)));
    // mv -n moved it into a folder that appeared at the destination meanwhile.
    EXPECT_EQ(runWithAfter(PathType::Kind::Gone, false), describe(Outcome::failed(kLeftSomething)));
}

TEST_F(ExecutorAdmin, AnAppTheUserMayMoveNeedsNoPassword) {
    const QString app = "/Applications/Tool.app";
    kinds[app] = PathType::Kind::Folder;
    moveFails = false;
    // When the user's own move works, no password is asked for.
    const CleanupRecord record = adminExecutor().run({item("app", Disposal::moveToTrash(), {app})});
    EXPECT_EQ(describe(record.entries[0].outcome), "done");
    EXPECT_TRUE(adminRuns.empty());
}

TEST_F(ExecutorAdmin, ASharedCacheFolderIsEmptiedByTheAdministratorOnly) {
    // The move is never tried. The only operation is one emptyFolder for the administrator.
    // listable stands for the folder's entries after the run.
    const QString cache = "/Library/Caches/com.example.app";
    kinds[cache] = PathType::Kind::Folder;
    const CleanupItem one = item("cache", Disposal::deleteForGood(), {cache});
    struct Case {
        const char* name;
        std::optional<Failure> result;
        bool leftEntries;
        Outcome expected;
    } cases[] = {
        {"Emptied", std::nullopt, false, Outcome::done()},
        {"SomethingLeft", std::nullopt, true, Outcome::failed(kLeftSomething)},
        {"Dismissed", Failure::cancelled(), false, Outcome::failed(kCancelled)},
        {"ScriptFailed", Failure::failed("rm: busy"), false,
         Outcome::failed("It couldn't be cleaned with your password. rm: busy")},
        {"NotAllowed", Failure::notAllowed("/Library/Caches/x"), false,
         Outcome::failed("Quillmoor doesn't use your password for /Library/Caches/x.")},
    };
    for (const Case& c : cases) {
        adminRuns.clear();
        adminResult = c.result;
        listable[cache] = c.leftEntries;
        EXPECT_EQ(describe(adminExecutor().run({one}).entries.value(0).outcome),
                  describe(c.expected))
            << c.name;
        ASSERT_EQ(adminRuns.size(), 1) << c.name;
        EXPECT_EQ(adminRuns[0], QList<Operation>{Operation::emptyFolder(cache)}) << c.name;
    }
    EXPECT_TRUE(moves.empty());
}

TEST_F(ExecutorAdmin, PlacesThePasswordIsNeverUsedForQueueNothing) {
    // /Library/Caches itself is refused by the path rule. /opt/x, a path inside an app bundle, and
    // a manual item are all outside the home, so nothing reaches the administrator.
    kinds["/Library/Caches"] = PathType::Kind::Folder;
    kinds["/opt/x"] = PathType::Kind::Folder;
    kinds["/Applications/Tool.app/Contents"] = PathType::Kind::Folder;
    const CleanupRecord record = adminExecutor().run({
        item("a", Disposal::deleteForGood(), {"/Library/Caches"}),
        item("b", Disposal::deleteForGood(), {"/opt/x"}),
        item("c", Disposal::moveToTrash(), {"/Applications/Tool.app/Contents"}),
        item("d", Disposal::manual("Needs admin", "By hand."), {"/Library/Caches/com.example.app"}),
    });
    EXPECT_EQ(describe(record.entries[0].outcome),
              describe(Outcome::failed(
                  refusalReason(u"/Library/Caches", Platform::forMacOS())->message)));
    EXPECT_EQ(describe(record.entries[1].outcome), describe(Outcome::failed(kOutsideHomeReason)));
    EXPECT_EQ(describe(record.entries[2].outcome), describe(Outcome::failed(kOutsideHomeReason)));
    EXPECT_EQ(describe(record.entries[3].outcome), describe(Outcome::failed(kOutsideHomeReason)));
    EXPECT_TRUE(adminRuns.empty());
    EXPECT_TRUE(moves.empty());
}

TEST_F(ExecutorAdmin, AFailedRunTurnsDoneIntoFailedNeverPartly) {
    const QString cache = "/Library/Caches/com.example.app";
    kinds[cache] = PathType::Kind::Folder;
    FakeHome::writeText(home() + "/old.log", "x");
    adminResult = Failure::cancelled();
    const CleanupRecord record =
        adminExecutor().run({item("a", Disposal::deleteForGood(), {home() + "/old.log", cache})});
    EXPECT_EQ(describe(record.entries[0].outcome), describe(Outcome::failed(kCancelled)));
    EXPECT_FALSE(there(home() + "/old.log"));
}

// An item that waits for another (an app's leftover for the app) is
// touched only once that one is done, also when the administrator's run
// decides it; otherwise it stays and says why. Items that wait never run
// ahead of the others, whatever their disposal.
TEST_F(ExecutorAdmin, AnItemThatWaitsIsCleanedOnlyOnceTheOtherIsDone) {
    const QString app = "/Applications/Tool.app";
    const QString data = home() + "/Library/Caches/com.example.tool";
    const struct {
        const char* name;
        std::optional<Failure> admin;
        const char* appOutcome;
        const char* dataOutcome;
        bool dataThere;
    } rows[] = {
        {"the password run moved the app", std::nullopt, "done", "done", false},
        {"the password prompt was cancelled", Failure::cancelled(),
         "failed(You cancelled the password prompt, so this wasn't cleaned.)",
         "failed(Kept because Name of app is still there.)", true},
    };
    // The leftover comes first in the list, yet the app's entry comes first in the record.
    for (const auto& row : rows) {
        FakeHome::writeFile(data + "/blob", 4096);
        CleanupItem own = item("app", Disposal::moveToTrash(), {app});
        CleanupItem leftover = item("data", Disposal::deleteForGood(), {data});
        // The leftover waits for the app's id.
        leftover.onlyAfter = own.id;
        bool ranAdmin = false;
        CleanupExecutor::Options made = options();
        made.moveToTrash = [&](const QString& path) {
            if (path == app)
                throw Error("You don't have permission.");
        };
        made.runAdmin = [&](const QList<Operation>&) {
            ranAdmin = true;
            return row.admin;
        };
        made.facts.type = [&](const QString& path) {
            if (path == app)
                return PathType{
                    // The app counts as gone only after an admin run that succeeded.
                    ranAdmin && !row.admin ? PathType::Kind::Gone : PathType::Kind::Folder, {}};
            return CleanupExecutor::pathType(path, home());
        };
        // The password run's move landed where it was to go.
        const QString destination =
            AdminRunner::freeDestination(app, Platform::forMacOS().trashFolder(home()));
        // The destination appears only once the admin run has happened.
        made.facts.exists = [&](const QString& path) { return ranAdmin && path == destination; };
        made.facts.hasEntries = [](const QString&) { return false; };
        const CleanupRecord record =
            CleanupExecutor(home(), Platform::forMacOS(), clock, made).run({leftover, own});
        ASSERT_EQ(record.entries.size(), 2) << row.name;
        EXPECT_EQ(record.entries[0].itemID, "app") << row.name;
        EXPECT_EQ(describe(record.entries[0].outcome), row.appOutcome) << row.name;
        EXPECT_EQ(describe(record.entries[1].outcome), row.dataOutcome) << row.name;
        EXPECT_EQ(there(data + "/blob"), row.dataThere) << row.name;
    }
}

// Without the item it waits for, an item stays.
TEST_F(Executor, AnItemWaitingForOneNotInTheRunStays) {
    FakeHome::writeText(home() + "/old.log", "x");
    CleanupItem waiting = item("data", Disposal::moveToTrash(), {home() + "/old.log"});
    waiting.onlyAfter = QStringLiteral("app");
    // The run has no item with the awaited id, so the file stays and the message names no item.
    EXPECT_EQ(describe(cleanOne(waiting)), "failed(Kept because the app is still there.)");
    EXPECT_TRUE(there(home() + "/old.log"));
}

TEST_F(ExecutorAdmin, OnePromptForTheWholeCleanupInEntryOrder) {
    const QString first = "/Library/Caches/com.example.one";
    const QString second = "/Library/Logs/DiagnosticReports";
    kinds[first] = PathType::Kind::Folder;
    kinds[second] = PathType::Kind::Folder;
    kinds["/Applications/Tool.app"] = PathType::Kind::Folder;
    FakeHome::writeText(home() + "/old.log", "x");
    // The app comes first in the list, but moves run after deletions and tools. Its operation is
    // therefore last in the single admin run, and its entry is last in the record.
    const CleanupRecord record = adminExecutor().run({
        item("app", Disposal::moveToTrash(), {"/Applications/Tool.app"}),
        item("one", Disposal::deleteForGood(), {first}),
        item("snap",
             Disposal::runTool("tmutil.delete_local_snapshots", QStringList{"2024-03-01-093000"})),
        item("mine", Disposal::deleteForGood(), {home() + "/old.log"}),
        item("two", Disposal::deleteForGood(), {second}),
    });
    ASSERT_EQ(adminRuns.size(), 1);
    ASSERT_EQ(adminRuns[0].size(), 4);
    EXPECT_EQ(adminRuns[0][0], Operation::emptyFolder(first));
    // The snapshot falls between the two folders, following entry order.
    EXPECT_EQ(adminRuns[0][1], Operation::deleteLocalSnapshot("2024-03-01-093000"));
    EXPECT_EQ(adminRuns[0][2], Operation::emptyFolder(second));
    EXPECT_EQ(adminRuns[0][3].kind, Operation::Kind::MoveToTrash);
    EXPECT_EQ(adminRuns[0][3].path, "/Applications/Tool.app");
    // Apart from the app (still there by the fake's look), all went.
    QStringList outcomes;
    for (const CleanupRecord::Entry& entry : record.entries)
        outcomes << entry.itemID + ":" + QString::fromStdString(describe(entry.outcome));
    // kinds still says Folder for the app after the run, so it fails with kLeftSomething.
    EXPECT_EQ(
        outcomes,
        (QStringList{"one:done", "snap:done", "mine:done", "two:done",
                     "app:" + QString::fromStdString(describe(Outcome::failed(kLeftSomething)))}));
}

TEST_F(Executor, OnLinuxNothingReachesTheAdministrator) {
    const CleanupRecord record = executor().run({
        item("a", Disposal::moveToTrash(), {"/Applications/Tool.app"}),
        item("b", Disposal::deleteForGood(), {"/opt/tool/cache"}),
        item("c",
             Disposal::runTool("tmutil.delete_local_snapshots", QStringList{"2024-03-01-093000"})),
    });
    // Deletions and tools first: b, c, then a.
    EXPECT_EQ(describe(record.entries[0].outcome), describe(Outcome::failed(kOutsideHomeReason)));
    // Snapshots are only accepted on macOS, so on Linux they fail with kSnapshots.
    EXPECT_EQ(describe(record.entries[1].outcome), describe(Outcome::failed(kSnapshots)));
    EXPECT_EQ(record.entries[2].outcome.kind, Outcome::Kind::Failed)
        << describe(record.entries[2].outcome);
    EXPECT_TRUE(adminRuns.empty());
}

// ---- the outcome after the administrator run ----

TEST_F(ExecutorAdmin, AdminOutcomeOnlyEverTurnsSuccessIntoFailure) {
    // With a successful run the folder is checked through hasEntries, and listable makes it empty.
    const QList<Operation> ops = {Operation::emptyFolder("/Library/Caches/com.example.app")};
    listable["/Library/Caches/com.example.app"] = false;
    const CleanupExecutor executor = adminExecutor();
    struct Case {
        const char* name;
        Outcome before;
        std::optional<Failure> result;
        Outcome after;
    } cases[] = {
        {"DoneStaysDone", Outcome::done(), std::nullopt, Outcome::done()},
        {"GoneStaysGone", Outcome::alreadyGone(), std::nullopt, Outcome::alreadyGone()},
        {"DoneFails", Outcome::done(), Failure::cancelled(), Outcome::failed(kCancelled)},
        {"GoneFails", Outcome::alreadyGone(), Failure::failed("x"),
         Outcome::failed("It couldn't be cleaned with your password. x")},
        {"PartlyStays", Outcome::partly("first"), Failure::cancelled(), Outcome::partly("first")},
        {"FailedStays", Outcome::failed("first"), Failure::notAllowed("y"),
         Outcome::failed("first")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(executor.adminOutcome(c.before, c.result, ops)), describe(c.after))
            << c.name;
    // Snapshots are never tested afterwards.
    EXPECT_EQ(
        describe(executor.adminOutcome(Outcome::done(), std::nullopt,
                                       {Operation::deleteLocalSnapshot("2024-03-01-093000")})),
        "done");
}

} // namespace
