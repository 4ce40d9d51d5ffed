/*
 * Tests the Trash side of AppModel. Emptying runs either through the real Trash service on the
 * fake home or through FakeTrash, which replaces the emptyTrashFolder and measureTrash hooks of
 * the model's Environment. The tests check the history record each emptying writes and the removal
 * of the Trash item from the plan. They also cover the error shown when the Trash cannot be
 * opened, refusal of a second request, and how overlapping measurements resolve. The hooks are
 * called off the test's thread, which is why counters are atomic and a latch can hold a call open
 * while the test continues.
 */
#include "ScanModelFixture.h"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>

using namespace qm;
using test::knownItem;
using test::reportJson;

namespace {

using Contents = TrashService::Contents;
using EmptyResult = TrashService::EmptyResult;

// Puts an entry with its record into a freedesktop Trash folder; returns its
// allocated bytes.
std::int64_t trashEntry(const QString& trash, const QString& name, std::int64_t bytes) {
    // The entry goes under files/ with a matching .trashinfo under info/, as the freedesktop
    // layout requires.
    const QString file = trash + "/files/" + name;
    test::FakeHome::writeReserved(file, bytes);
    // The record's Path line ends with the entry's name.
    test::FakeHome::writeText(trash + "/info/" + name + ".trashinfo",
                              "[Trash Info]\nPath=/home/alice/" + name.toUtf8() +
                                  "\nDeletionDate=2026-01-01T10:00:00\n");
    // The allocated size is returned so that sums match what the Trash measurement reports.
    return test::allocatedBytes(file);
}

// Polls until the model reports that no emptying is in progress.
bool waitForEmptying(AppModel& model) {
    return test::runUntil([&] { return !model.isEmptyingTrash(); });
}

// The Trash of the fake home, seen by the shipped scanner, emptied through
// the real Trash service: recorded, stored, and gone from the plan.
TEST(TrashFlow, EmptyingTheScannedTrashRecordsItAndThinsThePlan) {
    test::ScanModelFixture f;
    f.useRealScanner();
    const QString trash = f.fake.home() + "/.local/share/Trash";
    // The fake home already holds old-draft.txt, so with the two new entries the Trash has 3
    // items.
    std::int64_t bytes = test::allocatedBytes(trash + "/files/old-draft.txt");
    bytes += trashEntry(trash, "film.mkv", 12'000'000);
    bytes += trashEntry(trash, "notes.txt", 5000);
    AppModel& model = f.model();
    model.finishWelcome();
    ASSERT_TRUE(f.scan());
    ASSERT_FALSE(model.scanError()) << model.scanError()->toStdString();
    const QString id = "known:" + trash;
    ASSERT_TRUE(model.plan().item(id));
    // The emptying starts only after the measurement shows all 3 items, so the record's bytes
    // equal the sum above.
    ASSERT_TRUE(f.trashBecomes(Contents{3, bytes}));
    // A fixed clock lets the record's date be compared exactly.
    f.base.clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(17, 0, 5), Qt::UTC));

    // Exactly one plan change is expected: the Trash item leaving the plan.
    QSignalSpy plans(&model, &AppModel::planChanged);
    model.emptyTrash();
    // The emptying flag is set before emptyTrash returns. It is kept apart from cleaning.
    EXPECT_TRUE(model.isEmptyingTrash());
    EXPECT_FALSE(model.cleaning());
    ASSERT_TRUE(waitForEmptying(model));

    ASSERT_EQ(model.history().size(), 1);
    const CleanupRecord& record = model.history().front();
    EXPECT_EQ(record.date, f.base.clock->now());
    ASSERT_EQ(record.entries.size(), 1);
    const CleanupRecord::Entry& entry = record.entries.front();
    EXPECT_EQ(entry.itemID, "trash");
    EXPECT_EQ(entry.name, "Emptied the Trash");
    // The detail uses the item count from the measurement, 3 here, and bytes holds the measured
    // total.
    EXPECT_EQ(entry.detail, "3 items deleted for good");
    EXPECT_EQ(entry.bytes, bytes);
    EXPECT_EQ(entry.disposal, CleanupItem::Disposal::deleteForGood());
    EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::done());
    // The stored history must match the history held in memory.
    EXPECT_EQ(AppFiles(f.base.dataFolder).readHistory(), model.history());
    EXPECT_FALSE(model.plan().item(id));
    EXPECT_EQ(plans.count(), 1);
    EXPECT_FALSE(model.trashError());
    EXPECT_TRUE(QDir(trash + "/files").isEmpty());
    EXPECT_TRUE(f.trashBecomes(Contents{0, 0}));
}

