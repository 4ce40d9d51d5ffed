/*
 * Tests ticking the actions of a shown plan and cleaning the ticked ones through the model.
 * TickFixture applies the stored scan, shows a three-action plan over the fake home and sets ticks
 * on the tessary state. cleanTicked then runs the real executor, and the helper waits for a new
 * history record with cleaning finished. The tests check which files go, what the ticks, the
 * cleaned set and the stored plan become, and that selection moves to history. They also cover
 * asking running apps to quit, polled through the fake sleeper, along with refused calls and which
 * actions can be ticked at all.
 */
#include "PlanFixture.h"
#include "testkit/standins/FakeRunningApps.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;
using Operation = AIAction::Operation;

namespace {

// A shown plan over the fake home, cleaned by the real executor inside it,
// with made-up running apps.
struct TickFixture : PlanFixture {
    // Fake running apps that the environment hands to the model, so each test decides which apps
    // count as open.
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    QString thumbnails = known("thumbnails.cache");
    // The file the old-video action moves to the Trash, so its existence shows whether that action
    // was cleaned.
    QString video = fake.home() + "/Movies/holiday.mkv";
    QString zoom = known("zoom.recordings");

    // The environment is filled in before model() is first called, so the model is built with the
    // fake home and these apps.
    TickFixture() {
        environment.home = fake.home();
        environment.runningApps = apps;
    }

    // Shows the plan and ticks what it names.
    void show(const Json& actions, const QStringList& ticks) {
        // The scan has to be applied before showPlan, and the plan has to be shown before ticks
        // are set.
        applyScan();
        model().showPlan(build(planJson(actions)), {}, false);
        model().tessary().setTicks(QSet<QString>(ticks.begin(), ticks.end()));
    }

    // Sizes are 1000, 5000 and 2000 bytes, and only old-video takes the apps to quit. zoom is a
    // review operation, which the last test shows can never be ticked.
    Json standard(const Json& videoQuits = Json::array()) const {
        return Json::array({
            planAction("thumbnails", "safe", true, 1000, pathsOperation("delete", {thumbnails})),
            planAction("old-video", "low", false, 5000, pathsOperation("trash", {video}),
                       videoQuits),
            planAction("zoom", "medium", false, 2000, pathsOperation("review", {zoom})),
        });
    }

    // Gives an empty list when no plan is shown.
    QStringList shownIds() {
        QStringList ids;
        if (model().tessary().plan())
            for (const AIAction& action : model().tessary().plan()->actions)
                ids << action.id;
        return ids;
    }

    void cleanAndWait() {
        // The size is counted first, so the wait notices a new record even when history already
        // holds older ones.
        const qsizetype before = model().history().size();
        model().cleanTicked();
        ASSERT_TRUE(
            runUntil([&] { return model().history().size() > before && !model().cleaning(); }));
    }
};

TEST(PlanTicked, CleansTheTickedActionsAndForgetsThem) {
    TickFixture f;
    f.show(f.standard(), {"thumbnails", "old-video"});
    // Ticked bytes are 1000 for thumbnails plus 5000 for old-video, which gives 6000.
    EXPECT_EQ(f.model().tickedBytes(), 6000);
    // If an action is missing, the failure prints why the first dropped action was dropped.
    ASSERT_EQ(f.shownIds(), (QStringList{"thumbnails", "old-video", "zoom"}))
        << f.model().tessary().plan()->dropped.value(0).reason.toStdString();
    f.cleanAndWait();

    EXPECT_FALSE(QFile::exists(f.video));
    // The thumbnails cache may be left as an empty folder or removed completely.
    EXPECT_TRUE(QDir(f.thumbnails).isEmpty() || !QFile::exists(f.thumbnails));
    EXPECT_EQ(f.shownIds(), QStringList{"zoom"});
    EXPECT_TRUE(f.model().tessary().ticks().isEmpty());
    EXPECT_EQ(f.model().tessary().cleaned(), (QSet<QString>{"thumbnails", "old-video"}));
    const auto stored = f.model().tessary().store.loadPlan();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cleaned, (QSet<QString>{"thumbnails", "old-video"}));
    EXPECT_EQ(f.model().selection(), SidebarItem::history());
    // None of the scan plan's items may still point at the cleaned thumbnails path.
    for (const CleanupItem& item : f.model().plan().items)
        EXPECT_NE(item.paths.value(0), f.thumbnails);
}

