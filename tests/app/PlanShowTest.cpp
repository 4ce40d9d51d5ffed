/*
 * Tests how a built plan is shown, rechecked after a new scan, restored from the stored plan file,
 * and cleared. ShowFixture builds a four-action plan from the fake home's scan through
 * PlanBuilder. showPlan takes the plan, the ids already cleaned and whether to keep the current
 * ticks, then stores the plan with its cleaned set. Rechecks and restores run in the background,
 * so their tests wait with runUntil or drainEvents before reading the tessary state.
 */
#include "PlanFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A plan valid against the fake home's scan: a preselected deletion, a
// preselected deletion outside the home (left to the user), a trash action
// not preselected, and a review.
struct ShowFixture : PlanFixture {
    // Paths come from the scan's known items by catalog id, so the plan names paths the scan
    // really found. video is a path in the fake home's Movies folder.
    QString thumbnails = known("thumbnails.cache");
    QString crashes = known("system.diag_reports");
    QString video = fake.home() + "/Movies/holiday.mkv";
    QString zoom = known("zoom.recordings");

    Json plan() const {
        return planJson(Json::array({
            planAction("thumbnails", "safe", true, 1000, pathsOperation("delete", {thumbnails})),
            planAction("crash-reports", "safe", true, 1000, pathsOperation("delete", {crashes})),
            planAction("old-video", "low", false, 5000, pathsOperation("trash", {video})),
            planAction("zoom", "medium", false, 2000, pathsOperation("review", {zoom})),
        }));
    }

    // The ids of the shown actions in plan order, or an empty list when no plan is shown.
    QStringList shownIds() {
        QStringList ids;
        if (model().tessary().plan())
            for (const AIAction& action : model().tessary().plan()->actions)
                ids << action.id;
        return ids;
    }
};

TEST(PlanShow, TicksOnlyTickablePreselectedActionsAndStoresThePlan) {
    ShowFixture f;
    f.applyScan();
    const AIPlan built = f.build(f.plan());
    ASSERT_EQ(built.actions.size(), 4);
    f.model().showPlan(built, {}, false);

    EXPECT_EQ(f.shownIds(), (QStringList{"thumbnails", "crash-reports", "old-video", "zoom"}));
    // The crash reports lie outside the home: manual, so never ticked.
    EXPECT_EQ(f.model().tessary().ticks(), QSet<QString>{"thumbnails"});
    // showPlan also stores the plan's source JSON, with an empty cleaned set, in the data folder's
    // last plan file.
    const std::optional<TessaryStore::StoredPlan> stored = f.model().tessary().store.loadPlan();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plan, built.source);
    EXPECT_TRUE(stored->cleaned.isEmpty());
}

TEST(PlanShow, CleanedActionsAreNeitherShownNorTicked) {
    ShowFixture f;
    f.applyScan();
    // thumbnails, passed as already cleaned, drops out of the list and the ticks but stays in the
    // cleaned set, both shown and stored.
    f.model().showPlan(f.build(f.plan()), {"thumbnails"}, false);
    EXPECT_EQ(f.shownIds(), (QStringList{"crash-reports", "old-video", "zoom"}));
    EXPECT_TRUE(f.model().tessary().ticks().isEmpty());
    EXPECT_EQ(f.model().tessary().cleaned(), QSet<QString>{"thumbnails"});
    EXPECT_EQ(f.model().tessary().store.loadPlan()->cleaned, QSet<QString>{"thumbnails"});
}

TEST(PlanShow, KeepTicksKeepsOnlyTicksStillTickable) {
    ShowFixture f;
    f.applyScan();
    // Of the ticks carried over, only old-video survives. zoom is a review, crash-reports lies
    // outside the home, and gone-action is not in the plan.
    f.model().tessary().setTicks({"old-video", "zoom", "crash-reports", "gone-action"});
    f.model().showPlan(f.build(f.plan()), {}, true);
    EXPECT_EQ(f.model().tessary().ticks(), QSet<QString>{"old-video"});
}