// Which home the stored report names. nullopt leaves the host out entirely.
struct HostCase {
    const char* name;
    std::optional<QString> home; // "@" stands for the fake home
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

class TrashOfTheHome : public testing::TestWithParam<HostCase> {};

// The Trash item is the one in the home the report measured, or in ours when
// the report names none.
TEST_P(TrashOfTheHome, LeavesThePlan) {
    // In all three cases the plan's Trash item is the one in the fake home.
    const HostCase& c = GetParam();
    test::ScanModelFixture f;
    const QString trash = f.fake.home() + "/.local/share/Trash";
    trashEntry(trash, "film.mkv", 12'000'000);
    const std::optional<QString> home =
        c.home ? std::optional(QString(*c.home).replace('@', f.fake.home())) : std::nullopt;
    const QString other = f.fake.home() + "/.cache/other";
    const AppFiles files(f.base.dataFolder);
    test::writeBytes(
        files.lastScanFile(),
        reportJson(home, {knownItem(trash, "command:finder.empty_trash"), knownItem(other)}));
    AppModel& model = f.model();
    model.start();
    const QString id = "known:" + trash;
    ASSERT_TRUE(model.plan().item(id));
    // Emptying waits for the Trash to be measured first.
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));

    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_FALSE(model.plan().item(id));
    EXPECT_TRUE(model.plan().item("known:" + other));
    ASSERT_EQ(model.history().size(), 1);
    // The count of 2 is old-draft.txt, already in the fake home, plus film.mkv.
    EXPECT_EQ(model.history().front().entries.front().detail, "2 items deleted for good");
    EXPECT_TRUE(f.trashBecomes(Contents{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashOfTheHome,
                         testing::Values(HostCase{"ReportsHome", QString("@")},
                                         HostCase{"NoHost", std::nullopt},
                                         HostCase{"EmptyHome", QString("")}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the data folder moved by XDG_DATA_HOME, the scanner and the model
// agree on the Trash; the one under ~/.local/share is not touched.
TEST(TrashFlow, MovedDataFolderTrashIsTheOneEmptied) {
    test::ScanModelFixture f;
    const QString xdg = f.fake.home() + "/xdg-data";
    // Moving the data home places the Trash at xdg-data/Trash instead of under ~/.local/share.
    const Platform platform = Platform::forLinux().withXdgDataHome(xdg);
    // The model reads the platform from the environment, so both the scanner and the model use the
    // moved Trash.
    f.base.environment.platform = &platform;
    f.useRealScanner();
    const QString moved = xdg + "/Trash";
    const std::int64_t bytes = trashEntry(moved, "film.mkv", 12'000'000);
    const QString usual = f.fake.home() + "/.local/share/Trash";
    // The usual Trash also gets an entry, which must survive the emptying.
    trashEntry(usual, "album.flac", 12'000'000);
    AppModel& model = f.model();
    model.finishWelcome();
    ASSERT_TRUE(f.scan());
    ASSERT_FALSE(model.scanError()) << model.scanError()->toStdString();
    ASSERT_TRUE(model.plan().item("known:" + moved));
    // Only the moved Trash is measured: 1 item.
    ASSERT_TRUE(f.trashBecomes(Contents{1, bytes}));

    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_FALSE(model.plan().item("known:" + moved));
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().front().entries.front().bytes, bytes);
    EXPECT_TRUE(QDir(moved + "/files").isEmpty());
    EXPECT_TRUE(QFile::exists(usual + "/files/album.flac"));
    EXPECT_TRUE(f.trashBecomes(Contents{0, 0}));
}

TEST(TrashFlow, EmptyTrashWithNoReportRecordsZeroAndLeavesThePlan) {
    test::ScanModelFixture f;
    const QString trash = f.fake.home() + "/.local/share/Trash";
    // Without a Trash folder, the measurement and the emptying both see 0 items.
    test::removeTree(trash);
    AppModel& model = f.model();
    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    ASSERT_EQ(model.history().size(), 1);
    const CleanupRecord::Entry& entry = model.history().front().entries.front();
    EXPECT_EQ(entry.detail, "0 items deleted for good");
    EXPECT_EQ(entry.bytes, 0);
    EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::done());
    // With no report there is no Trash item to remove, and the plan stays empty.
    EXPECT_EQ(model.plan(), AppModel::emptyPlan());
    EXPECT_TRUE(f.trashBecomes(Contents{0, 0}));
}

// A Trash service stand-in: entries it can't remove and a Trash it can't
// read can't be made as root, so these come from a fake.
struct FakeTrash {
    // The number of emptyTrashFolder calls.
    std::atomic<int> emptied{0};
    std::atomic<int> measured{0};
    // What the emptying returns. When it is left empty, the Trash could not be opened.
    std::optional<EmptyResult> result;
    std::optional<Contents> contents;
    // When set, each emptying call blocks until the latch is counted down.
    std::latch* hold = nullptr;

    // The hooks read result and contents when called, so a test may change them between emptyings.
    void install(AppModel::Environment& environment) {
        environment.emptyTrashFolder = [this] {
            ++emptied;
            if (hold)
                hold->wait();
            return result;
        };
        environment.measureTrash = [this] {
            ++measured;
            return contents;
        };
    }
};

TEST(TrashFlow, EntriesThatStayMakeThePartlyRecord) {
    test::ModelFixture f;
    FakeTrash fake;
    // The expectations below show how the fields are read: 2 items deleted, 1 left behind, 500
    // bytes freed.
    fake.result = EmptyResult{2, 1, 500};
    // The measurement after the emptying reports the 1 item that stayed, taking 100 bytes.
    fake.contents = Contents{1, 100};
    fake.install(f.environment);
    AppModel& model = f.model();
    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    ASSERT_EQ(model.history().size(), 1);
    const CleanupRecord::Entry& entry = model.history().front().entries.front();
    EXPECT_EQ(entry.detail, "2 items deleted for good");
    EXPECT_EQ(entry.bytes, 500);
    // An item left behind turns the outcome into partly, with the count in its message, but does
    // not set a Trash error.
    EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::partly("1 item couldn't be deleted."));
    EXPECT_FALSE(model.trashError());
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents() == Contents{1, 100}; }));
}

