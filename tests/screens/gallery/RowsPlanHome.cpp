// The ways into a personal plan and Home once one exists, over the typical report.
#include "FixtureModel.h"
#include "Fixtures.h"
#include "Gallery.h"
#include "app/AppModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/home/HomeView.h"
#include "screens/home/PlanStartHere.h"
#include "screens/home/WritePlanCard.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/ListPane.h"
#include "screens/window/MainWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qm::test {

namespace {

// One day in seconds. The card rows pass 1 day for a fresh scan and 4 days for a stale one.
constexpr qint64 kDay = 86'400;

// A started model over the typical report, its clock `secondsAfterScan` past
// the scan's date when that is above 0; without a plan server when
// `withServer` is false, as a default build is.
AppModel& typical(GalleryContext& context, qint64 secondsAfterScan = 0, bool withServer = true) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    // Reset before started(), so the model starts without a plan server.
    if (!withServer)
        fixture->environment().planServer.reset();
    fixture->markWelcomeDone();
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture->started();
    // The clock moves only when a report loaded and carries a scan date; otherwise it stays at the
    // fixture's now. For example, 86,400 puts now exactly one day after the scan.
    if (secondsAfterScan > 0 && model.report() && model.report()->scanDate())
        fixture->clock().setNow(model.report()->scanDate()->addSecs(secondsAfterScan));
    return model;
}

AIAction action(const QString& id, PlanGroup group, std::int64_t bytes, const QString& title,
                const QString& path, bool preselected) {
    AIAction a;
    a.id = id;
    a.title = title;
    a.group = group;
    a.bytes = bytes;
    a.preselected = preselected;
    // A Delete of the single given path; the second field is false for every action this file
    // builds.
    a.operation = AIAction::Operation::Delete{{path}, false};
    return a;
}

// A plan over the typical report's home: every group, a warning, two
// suggestions its checks left out.
AIPlan typicalPlan(const AppModel& model) {
    const QString home = model.planHome();
    AIPlan plan;
    plan.headline = QStringLiteral("About 3 GB can go without touching your own files.");
    // Dated two hours (7,200 seconds) before the model's now.
    plan.generatedAt = model.now().addSecs(-2 * 3600);
    plan.actions = {
        action("thumbnails", PlanGroup::Safe, 1'200'000'000, "Thumbnail cache",
               home + "/.cache/thumbnails", true),
        action("pip-cache", PlanGroup::Safe, 640'000'000, "Python package cache",
               home + "/.cache/pip", true),
        action("npm-cache", PlanGroup::Safe, 410'000'000, "npm cache", home + "/.npm/_cacache",
               false),
        action("old-sdk", PlanGroup::Low, 2'100'000'000, "Old Android system images",
               home + "/Android/Sdk/system-images", false),
        action("exports", PlanGroup::Medium, 900'000'000, "Old video exports",
               home + "/Videos/exports", false),
    };
    // One keep item with a size, a reason and an alternative.
    plan.keep = {{"keep-0", "Photos library", home + "/Pictures", 4'800'000'000,
                  "Your own pictures.", QStringLiteral("Move it to an external disk.")}};
    plan.warnings = {{"other", "Docker's disk image is large. Clean it in Docker itself."}};
    // Two left-out suggestions; the second has an empty title.
    plan.dropped = {{"system-logs", "System logs", "The path is outside your home folder."},
                    {"action 7", "", "The size does not match the scan."}};
    return plan;
}

// The window over a plan whose every group holds the widest size its badge
// can show, every action ticked: the sidebar's longest labels beside its
// widest badges.
QWidget* widestBadgesWindow(GalleryContext& context) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    fixture->markWelcomeDone();
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture->started();
    const QString home = model.planHome();
    // 999,990,000,000 bytes, which the row description calls 999.99 GB. Every action and the keep
    // item use it, so each badge has the same width.
    constexpr std::int64_t kWidest = 999'990'000'000;
    AIPlan plan;
    plan.headline = QStringLiteral("About 4 TB can go.");
    plan.generatedAt = model.now();
    plan.actions = {
        action("safe", PlanGroup::Safe, kWidest, "Thumbnail cache", home + "/.cache/thumbnails",
               true),
        action("low", PlanGroup::Low, kWidest, "Old Android system images",
               home + "/Android/Sdk/system-images", true),
        action("medium", PlanGroup::Medium, kWidest, "Old video exports", home + "/Videos/exports",
               true),
        action("high", PlanGroup::High, kWidest, "Old photos", home + "/Pictures/old", true),
    };
    plan.keep = {{"keep-0", "Photos library", home + "/Pictures", kWidest, "Your own pictures.",
                  QStringLiteral("Move it to an external disk.")}};
    model.showPlan(plan, {}, false);
    // These ids match all four actions above, so every group counts as ticked.
    model.tessary().setTicks({"safe", "low", "medium", "high"});
    // The same builder serves two rows, 1280×820 and 1280×420, so only the height differs between
    // them.
    return new MainWindow(model, fixture->desktop());
}