TEST(PlanTicked, ItemsAreMadeForTheEnvironmentsHomeWithoutAHostHome) {
    // Runs the test twice, once with the host home as an empty string and once with no host home.
    // The cleanup must use the environment's home either way.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty host home" : "no host home");
        TickFixture f;
        ScanReport report = *f.model().files().readLastScan();
        report.host->home = empty ? std::optional<QString>(QString()) : std::nullopt;
        PlanFlowAccess::applyStoredScan(f.model(), report);
        f.model().showPlan(f.build(planJson(f.standard())), {}, false);
        f.model().tessary().setTicks({"old-video"});
        f.cleanAndWait();
        EXPECT_FALSE(QFile::exists(f.video));
        EXPECT_EQ(f.model().tessary().cleaned(), QSet<QString>{"old-video"});
    }
}

TEST(PlanTicked, AppsToQuitAreListedOnceAsThePlanWritesThemInCodePointOrder) {
    TickFixture f;
    f.apps->add(QString("firefox"), std::nullopt);
    // Sorted by code point, U+FF21 comes before U+1D49C. Sorted by UTF-16 units it would come
    // after, because U+1D49C starts with the surrogate 0xD835.
    f.apps->add(QString("\U0001D49Cpp"), std::nullopt);
    f.apps->add(QString("\uFF21pp"), std::nullopt);
    // Firefox is named by both ticked actions and must be listed once, spelled as the plan writes
    // it even though the running app is "firefox". "Not Running" matches no app, so it is left
    // out.
    Json actions = f.standard(Json::array({"Firefox", "\U0001D49Cpp", "Not Running"}));
    actions[0]["requires"]["quit_apps"] = Json::array({"Firefox", "\uFF21pp"});
    f.show(actions, {"thumbnails", "old-video"});
    EXPECT_EQ(f.model().appsToQuitForTicked(),
              (QStringList{"Firefox", QString("\uFF21pp"), QString("\U0001D49Cpp")}));
}

TEST(PlanTicked, AnActionWhoseAppStaysOpenIsNotCleaned) {
    TickFixture f;
    f.apps->add(QString("Viewer"), std::nullopt);
    f.apps->add(QString("Player"), std::nullopt);
    f.show(f.standard(Json::array({"Viewer", "Player"})), {"thumbnails", "old-video"});
    f.cleanAndWait();

    // Only one cleanup has run, so the first record is this one.
    const CleanupRecord& record = f.model().history().first();
    QList<CleanupRecord::Entry> failed;
    for (const CleanupRecord::Entry& entry : record.entries)
        if (entry.outcome.kind == CleanupRecord::Outcome::Kind::Failed)
            failed << entry;
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].itemID, "ai:old-video");
    EXPECT_EQ(failed[0].bytes, 5000);
    // The failure names Viewer only, keeps the full 5000 bytes and leaves the video in place.
    EXPECT_EQ(failed[0].outcome,
              CleanupRecord::Outcome::failed("Viewer was still open, so this wasn't cleaned."));
    EXPECT_TRUE(QFile::exists(f.video));
    // The cleaned thumbnails action is hidden, while old-video stays shown and ticked so it can be
    // tried again.
    EXPECT_EQ(f.shownIds(), (QStringList{"old-video", "zoom"}));
    EXPECT_EQ(f.model().tessary().ticks(), QSet<QString>{"old-video"});
    EXPECT_TRUE(f.apps->requests().size() >= 2);
}

TEST(PlanTicked, WhenEveryAppStaysOpenNothingIsCleanedAndHistoryIsShown) {
    TickFixture f;
    f.apps->add(QString("Viewer"), std::nullopt);
    f.show(f.standard(Json::array({"Viewer"})), {"old-video"});
    // A plan group is selected on purpose, so the test shows that selection moves to history even
    // when nothing was cleaned.
    f.model().setSelection(SidebarItem::planGroup(PlanGroup::Low));
    f.cleanAndWait();
    const CleanupRecord& record = f.model().history().first();
    ASSERT_EQ(record.entries.size(), 1);
    EXPECT_EQ(record.entries[0].outcome.kind, CleanupRecord::Outcome::Kind::Failed);
    EXPECT_TRUE(f.model().tessary().cleaned().isEmpty());
    EXPECT_EQ(f.model().selection(), SidebarItem::history());
    // The wait polled every 0.3 s until the 20 s were up, forcing nothing.
    const auto& sleeps = f.sleeper->durations();
    ASSERT_FALSE(sleeps.empty());
    for (const auto& sleep : sleeps)
        EXPECT_EQ(sleep, std::chrono::nanoseconds(300ms));
    // With 0.3 s per sleep, this means 66 to 68 sleeps, about 20 s of waiting.
    EXPECT_GE(sleeps.size() * 0.3, 19.7);
    EXPECT_LE(sleeps.size() * 0.3, 20.4);
}

