/*
 * Checks AppModel state outside of scanning. It covers SidebarItem equality and hashing, the
 * model's initial values, and the rule that storing an equal value emits no signal. It also covers
 * start, which reads the stored history, exclusions and welcome marker from the data folder once
 * and writes nothing back. The StartUp cases each describe a combination of files placed in the
 * data folder before start, and the values expected from them.
 */
#include "ModelFixture.h"
#include "app/AppModel.h"
#include "testkit/FakeHome.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Creates the parent folders first. ASSERT_TRUE fails the test and returns early when the file
// cannot be opened.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a comparison fails instead of stopping
// the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SidebarItem, EqualOnCaseAndCarriedGroup) {
    const QList<SidebarItem> items = {
        SidebarItem::home(),
        SidebarItem::systemData(),
        SidebarItem::apps(),
        SidebarItem::largeFiles(),
        SidebarItem::group(RiskGroup::UsuallySafe),
        SidebarItem::group(RiskGroup::Personal),
        SidebarItem::planGroup(PlanGroup::Safe),
        SidebarItem::planGroup(PlanGroup::Keep),
        SidebarItem::picked(),
        SidebarItem::ticked(),
        SidebarItem::history(),
        SidebarItem::settings(),
    };
    // Every item must be equal only to itself, and equal items must hash the same. Across the
    // twelve items that is 144 comparisons.
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (qsizetype j = 0; j < items.size(); ++j) {
            EXPECT_EQ(items[i] == items[j], i == j) << i << " " << j;
            if (i == j) {
                EXPECT_EQ(qHash(items[i]), qHash(items[j]));
            }
        }
    }
    // Two separately built Unknown groups must compare equal.
    EXPECT_EQ(SidebarItem::group(RiskGroup::Unknown), SidebarItem::group(RiskGroup::Unknown));
    // A set the size of the list shows that no two distinct items collapse under hashing and
    // equality.
    QSet<SidebarItem> set(items.begin(), items.end());
    EXPECT_EQ(set.size(), items.size());
    // A risk group and a plan group never meet, even where their positions match.
    EXPECT_NE(SidebarItem::group(RiskGroup::UsuallySafe), SidebarItem::planGroup(PlanGroup::Safe));
}

TEST(AppModelState, StartsWithTheInitialValues) {
    test::ModelFixture fixture;
    AppModel& model = fixture.model();
    EXPECT_FALSE(model.report());
    EXPECT_EQ(model.plan(), AppModel::emptyPlan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
    EXPECT_FALSE(model.scanProgress());
    EXPECT_FALSE(model.cleaning());
    EXPECT_FALSE(model.trashContents());
    EXPECT_TRUE(model.hasFullDiskAccess()); // the environment's probe
    EXPECT_FALSE(model.updates().isAvailable());
    EXPECT_FALSE(model.started());
}

TEST(AppModelState, EqualValuesAreStoredSilently) {
    test::ModelFixture fixture;
    AppModel& model = fixture.model();
    QSignalSpy selection(&model, &AppModel::selectionChanged);
    QSignalSpy search(&model, &AppModel::searchTextChanged);
    QSignalSpy firstResults(&model, &AppModel::firstResultsNewChanged);
    QSignalSpy trashError(&model, &AppModel::trashErrorChanged);

    // Home is already the selection, so setting it again is silent.
    model.setSelection(SidebarItem::home());
    EXPECT_EQ(selection.count(), 0);
    model.setSelection(SidebarItem::group(RiskGroup::YourData));
    model.setSelection(SidebarItem::group(RiskGroup::YourData));
    EXPECT_EQ(selection.count(), 1);
    // Choosing nothing is a value of its own: the first call signals, and the repeat adds nothing,
    // for a total of 2.
    model.setSelection(std::nullopt);
    model.setSelection(std::nullopt);
    EXPECT_EQ(selection.count(), 2);

    model.setSearchText(QStringLiteral("cache"));
    model.setSearchText(QStringLiteral("cache"));
    EXPECT_EQ(search.count(), 1);

    // firstResultsNew already starts false and there is no Trash error yet, so both calls store
    // equal values.
    model.setFirstResultsNew(false);
    model.clearTrashError();
    EXPECT_EQ(firstResults.count(), 0);
    EXPECT_EQ(trashError.count(), 0);
}

// One start-up case. A null byte array means no file is written, and welcomeFolder places a folder
// at the marker's path. records, expectedIgnored and welcomeDone are the values start must
// produce.
struct StartFiles {
    const char* name;
    QByteArray history; // null: no file
    QByteArray ignored; // null: no file
    bool welcomeFolder = false;
    bool welcomeFile = false;
    qsizetype records = 0;
    QSet<QString> expectedIgnored;
    bool welcomeDone = false;
};

// One history record with a single finished entry. A case derived from it swaps the disposal key
// for an unknown one.
const QByteArray kOneRecord = R"([{"date": "2026-03-01T09:30:00Z", "entries": [
  {"bytes": 5, "detail": "~/x", "disposal": {"deleteForGood": {}}, "itemID": "known:/x",
   "name": "X", "outcome": {"done": {}}}], "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF"}])";

