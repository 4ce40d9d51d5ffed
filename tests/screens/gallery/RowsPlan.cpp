// The plan group panes and the plan and keep inspectors, over a plan built
// against the scanner's report of the fake home.
#include "Gallery.h"
#include "ScannedPlan.h"
#include "app/AppModel.h"
#include "screens/panes/ListPane.h"
#include "screens/plan/KeepInspector.h"
#include "screens/plan/PlanInspector.h"
#include "screens/plan/PlanListView.h"

#include <QPushButton>

namespace qm::test {

namespace {

// Panes take a full window; inspectors take a 360-wide column of the same height.
const QSize kPane(1280, 820);
const QSize kInspector(360, 820);

// A plan with something in every group but the high one, which `withHigh` adds.
ScannedPlan& planned(GalleryContext& context, bool withHigh = true) {
    // The context keeps the ScannedPlan, so the model that the returned views hold stays alive
    // after the row's factory returns.
    auto* f = context.keep(std::make_unique<ScannedPlan>());
    using P = ScannedPlan;
    // Inspector rows pick actions by these ids: open-app, zoom, empty-trash and npm-cache. The
    // open-app action has no size (nullopt), and zoom is the only review action.
    Json actions = Json::array({
        P::action("thumbnails", "safe", true, 48'000'000,
                  P::paths("delete", {f->known("thumbnails.cache")}), "Thumbnail cache"),
        P::action("npm-cache", "safe", true, 310'000'000, P::command("npm.cache_clean"),
                  "npm download cache"),
        P::action("crash-reports", "safe", false, 2'400'000,
                  P::paths("delete", {f->known("system.diag_reports")}), "Old crash reports"),
        P::action("empty-trash", "safe", false, 120'000'000, P::command("finder.empty_trash"),
                  "Empty the Trash"),
        P::action("pnpm-store", "low", true, 900'000'000, P::command("pnpm.store_prune"),
                  "Unused pnpm packages"),
        P::action("zoom", "medium", false, 1'200'000'000,
                  P::paths("review", {f->known("zoom.recordings")}), "Zoom recordings"),
        P::action("open-app", "medium", false, std::nullopt,
                  P::open("https://example.org/help",
                          {"Open the app's settings.", "Choose Storage, then Clear cache."}),
                  "Clear the app's own cache"),
    });
    // Leaving this out empties the High group, which the plan-nothing-left row relies on.
    if (withHigh)
        actions.push_back(P::action("old-video", "high", false, 150'000'000,
                                    P::paths("trash", {f->home() + "/Movies/holiday.mkv"}),
                                    "A holiday video"));
    // The second keep item has no path, only a size and an alternative.
    f->show(actions, Json::array({
                         P::keep("SSH keys", "They let you log in elsewhere.", f->home() + "/.ssh"),
                         P::keep("System files", "Linux needs them to start.", std::nullopt,
                                 9'800'000'000, "Remove apps you no longer use instead."),
                     }));
    return *f;
}

// The inspector of one hand-made action, shown as the only one of a plan:
// for actions the fake home's scan can't give a stable picture of.
QWidget* handMadeInspector(GalleryContext& context, const AIAction& action) {
    // A plain FixtureModel is used, so nothing here depends on what the fake home's scan finds.
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    AppModel& model = fixture->started();
    AIPlan plan;
    plan.actions << action;
    // The plan holds only this action, so setActionID below finds it by its id.
    model.showPlan(plan, {}, false);
    auto* view = new PlanInspector(model);
    view->setActionID(action.id);
    return view;
}

QWidget* pane(GalleryContext& context, PlanGroup group, const QString& search = {},
              bool withHigh = true) {
    // Each call builds its own plan and model, so no two rows share state.
    ScannedPlan& f = planned(context, withHigh);
    // An empty search leaves every row. A search that matches no title gives the plan-no-matches
    // picture.
    f.model().setSearchText(search);
    // The last argument builds the button an empty group shows, under the parent the view passes
    // in.
    return new PlanListView(f.model(), group, nullptr, [](QWidget* parent) {
        return new QPushButton(QStringLiteral("Scan again"), parent);
    });
}

// Always uses the plan with the high action included.
QWidget* inspector(GalleryContext& context, const QString& id) {
    auto* view = new PlanInspector(planned(context).model());
    view->setActionID(id);
    return view;
}

} // namespace

QList<GalleryRow> planRows() {
    return {
        {QStringLiteral("plan-safe"),
         QStringLiteral("The safe plan group: ticked, tool and dimmed boxes; first row selected."),
         kPane, [](GalleryContext& c) { return pane(c, PlanGroup::Safe); }},
        {QStringLiteral("plan-high"),
         QStringLiteral("The personal group: nothing ticked for you, None ticked."), kPane,
         [](GalleryContext& c) { return pane(c, PlanGroup::High); }},
        {QStringLiteral("plan-keep"),
         QStringLiteral("The keep group: items to leave alone, no boxes, the keep inspector."),
         kPane, [](GalleryContext& c) { return pane(c, PlanGroup::Keep); }},
        {QStringLiteral("plan-no-matches"), QStringLiteral("A search that leaves no row."), kPane,
         [](GalleryContext& c) {
             return pane(c, PlanGroup::Safe, QStringLiteral("nothing like this"));
         }},
        {QStringLiteral("plan-nothing-left"),
         QStringLiteral("A group the plan holds nothing in: Nothing here and the scan button."),
         kPane, [](GalleryContext& c) { return pane(c, PlanGroup::High, {}, false); }},
        {QStringLiteral("plan-inspector-open"),
         QStringLiteral("An action done in its app: the sentence, numbered steps, Open it."),
         kInspector, [](GalleryContext& c) { return inspector(c, QStringLiteral("open-app")); }},
        {QStringLiteral("plan-inspector-review"),
         QStringLiteral("A review action: the eye label and the hint, no box."), kInspector,
         [](GalleryContext& c) { return inspector(c, QStringLiteral("zoom")); }},
        {QStringLiteral("plan-inspector-empty-trash"),
         QStringLiteral("Emptying the Trash: never part of a cleanup, its own button."), kInspector,
         [](GalleryContext& c) { return inspector(c, QStringLiteral("empty-trash")); }},
        {QStringLiteral("plan-inspector-tool"),
         QStringLiteral("A tool command: ticked, and How it's cleaned names the command."),
         kInspector, [](GalleryContext& c) { return inspector(c, QStringLiteral("npm-cache")); }},
        {QStringLiteral("plan-inspector-manual"),
         QStringLiteral("A deletion outside the home folder: its reason, no box."), kInspector,
         [](GalleryContext& c) {
             // A folder outside the home as the plan names it: the scanned
             // fake system lies in a folder that changes with every run.
             AIAction action;
             // The id matches the scanned plan's crash-reports action, but the fixed path below
             // keeps the picture the same on every run.
             action.id = QStringLiteral("crash-reports");
             action.title = QStringLiteral("Old crash reports");
             action.explanation = QStringLiteral("What it is.");
             action.riskExplanation = QStringLiteral("What you'd lose.");
             action.sideEffects = QStringLiteral("What changes.");
             action.evidence = QStringLiteral("What the scan saw.");
             action.group = PlanGroup::Safe;
             action.bytes = 2'400'000;
             // The single path lies outside any home folder, which is what this row shows.
             action.operation =
                 AIAction::Operation::Delete{{QStringLiteral("/opt/crash-reporter/reports")}};
             return handMadeInspector(c, action);
         }},
        {QStringLiteral("plan-inspector-admin"),
         QStringLiteral("The snapshot command: the administrator note and its own sentence."),
         kInspector,
         [](GalleryContext& c) {
             // Snapshots are not something the Linux scan reports, so this
             // action is shown as the plan would hold it.
             AIAction action;
             action.id = QStringLiteral("snapshots");
             action.title = QStringLiteral("Local snapshots");
             action.explanation = QStringLiteral("Copies of your disk kept for backups.");
             action.riskExplanation = QStringLiteral("Older restore points.");
             action.evidence = QStringLiteral("Two snapshots from last week.");
             action.group = PlanGroup::Low;
             // 4,200,000,000 bytes in the Low group.
             action.bytes = 4'200'000'000;
             // The command carries one argument, a snapshot name.
             action.operation =
                 AIAction::Operation::Command{QStringLiteral("tmutil.delete_local_snapshots"),
                                              {QStringLiteral("2025-02-24-101500")}};
             return handMadeInspector(c, action);
         }},
        {QStringLiteral("plan-inspector-keep"),
         QStringLiteral("A kept item: its path as ~, the reason, no alternative, Show in File "
                        "Manager."),
         kInspector,
         [](GalleryContext& c) {
             // Built over a full planned plan; "keep-0" is the id this row selects among its keep
             // items.
             auto* view = new KeepInspector(planned(c).model());
             view->setItemID(QStringLiteral("keep-0"));
             return view;
         }},
    };
}

} // namespace qm::test
