/*
 * Builds the gallery rows for the home pane, the welcome and scanning screens, the scan card, the
 * toolbar item and the sidebar, all in a 1280 by 820 window. Most rows describe their state as a
 * Setup, which fixtureFor turns into a started FixtureModel kept in the context. Rows that need a
 * scan under way call heldScanModel instead: it starts a scan against a HeldScanner, waits for
 * real progress, and can let the scan end with a fixture report. scanCardRow and screenRow wrap a
 * Setup into a row, and homeRows lists every row.
 */
#include "FixtureModel.h"
#include "Gallery.h"
#include "HeldScanner.h"
#include "plan/TessaryState.h"
#include "screens/controls/ScanCard.h"
#include "screens/controls/ScanToolbarItem.h"
#include "screens/home/FirstScanHome.h"
#include "screens/home/HomeView.h"
#include "screens/home/ScanningView.h"
#include "screens/home/WelcomeView.h"
#include "screens/window/SidebarView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace qm::test {

namespace {

// Defaults are Linux, welcome done, access on, no report, no clock move and no history, which
// Setup{} uses as they stand. Rows fill the fields by position, so their order here decides what
// each positional Setup means.
struct Setup {
    QString report; // a fixture file; empty: no report
    const Platform* platform = &Platform::forLinux();
    bool welcomeDone = true;
    bool accessNow = true;
    qint64 secondsAfterScan = 0;       // moves the clock past the scan's date
    QList<CleanupRecord> history = {}; // the data folder's, newest first
};

// A started model over a fixture, kept for the row.
FixtureModel& fixtureFor(GalleryContext& context, const Setup& setup) {
    // Each call keeps a new fixture, built for the setup's platform.
    auto* fixture = context.keep(std::make_unique<FixtureModel>(*setup.platform));
    if (setup.welcomeDone)
        fixture->markWelcomeDone();
    if (!setup.report.isEmpty())
        fixture->storeLastScan(setup.report);
    if (!setup.history.isEmpty())
        fixture->storeHistory(setup.history);
    // Copied into a local so the lambda captures a bool by value; setup is only a reference and
    // the probe is called after this function returns.
    const bool accessNow = setup.accessNow;
    fixture->environment().probeAccess = [accessNow] { return accessNow; };
    // Everything is stored before started(), and the clock moves only after it, because the scan
    // date is read from the report the started model has loaded.
    AppModel& model = fixture->started();
    // The clock moves only when a positive offset was asked for and the model has a report with a
    // scan date. With kDay, now becomes 86'400 seconds after the scan.
    if (setup.secondsAfterScan > 0 && model.report() && model.report()->scanDate())
        fixture->clock().setNow(model.report()->scanDate()->addSecs(setup.secondsAfterScan));
    return *fixture;
}

// The sidebar at its usual width beside an empty detail area.
QWidget* sidebarPage(AppModel& model, TessaryState* tessary) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto* sidebar = new SidebarView(model, tessary);
    // The sidebar is fixed at 260 px; the stretch after it fills the rest as the empty detail
    // area.
    sidebar->setFixedWidth(260);
    row->addWidget(sidebar);
    row->addStretch(1);
    return page;
}

// A card or toolbar item at the top of an otherwise empty pane.
QWidget* topOfPane(QWidget* widget) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(widget);
    column->addStretch(1);
    return page;
}

// The name gets the prefix "scan-card-", so "current" becomes "scan-card-current". setup is
// captured by value, so each build makes a fresh fixture from it.
GalleryRow scanCardRow(const QString& name, const QString& description, Setup setup) {
    return {QStringLiteral("scan-card-") + name, description, QSize(1280, 820),
            [setup](GalleryContext& context) {
                return topOfPane(new ScanCard(fixtureFor(context, setup).model()));
            }};
}