// The platform chooses the wording of the error message.
struct UnreadableCase {
    const char* name;
    const Platform* platform;
    const char* message;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableTrash : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableTrash, SaysSoAndRecordsNothing) {
    // The fixture is built for the case's platform.
    test::ModelFixture f(*GetParam().platform);
    FakeTrash fake;
    // result is left empty, so the emptying cannot open the Trash.
    fake.install(f.environment);
    AppModel& model = f.model();
    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_EQ(model.trashError(), GetParam().message);
    EXPECT_TRUE(model.history().isEmpty());
    // Nothing is recorded, so no history file is created.
    EXPECT_FALSE(QFile::exists(f.dataFolder + "/history.json"));
    // A failed emptying starts no measurement.
    test::drainEvents();
    EXPECT_EQ(fake.measured, 0);

    // The next emptying starts without the old message.
    fake.result = EmptyResult{};
    QList<std::optional<QString>> errors;
    QObject::connect(&model, &AppModel::trashErrorChanged,
                     [&] { errors.append(model.trashError()); });
    // The old error is cleared as soon as the next emptying starts. It is one signal carrying
    // nothing, sent before the emptying finishes.
    model.emptyTrash();
    EXPECT_EQ(errors, QList<std::optional<QString>>({std::nullopt}));
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_EQ(model.history().size(), 1);
    // A successful emptying is followed by exactly one measurement.
    ASSERT_TRUE(test::runUntil([&] { return fake.measured == 1; }));
    test::drainEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableTrash,
    testing::Values(UnreadableCase{"Linux", &Platform::forLinux(),
                                   "Linux didn't let Quillmoor open the Trash. Empty the Trash "
                                   "in your file manager."},
                    UnreadableCase{"MacOS", &Platform::forMacOS(),
                                   "macOS didn't let Quillmoor open the Trash. Turn on Full Disk "
                                   "Access, or empty the Trash in Finder."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrashFlow, SecondRequestWhileEmptyingDoesNothing) {
    test::ModelFixture f;
    FakeTrash fake;
    // The latch keeps the first emptying in progress while the second request is made.
    std::latch hold(1);
    fake.hold = &hold;
    fake.result = EmptyResult{1, 0, 10};
    fake.install(f.environment);
    AppModel& model = f.model();
    model.emptyTrash();
    // The hook has been entered, so the first emptying is certainly running.
    ASSERT_TRUE(test::runUntil([&] { return fake.emptied == 1; }));
    // The spy starts after the flag went on, so the only change it sees is the flag going off.
    QSignalSpy flags(&model, &AppModel::isEmptyingTrashChanged);
    // This request is ignored: the hook is not called again and the flag does not change.
    model.emptyTrash();
    hold.count_down();
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_EQ(fake.emptied, 1);
    EXPECT_EQ(flags.count(), 1);
    ASSERT_EQ(model.history().size(), 1);
    // A single item is written in the singular.
    EXPECT_EQ(model.history().front().entries.front().detail, "1 item deleted for good");
    ASSERT_TRUE(test::runUntil([&] { return fake.measured == 1; }));
    test::drainEvents();
}

// A history file that can't be written costs the stored copy only.
TEST(TrashFlow, UnwritableHistoryKeepsTheRecordInMemory) {
    test::ModelFixture f;
    // A file at the data folder's path prevents the folder from being created, so history cannot
    // be written.
    test::writeBytes(f.dataFolder, "a file where the data folder should be");
    FakeTrash fake;
    fake.result = EmptyResult{1, 0, 10};
    fake.install(f.environment);
    AppModel& model = f.model();
    model.emptyTrash();
    ASSERT_TRUE(waitForEmptying(model));
    EXPECT_EQ(model.history().size(), 1);
    EXPECT_FALSE(model.trashError());
    // The file in the way is left untouched.
    EXPECT_EQ(test::readBytes(f.dataFolder), "a file where the data folder should be");
    ASSERT_TRUE(test::runUntil([&] { return fake.measured == 1; }));
    test::drainEvents();
}

// Measurements are not serialised: the last to arrive wins; an equal one is silent.
TEST(TrashFlow, LastMeasurementToArriveWins) {
    test::ModelFixture f;
    std::latch hold(1);
    std::atomic<int> calls{0};
    // The first call blocks on the latch and returns 1 item, 1 byte. The second returns 2 items, 2
    // bytes at once, and the third returns the same as the first.
    f.environment.measureTrash = [&]() -> std::optional<Contents> {
        const int call = ++calls;
        if (call == 1)
            hold.wait();
        return call == 2 ? Contents{2, 2} : Contents{1, 1};
    };
    AppModel& model = f.model();
    QSignalSpy changes(&model, &AppModel::trashContentsChanged);
    model.refreshTrash();
    // The second refresh starts only once the first is blocked inside the hook.
    ASSERT_TRUE(test::runUntil([&] { return calls == 1; }));
    model.refreshTrash();
    // The later refresh lands first, giving 2 items, 2 bytes.
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents() == Contents{2, 2}; }));
    hold.count_down();
    // The earlier refresh, released afterwards, lands last and replaces the value even though it
    // is older. That makes two changes in all.
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents() == Contents{1, 1}; }));
    EXPECT_EQ(changes.count(), 2);

    // The third measurement equals the current value, so it is stored without a signal and the
    // count stays at 2.
    model.refreshTrash();
    ASSERT_TRUE(test::runUntil([&] { return calls == 3; }));
    test::drainEvents();
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