TEST(PlanShow, ThePlansHomeIsTheReportsHostHomeElseTheEnvironments) {
    struct Row {
        const char* name;
        std::optional<QString> hostHome; // nothing: no host home at all
    };
    // A host with no home and a host with an empty home both make planHome fall back to the
    // environment's home, which is not the fake home the plan's paths lie in.
    const Row rows[] = {{"no host home", std::nullopt}, {"empty host home", QString()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowFixture f;
        ScanReport report = *f.model().files().readLastScan();
        ASSERT_TRUE(report.host && report.host->home);
        EXPECT_EQ(*report.host->home, f.fake.home());
        report.host->home = row.hostHome;
        PlanFlowAccess::applyStoredScan(f.model(), report);
        EXPECT_EQ(f.model().planHome(), f.home);
        // Made for the environment's home, the thumbnails lie outside it.
        AIAction action = f.build(f.plan()).actions.first();
        EXPECT_FALSE(f.model().canTick(action));
    }
    // With the host home taken from the report, planHome is the fake home itself.
    ShowFixture f;
    f.applyScan();
    EXPECT_EQ(f.model().planHome(), f.fake.home());
}

TEST(PlanShow, ClearPlanSendsOnlyPlanSelectionsHome) {
    struct Row {
        const char* name;
        std::optional<SidebarItem> before;
        std::optional<SidebarItem> after;
    };
    // Clearing sends a selection that points into the plan, such as a plan group or the ticked
    // list, back home. Other selections, and no selection, stay as they were.
    const Row rows[] = {
        {"plan group", SidebarItem::planGroup(PlanGroup::Medium), SidebarItem::home()},
        {"ticked", SidebarItem::ticked(), SidebarItem::home()},
        {"history", SidebarItem::history(), SidebarItem::history()},
        {"risk group", SidebarItem::group(RiskGroup::UsuallySafe),
         SidebarItem::group(RiskGroup::UsuallySafe)},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowFixture f;
        f.applyScan();
        f.model().showPlan(f.build(f.plan()), {"zoom"}, false);
        ASSERT_TRUE(QFile::exists(f.lastPlanFile()));
        f.model().setSelection(row.before);
        f.model().clearPlan();
        EXPECT_EQ(f.model().selection(), row.after);
        EXPECT_FALSE(f.model().tessary().plan());
        EXPECT_TRUE(f.model().tessary().ticks().isEmpty());
        EXPECT_TRUE(f.model().tessary().cleaned().isEmpty());
        // Clearing also forgets the ticks and the cleaned set and deletes the stored plan file.
        EXPECT_FALSE(QFile::exists(f.lastPlanFile()));
    }
}

TEST(PlanRecheck, ANewScanKeepsTheCleanedSetAndTheTicksStillPossible) {
    ShowFixture f;
    f.applyScan();
    f.model().showPlan(f.build(f.plan()), {"zoom"}, false);
    // The ticks are now thumbnails, which is preselected, and old-video, ticked by hand. The
    // recheck after the new scan keeps both, and zoom, which is cleaned, stays hidden.
    f.model().tessary().insertTick("old-video");
    f.applyScan();
    ASSERT_TRUE(runUntil([&] {
        return f.model().tessary().ticks().contains("old-video") &&
               f.model().tessary().ticks().size() == 2;
    }));
    EXPECT_EQ(f.shownIds(), (QStringList{"thumbnails", "crash-reports", "old-video"}));
    EXPECT_EQ(f.model().tessary().cleaned(), QSet<QString>{"zoom"});
}

TEST(PlanRecheck, ANewScanWithoutAnyOfThePlansPathsClearsIt) {
    ShowFixture f;
    f.applyScan();
    const Json onlyVideo = planJson(Json::array(
        {planAction("old-video", "low", true, 5000, pathsOperation("trash", {f.video}))}));
    f.model().showPlan(f.build(onlyVideo), {}, false);
    f.model().setSelection(SidebarItem::planGroup(PlanGroup::Low));
    ASSERT_TRUE(QFile::exists(f.lastPlanFile()));

    // The plan's only path is gone from the home and the home is really rescanned. The recheck
    // finds none of the plan's paths, clears the plan, deletes the stored file and sends the
    // plan-group selection home, with no error shown.
    ASSERT_TRUE(QFile::remove(f.video));
    f.rescan();
    f.applyScan();
    ASSERT_TRUE(runUntil([&] { return !f.model().tessary().plan(); }));
    EXPECT_FALSE(QFile::exists(f.lastPlanFile()));
    EXPECT_EQ(f.model().selection(), SidebarItem::home());
    EXPECT_FALSE(f.model().tessary().planError());
}

TEST(PlanRecheck, AScanFileMissingOrNotJsonClearsThePlanSilently) {
    struct Row {
        const char* name;
        std::optional<QByteArray> scanBytes; // nothing: the file is gone
    };
    const Row rows[] = {{"missing", std::nullopt}, {"not JSON", QByteArray("{\"known\": [")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowFixture f;
        f.applyScan();
        f.model().showPlan(f.build(f.plan()), {}, false);
        QFile::remove(f.scanFile());
        if (row.scanBytes) {
            QFile file(f.scanFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*row.scanBytes);
        }
        // The scan file is removed or broken while the plan is shown. Rechecking then clears the
        // plan quietly, with no error and no writing sheet.
        f.model().recheckPlan();
        ASSERT_TRUE(runUntil([&] { return !f.model().tessary().plan(); }));
        EXPECT_FALSE(QFile::exists(f.lastPlanFile()));
        EXPECT_FALSE(f.model().tessary().planError());
        EXPECT_FALSE(f.model().tessary().showingWriting());
    }
}

TEST(PlanRestore, ShowsTheStoredPlanWithItsCleanedSetAndPreselectedTicks) {
    ShowFixture f;
    f.applyScan();
    const AIPlan built = f.build(f.plan());
    // Stored with old-video cleaned, so restoring hides that action and ticks only thumbnails, the
    // preselected tickable one.
    f.model().tessary().store.savePlan(built.source, {"old-video"});
    f.model().restoreSavedPlan();
    ASSERT_TRUE(runUntil([&] { return f.model().tessary().plan().has_value(); }));
    EXPECT_EQ(f.shownIds(), (QStringList{"thumbnails", "crash-reports", "zoom"}));
    EXPECT_EQ(f.model().tessary().ticks(), QSet<QString>{"thumbnails"});
    EXPECT_EQ(f.model().tessary().cleaned(), QSet<QString>{"old-video"});
}

TEST(PlanRestore, WithoutAStoredScanTheFileIsLeftAndNothingShown) {
    ShowFixture f;
    f.model().tessary().store.savePlan(f.build(f.plan()).source, {"zoom"});
    QFile file(f.lastPlanFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // No scan was applied, so the restore shows nothing and must leave the stored file's bytes as
    // they were.
    f.model().restoreSavedPlan();
    drainEvents();
    EXPECT_FALSE(f.model().tessary().plan());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(PlanRestore, AnUnreadableStoredPlanIsIgnored) {
    ShowFixture f;
    f.applyScan();
    QFile file(f.lastPlanFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a stored plan");
    file.close();
    f.model().restoreSavedPlan();
    drainEvents();
    EXPECT_FALSE(f.model().tessary().plan());
    // The unreadable file is ignored but not deleted.
    EXPECT_TRUE(QFile::exists(f.lastPlanFile()));
}

TEST(PlanRestore, APlanShownWhileTheRestoreBuildsIsNotReplaced) {
    ShowFixture f;
    f.applyScan();
    f.model().tessary().store.savePlan(f.build(f.plan()).source, {});
    f.model().restoreSavedPlan();
    const Json arrived = planJson(Json::array(
        {planAction("old-video", "low", true, 5000, pathsOperation("trash", {f.video}))}));
    // A plan shown while the restore's build is still running wins, and the restore's result
    // arriving later does not replace it.
    f.model().showPlan(f.build(arrived), {}, false);
    PlanFlowAccess::finishBackgroundWork(f.model());
    EXPECT_EQ(f.shownIds(), QStringList{"old-video"});
}

} // namespace