// View must be a QWidget constructible from an AppModel&.
template <typename View>
GalleryRow screenRow(const QString& name, const QString& description, Setup setup,
                     bool failScan = false) {
    return {name, description, QSize(1280, 820), [setup, failScan](GalleryContext& context) {
                AppModel& model = fixtureFor(context, setup).model();
                if (failScan) {
                    // The fixture has no scanner: the scan fails at once.
                    model.scanNow();
                    // Runs the events already queued once, so the failure reaches the model before
                    // the view is built over it.
                    QCoreApplication::processEvents();
                }
                auto* view = new View(model);
                view->setAutoFillBackground(true);
                // The cast gives the lambda one return type, QWidget*, whatever View is.
                return static_cast<QWidget*>(view);
            }};
}

// A started model whose scan is held at its progress line ("Measuring
// caches"), or, with `finish`, has ended with that fixture report. `ignored`
// goes into the data folder's never-suggested paths first.
AppModel& heldScanModel(GalleryContext& context, bool welcomeDone, const QString& finish = {},
                        const QStringList& ignored = {}) {
    // Unlike fixtureFor, this uses the fixture's default platform.
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    if (welcomeDone)
        fixture->markWelcomeDone();
    if (!ignored.isEmpty()) {
        // The ignored paths are written as a JSON array into the data folder's ignored file before
        // started(), so the model starts with them already in place.
        const AppFiles files(fixture->dataFolder());
        std::vector<std::string> paths;
        for (const QString& path : ignored)
            paths.push_back(path.toStdString());
        files.write(Json(paths), files.ignoredFile());
    }
    // Kept so it lives for the row and so finishWith can be called on it below.
    auto* scanner = context.keep(std::make_unique<HeldScanner>(*fixture));
    AppModel& model = fixture->started();
    model.scanNow();
    // Waits up to 60'000 ms for a progress message that is neither empty nor "Starting the scan",
    // that is, the first real progress line.
    const bool shown = QTest::qWaitFor(
        [&] {
            return model.scanProgress() && !model.scanProgress()->message.isEmpty() &&
                   model.scanProgress()->message != QStringLiteral("Starting the scan");
        },
        60000);
    // A timeout only warns; the model is returned anyway, and the row is drawn in whatever state
    // the model reached.
    if (!shown)
        qWarning("the held scan never reported its progress");
    if (!finish.isEmpty()) {
        scanner->finishWith(finish);
        // Waits up to 60'000 ms more for the scan to stop running after it is finished with the
        // report; again a timeout only warns.
        if (!QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000))
            qWarning("the held scan never ended");
    }
    return model;
}

const QString kTypical = QStringLiteral("report-typical.json");
// Seconds in one day, for Setup::secondsAfterScan.
constexpr qint64 kDay = 86'400;

// One cleanup an hour after the typical report's scan. `freed` false: every
// entry failed, so it freed nothing.
QList<CleanupRecord> cleanedSinceScan(bool freed) {
    using Disposal = CleanupItem::Disposal;
    using Outcome = CleanupRecord::Outcome;
    // A fixed instant parsed as ISO 8601 with a UTC marker.
    const QDateTime when =
        QDateTime::fromString(QStringLiteral("2025-03-01T10:30:00Z"), Qt::ISODate);
    // Both entries share one outcome, so the record either freed 2.4 GB + 0.86 GB = 3.26 GB or
    // freed nothing.
    const Outcome outcome =
        freed ? Outcome::done() : Outcome::failed(QStringLiteral("Permission denied."));
    // One record of two entries, each given as id, name, path, bytes, disposal and outcome.
    return {CleanupRecord::make(
        when,
        {{QStringLiteral("a"), QStringLiteral("Thumbnails"), QStringLiteral("~/.cache/thumbnails"),
          2'400'000'000, Disposal::deleteForGood(), outcome},
         {QStringLiteral("b"), QStringLiteral("pip cache"), QStringLiteral("~/.cache/pip"),
          860'000'000, Disposal::deleteForGood(), outcome}})};
}

} // namespace

