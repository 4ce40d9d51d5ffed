// The ticked review over a plan built against the real scanner's report of
// the fixture's fake home.
#include "FixtureModel.h"
#include "Gallery.h"
#include "ScannedPlan.h"
#include "app/AppModel.h"
#include "cleanup/CleanupExecutor.h"
#include "screens/plan/TickedView.h"
#include "testkit/standins/FakeRunningApps.h"

#include <QTest>
#include <QThread>
#include <atomic>

namespace qm::test {

namespace {

// A scanned fake home with a running "Viewer" and every move to the Trash
// held until the scene goes, when the held cleanup is let finish first.
struct TickedScene {
    // The shared apps list goes into the environment, so later add calls change what the model
    // sees as running.
    TickedScene() {
        fixture.environment().runningApps = apps;
        const QString home = fixture.home().home();
        const Platform& platform = fixture.platform();
        // The callback copies both flag pointers and so keeps its own references to them; platform
        // is taken by reference from the fixture.
        fixture.environment().executor.moveToTrash = [open = open, held = held, home,
                                                      &platform](const QString& path) {
            // Held is set first, so a row can tell that the cleanup reached the move. The callback
            // then yields until open is set.
            held->store(true);
            while (!open->load())
                QThread::yieldCurrentThread();
            // Once released, a fresh executor performs the real move to the Trash.
            CleanupExecutor(home, platform, std::make_shared<Clock>()).trashItem(path);
        };
    }
    ~TickedScene() {
        // Releases any held move, then waits up to 60 seconds for cleaning to end before the
        // members go.
        open->store(true);
        if (!QTest::qWaitFor([&] { return !fixture.model().cleaning(); }, 60000))
            qWarning("the held cleanup never ended");
    }

    // Shows the plan with `ticks` ticked.
    AppModel& show(const QStringList& ticks) {
        AppModel& model = fixture.started();
        // The thumbnails path comes from the scanned fake home; the video path is built under that
        // home.
        const QString thumbnails = plan.known(QStringLiteral("thumbnails.cache"));
        const QString video = fixture.home().home() + QStringLiteral("/Movies/holiday.mkv");
        // Only old-video names an app to quit, "Viewer".
        Json actions = Json::array({
            ScannedPlan::action("thumbnails", "safe", true, 24'576,
                                ScannedPlan::paths("delete", {thumbnails})),
            ScannedPlan::action("npm-cache", "medium", false, 307'200,
                                ScannedPlan::command("npm.cache_clean")),
            ScannedPlan::action("old-video", "low", false, 150'000'000,
                                ScannedPlan::paths("trash", {video}), {}, {"Viewer"}),
            ScannedPlan::action("docker-prune", "low", false, 0,
                                ScannedPlan::command("docker.system_prune")),
        });
        // Titles and side effects are written into the JSON after it is built, before the plan is
        // shown.
        actions[0]["title"] = "Thumbnail cache";
        actions[0]["side_effects"] = "Folders show plain icons until thumbnails are made again.";
        actions[1]["title"] = "npm cache";
        actions[1]["side_effects"] = "The next install downloads its packages again.";
        actions[2]["title"] = "holiday.mkv";
        actions[2]["side_effects"] = "You can put it back until you empty the Trash.";
        actions[3]["title"] = "Docker build cache";
        actions[3]["side_effects"] = "The next build takes longer.";
        plan.show(actions);
        // Ticks become a set, so a repeated id counts once.
        model.tessary().setTicks(QSet<QString>(ticks.begin(), ticks.end()));
        return model;
    }

    // Declared before plan, so the fixture is built before plan{fixture} takes it. The apps, open
    // and held members are ready before the constructor body uses them.
    FixtureModel fixture;
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    ScannedPlan plan{fixture};
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
};

TickedScene& scene(GalleryContext& context, bool viewerRunning) {
    // The context owns the scene, so its destructor runs only when the context lets it go.
    auto* scene = context.keep(std::make_unique<TickedScene>());
    if (viewerRunning)
        scene->apps->add(QStringLiteral("Viewer"), std::nullopt);
    return *scene;
}

// The ids of all four actions in show().
const QStringList kAll{"thumbnails", "npm-cache", "old-video", "docker-prune"};

} // namespace

QList<GalleryRow> tickedRows() {
    return {
        {QStringLiteral("ticked-quit-and-confirm"),
         QStringLiteral("Four ticked actions, one app to quit and a medium tool cleanup: the "
                        "box, Quit 1 app and clean held until it is ticked, Cancel."),
         QSize(1280, 820),
         [](GalleryContext& c) { return new TickedView(scene(c, true).show(kAll)); }},
        {QStringLiteral("ticked-waiting"),
         QStringLiteral("Viewer is asked to quit: the spinner and Waiting for Viewer to quit."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             AppModel& model = scene(c, true).show(kAll);
             // Viewer is marked as quitting before the view is built.
             model.tessary().setQuitting({QStringLiteral("Viewer")});
             return new TickedView(model);
         }},
        {QStringLiteral("ticked-cleaning"),
         QStringLiteral("The cleanup of two ticked actions, held at the move to the Trash: "
                        "the bar and Cleaning 1 of 2."),
         QSize(1280, 820),
         [](GalleryContext& c) {
             TickedScene& s = scene(c, false);
             AppModel& model = s.show({"thumbnails", "old-video"});
             // Starts cleaning the two ticked actions; only old-video goes to the Trash, where the
             // callback holds it.
             model.cleanTicked();
             if (!QTest::qWaitFor([&] { return s.held->load(); }, 60000))
                 qWarning("the cleanup never reached the move to the Trash");
             // qWait also processes events for 50 ms before the view is built.
             QTest::qWait(50);
             return new TickedView(model);
         }},
        {QStringLiteral("ticked-empty"),
         QStringLiteral("A plan with nothing ticked: Nothing ticked."), QSize(1280, 820),
         [](GalleryContext& c) { return new TickedView(scene(c, false).show({})); }},
    };
}

} // namespace qm::test