TEST(PlanTicked, TheWaitEndsWhenTheAppsAreGoneAndQuittingIsClearedFirst) {
    TickFixture f;
    const RunningApps::App viewer = f.apps->add(QString("Viewer"), std::nullopt);
    f.show(f.standard(Json::array({"Viewer"})), {"old-video"});
    std::vector<QStringList> quittingWhileWaiting;
    // Each sleep records the apps being asked to quit and checks that a second cleanTicked is
    // refused. It then ends Viewer, so the next poll finds it gone.
    f.sleeper->onSleep([&] {
        quittingWhileWaiting.push_back(f.model().tessary().quitting());
        // Refused while the apps are asked to quit.
        f.model().cleanTicked();
        f.apps->end(viewer);
    });
    std::optional<QStringList> quittingWhenCleaning;
    // Captures quitting at the first moment cleaning turns on. It has to be empty by then.
    QObject::connect(&f.model(), &AppModel::cleaningChanged, [&] {
        if (f.model().cleaning() && !quittingWhenCleaning)
            quittingWhenCleaning = f.model().tessary().quitting();
    });
    f.model().cleanTicked();
    ASSERT_TRUE(runUntil([&] { return !f.model().history().isEmpty() && !f.model().cleaning(); }));
    // Lets queued events run before counting, so a late second cleanup would show up as a second
    // record.
    drainEvents();
    EXPECT_EQ(f.model().history().size(), 1);
    EXPECT_EQ(quittingWhenCleaning, QStringList());
    EXPECT_EQ(quittingWhileWaiting, std::vector<QStringList>{QStringList{"Viewer"}});
    // One poll of 300 ms was enough, because Viewer ended during the first sleep.
    EXPECT_EQ(f.sleeper->durations(), std::vector<Sleeper::Duration>{300ms});
    EXPECT_FALSE(QFile::exists(f.video));
}

TEST(PlanTicked, RefusedDuringACleanupAndWithNothingTicked) {
    TickFixture f;
    f.show(f.standard(), {});
    // Nothing is ticked, so no cleanup and no request to quit may start.
    f.model().cleanTicked();
    drainEvents();
    EXPECT_TRUE(f.model().history().isEmpty());
    EXPECT_TRUE(f.model().tessary().quitting().isEmpty());

    f.model().tessary().setTicks({"old-video"});
    f.model().cleanTicked();
    ASSERT_TRUE(f.model().cleaning());
    // The ticks change while the first cleanup runs. The second call is refused, so thumbnails
    // must remain and history must hold one record.
    f.model().tessary().setTicks({"thumbnails"});
    f.model().cleanTicked();
    ASSERT_TRUE(runUntil([&] { return !f.model().history().isEmpty() && !f.model().cleaning(); }));
    drainEvents();
    EXPECT_EQ(f.model().history().size(), 1);
    EXPECT_TRUE(QFile::exists(f.thumbnails));
}

// Of the five rows, only a Trash operation on a path inside the home can be ticked. setTicked on
// the others leaves the ticks empty.
TEST(PlanTicked, OnlyActionsWithAnItemOfTheirOwnCanBeTicked) {
    TickFixture f;
    f.applyScan();
    struct Row {
        const char* name;
        AIAction action;
        bool tickable;
    };
    AIAction base;
    base.id = "an-action";
    base.title = "An action";
    base.group = PlanGroup::Safe;
    const auto with = [&](Operation operation) {
        AIAction action = base;
        action.operation = std::move(operation);
        return action;
    };
    const Row rows[] = {
        {"trash in the home", with(Operation::Trash{{f.video}}), true},
        {"open", with(Operation::Open{"/usr/share/doc", {"Look."}}), false},
        {"review", with(Operation::Review{{f.zoom}, "Old."}), false},
        {"emptying the Trash", with(Operation::Command{"finder.empty_trash", {}}), false},
        {"outside the home: by hand", with(Operation::Delete{{"/var/log/old"}, false}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(f.model().canTick(row.action), row.tickable);
        // Ticks are cleared before each row, so a previous row cannot leave "an-action" ticked.
        f.model().tessary().setTicks({});
        f.model().setTicked(row.action, true);
        EXPECT_EQ(f.model().tessary().ticks().contains("an-action"), row.tickable);
    }
}

} // namespace