QList<GalleryRow> homeRows() {
    // Shared by the macOS rows below.
    const Platform* mac = &Platform::forMacOS();
    QList<GalleryRow> rows = {
        {QStringLiteral("toolbar-scanning"),
         QStringLiteral("The toolbar item during a held scan: bar and message."), QSize(1280, 820),
         [](GalleryContext& context) {
             return topOfPane(new ScanToolbarItem(heldScanModel(context, true)));
         }},
        {QStringLiteral("scan-card-scanning"),
         QStringLiteral("The scan card during a held scan: spinner, percent, bar and message."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             return topOfPane(new ScanCard(heldScanModel(context, true)));
         }},
        {QStringLiteral("scanning-42"),
         QStringLiteral("The watched first scan at its progress line."), QSize(1280, 820),
         [](GalleryContext& context) {
             // Welcome not done: the first-scan flow this view watches.
             auto* view = new ScanningView(heldScanModel(context, false));
             view->setAutoFillBackground(true);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("first-scan-home-scanning"),
         QStringLiteral("The first-scan home following a scan started in place."), QSize(1280, 820),
         [](GalleryContext& context) {
             auto* view = new FirstScanHome(heldScanModel(context, true));
             view->setAutoFillBackground(true);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("home-first-results"),
         QStringLiteral("Home right after the first scan: the first-results card on top."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             // The scan ends with the typical report, so Home shows the state just after a first
             // scan.
             auto* view = new HomeView(heldScanModel(context, true, kTypical));
             view->setAutoFillBackground(true);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("home-first-results-none"),
         QStringLiteral("Home right after a first scan that found nothing usually safe: the "
                        "card points to re-downloadable."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             // These two paths are ignored before the scan; the row's description says the typical
             // report then leaves nothing usually safe.
             auto* view =
                 new HomeView(heldScanModel(context, true, kTypical,
                                            {QStringLiteral("/home/ana/.cache/thumbnails"),
                                             QStringLiteral("/home/ana/.cache/music-player")}));
             view->setAutoFillBackground(true);
             return static_cast<QWidget*>(view);
         }},
        {QStringLiteral("sidebar-not-scanned"),
         QStringLiteral("The sidebar before the first scan: only Home, History and Settings "
                        "usable, the cleanup section's footer."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             // Setup{} has no report, so the sidebar is drawn before any scan.
             return sidebarPage(fixtureFor(context, Setup{}).model(), nullptr);
         }},
        {QStringLiteral("sidebar-scanned"),
         QStringLiteral("The sidebar over the typical report, one item picked: size and count "
                        "badges."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             AppModel& model = fixtureFor(context, Setup{kTypical}).model();
             // Picks the first plan item only when the plan has one, so a report with an empty
             // plan still builds.
             if (!model.plan().items.isEmpty())
                 model.setPicked(model.plan().items.first(), true);
             return sidebarPage(model, nullptr);
         }},
        {QStringLiteral("sidebar-plan-writing"),
         QStringLiteral("The sidebar with a personal plan shown and a new one being written: "
                        "the plan's five groups, Ticked, and the box under the list."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             AppModel& model = fixtureFor(context, Setup{kTypical}).model();
             // Kept so the folder exists for as long as the TessaryStore that uses it;
             // QTemporaryDir removes the folder when it is destroyed.
             auto* folder = context.keep(std::make_unique<QTemporaryDir>());
             auto* tessary =
                 context.keep(std::make_unique<TessaryState>(TessaryStore(folder->path())));
             // An empty AIPlan and a default Writing are enough to show a plan together with one
             // being written.
             tessary->setPlan(AIPlan{});
             tessary->setWriting(TessaryState::Writing{});
             return sidebarPage(model, tessary);
         }},
        {QStringLiteral("toolbar-idle"),
         QStringLiteral("The toolbar item over a current scan: the plain scan button."),
         QSize(1280, 820),
         [](GalleryContext& context) {
             // No clock move here: secondsAfterScan stays 0.
             return topOfPane(new ScanToolbarItem(fixtureFor(context, Setup{kTypical}).model()));
         }},
        scanCardRow(QStringLiteral("current"),
                    QStringLiteral("The scan card for a scan of a day ago: green, plain button."),
                    Setup{kTypical, &Platform::forLinux(), true, true, kDay}),
        scanCardRow(
            QStringLiteral("cleaned"),
            QStringLiteral("The scan card after a cleanup since the scan: what it "
                           "freed."),
            Setup{kTypical, &Platform::forLinux(), true, true, kDay, cleanedSinceScan(true)}),
        scanCardRow(
            QStringLiteral("cleaned-zero"),
            QStringLiteral("The scan card after a cleanup since the scan that freed "
                           "nothing."),
            Setup{kTypical, &Platform::forLinux(), true, true, kDay, cleanedSinceScan(false)}),
        scanCardRow(QStringLiteral("old"),
                    QStringLiteral("The scan card four days after the scan: amber, prominent "
                                   "button."),
                    Setup{kTypical, &Platform::forLinux(), true, true, 4 * kDay}),
        scanCardRow(QStringLiteral("no-access"),
                    QStringLiteral("macOS profile: a scan without the disk permission, still "
                                   "off: the lock look and the settings button."),
                    Setup{QStringLiteral("report-no-access.json"), mac, true, false, kDay}),
        scanCardRow(QStringLiteral("access-now-on"),
                    QStringLiteral("macOS profile: a scan without the disk permission, now on."),
                    Setup{QStringLiteral("report-no-access.json"), mac, true, true, kDay}),
        screenRow<WelcomeView>(QStringLiteral("welcome"),
                               QStringLiteral("The welcome under Linux: no permission note."),
                               Setup{QString(), &Platform::forLinux(), false}),
        screenRow<WelcomeView>(QStringLiteral("welcome-macos"),
                               QStringLiteral("The welcome under the macOS profile, with the "
                                              "permission note."),
                               Setup{QString(), mac, false}),
        screenRow<ScanningView>(QStringLiteral("scanning-starting"),
                                QStringLiteral("The watched first scan before any progress: "
                                               "\"Starting the scan\", 0%."),
                                Setup{QString(), &Platform::forLinux(), false}),
        screenRow<ScanningView>(QStringLiteral("scanning-failed"),
                                QStringLiteral("The watched first scan failed: the message, Try "
                                               "again and Go to Home, no bottom bar."),
                                Setup{QString(), &Platform::forLinux(), false}, true),
        screenRow<FirstScanHome>(QStringLiteral("first-scan-home"),
                                 QStringLiteral("The pane before the first scan: the invitation "
                                                "and the guide in one column."),
                                 Setup{}),
        screenRow<HomeView>(QStringLiteral("home"),
                            QStringLiteral("Home over the typical report, scanned a day ago."),
                            Setup{kTypical, &Platform::forLinux(), true, true, kDay}),
        screenRow<HomeView>(QStringLiteral("home-tight-disk"),
                            QStringLiteral("Home over a disk more than 90 % full: the warning."),
                            Setup{QStringLiteral("report-tight-disk.json"), &Platform::forLinux(),
                                  true, true, kDay}),
        screenRow<HomeView>(QStringLiteral("home-old-scan"),
                            QStringLiteral("Home four days after the scan: the amber scan card."),
                            Setup{kTypical, &Platform::forLinux(), true, true, 4 * kDay}),
        screenRow<HomeView>(
            QStringLiteral("home-cleaned"),
            QStringLiteral("Home after a cleanup since the scan: the scan card "
                           "tells what it freed."),
            Setup{kTypical, &Platform::forLinux(), true, true, kDay, cleanedSinceScan(true)}),
        screenRow<HomeView>(
            QStringLiteral("start-here-empty"),
            QStringLiteral("Home over the edge-case report (no disk figures, "
                           "nothing usually safe): the start-here column's "
                           "empty state."),
            Setup{QStringLiteral("report-edge.json"), &Platform::forLinux(), true, true, kDay}),
    };
    return rows;
}

} // namespace qm::test