class StartUp : public testing::TestWithParam<StartFiles> {};

TEST_P(StartUp, ReadsTheStoredFilesOnceAndWritesNothingBack) {
    const StartFiles& c = GetParam();
    test::ModelFixture fixture;
    // A copy of the fixture's AppFiles, used only for the file paths.
    const AppFiles files = fixture.environment.files;
    if (!c.history.isNull())
        writeFile(files.historyFile(), c.history);
    if (!c.ignored.isNull())
        writeFile(files.ignoredFile(), c.ignored);
    // A folder at the marker's path still counts as the welcome being done
    // (WelcomeMarkerIsAFolder).
    if (c.welcomeFolder)
        QDir().mkpath(files.welcomeFile());
    if (c.welcomeFile)
        writeFile(files.welcomeFile(), {});

    AppModel& model = fixture.model();
    QSignalSpy history(&model, &AppModel::historyChanged);
    model.start();
    EXPECT_TRUE(model.started());
    EXPECT_EQ(model.history().size(), c.records);
    EXPECT_EQ(model.ignored(), c.expectedIgnored);
    EXPECT_EQ(model.welcomeDone(), c.welcomeDone);
    EXPECT_FALSE(model.report());
    EXPECT_EQ(history.count(), 1); // the history always notifies
    // Unreadable files are left as they were.
    if (!c.history.isNull()) {
        EXPECT_EQ(readFile(files.historyFile()), c.history);
    }

    // A second start reads nothing, even after the files changed.
    writeFile(files.historyFile(), "[]");
    QDir(fixture.dataFolder).removeRecursively();
    model.start();
    EXPECT_EQ(model.history().size(), c.records);
    EXPECT_EQ(model.welcomeDone(), c.welcomeDone);
    EXPECT_EQ(history.count(), 1);
}

// Unreadable history gives zero records, and a single bad record empties all of it. Unreadable
// exclusions give an empty set.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    testing::Values(
        StartFiles{"EmptyFolder", QByteArray(), QByteArray(), false, false, 0, {}, false},
        StartFiles{"HistoryAndExclusions",
                   kOneRecord,
                   R"(["/home/alice/a", "/home/alice/b"])",
                   false,
                   true,
                   1,
                   {"/home/alice/a", "/home/alice/b"},
                   true},
        StartFiles{"HistoryNotJson", "{not json", "[]", false, false, 0, {}, false},
        StartFiles{"OneBadRecordEmptiesTheHistory",
                   QByteArray(kOneRecord).replace("deleteForGood", "burn"),
                   QByteArray(),
                   false,
                   false,
                   0,
                   {},
                   false},
        StartFiles{"WelcomeMarkerIsAFolder", QByteArray(), "not json", true, false, 0, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