// A card at the top of an otherwise empty pane.
QWidget* topOfPane(QWidget* widget) {
    auto* page = new QWidget;
    // Filled so the page paints its own background behind the card.
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(widget);
    // The stretch takes the spare height, keeping the card at its natural size at the top.
    column->addStretch(1);
    return page;
}

GalleryRow cardRow(const QString& name, const QString& description, qint64 secondsAfterScan,
                   const QString& error = {}, bool withServer = true) {
    return {QStringLiteral("write-plan-card-") + name, description, QSize(1280, 820),
            [secondsAfterScan, error, withServer](GalleryContext& context) {
                AppModel& model = typical(context, secondsAfterScan, withServer);
                // An empty error string means no plan error is set.
                if (!error.isEmpty())
                    model.tessary().setPlanError(error);
                return topOfPane(new WritePlanCard(model));
            }};
}

// The typical report with one more known item, one to leave alone.
void addProtectedItem(AppModel& model) {
    // Reads the fixture again and appends one item to its known list before applying it to the
    // model.
    ScanReport report = ScanReport::decode(readFixture(QStringLiteral("report-typical.json")));
    ScanReport::KnownItem kept;
    kept.catalogId = QStringLiteral("photos.library");
    kept.app = QStringLiteral("Photos");
    kept.risk = QStringLiteral("keep");
    kept.path = QStringLiteral("/home/ana/Pictures/Library");
    kept.bytes = 4'800'000'000;
    report.known->push_back(kept);
    model.applyReport(std::move(report));
}

// A cleanup list with its first row selected: the inspector and its preview.
GalleryRow previewRow(const QString& name, const QString& description, ListContent content,
                      bool withServer = true) {
    return {QStringLiteral("preview-") + name, description, QSize(1280, 820),
            [content, withServer](GalleryContext& context) {
                AppModel& model = typical(context, 0, withServer);
                // Only the Protected preview adds the kept item.
                if (content.group == RiskGroup::Protected)
                    addProtectedItem(model);
                auto* view = new CleanupListView(model, content, nullptr, [](QWidget* parent) {
                    return new QPushButton(QStringLiteral("Scan again"), parent);
                });
                // With a group, the items of that group are used; with none, the plan's large
                // files are used.
                const QList<CleanupItem> items =
                    content.group ? model.plan().itemsIn(*content.group) : model.plan().largeFiles;
                // An empty list leaves nothing selected.
                if (!items.isEmpty())
                    view->pane()->setSelectedID(items.first().id);
                // The cast makes the lambda's deduced return type QWidget*, as the row expects.
                return static_cast<QWidget*>(view);
            }};
}

} // namespace

QList<GalleryRow> planHomeRows() {
    return {
        {QStringLiteral("home-plan"),
         QStringLiteral("Home with a personal plan: its summary in place of the risk rows, the "
                        "plan inspector with a warning and the left-out suggestions opened."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             AppModel& model = typical(context);
             // The plan is shown before the view is built, so the view is built over the plan.
             model.showPlan(typicalPlan(model), {}, false);
             auto* view = new HomeView(model);
             view->setAutoFillBackground(true);
             // Checking the toggle opens the left-out suggestions that the row description
             // mentions.
             view->planStartHere()->droppedToggle()->setChecked(true);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("sidebar-widest-badges"),
         QStringLiteral("The window at its first size with a plan whose groups all show "
                        "\"999.99 GB\": every label whole beside its badge."),
         QSize(1280, 820), widestBadgesWindow},
        {QStringLiteral("sidebar-widest-badges-short"),
         QStringLiteral("The same window cut short: the list scrolls, and the badges that no "
                        "longer fit give way before any label is cut."),
         QSize(1280, 420), widestBadgesWindow},
        cardRow(QStringLiteral("fresh"),
                QStringLiteral("The write-plan card over a scan of a day ago: no scan button."),
                kDay),
        cardRow(QStringLiteral("stale"),
                QStringLiteral("The write-plan card four days after the scan: the stale "
                               "sentence and the scan button first."),
                4 * kDay),
        cardRow(QStringLiteral("error"),
                QStringLiteral("The write-plan card after a plan failed: the error in amber."),
                kDay,
                QStringLiteral("Quillmoor couldn't reach its server. Check your internet "
                               "connection and try again.")),
        previewRow(QStringLiteral("protected"),
                   QStringLiteral("The plan preview of a protected item: two headings."),
                   ListContent::ofGroup(RiskGroup::Protected)),
        previewRow(QStringLiteral("large-file"),
                   QStringLiteral("The plan preview of a large file: its own message."),
                   ListContent::largeFiles()),
        // What a default build's user sees: no plan server is named.
        cardRow(QStringLiteral("no-server"),
                QStringLiteral("The write-plan card of a build with no plan server (the "
                               "default)."),
                kDay, {}, false),
        previewRow(QStringLiteral("no-server"),
                   QStringLiteral("The inspector's plan preview in a build with no plan server "
                                  "(the default)."),
                   ListContent::ofGroup(RiskGroup::UsuallySafe), false),
    };
}

} // namespace qm::test
