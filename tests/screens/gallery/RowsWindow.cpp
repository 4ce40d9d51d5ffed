/*
 * Builds the window-level rows of the screen gallery. Each row pairs a name, a caption and a size
 * with a factory that turns a GalleryContext into the widget to draw. The factories make their
 * models from FixtureModel objects handed to context.keep. window() builds the whole MainWindow
 * over a fresh fixture. scanningWindow() holds a first scan partway through. typicalModel() starts
 * a model over the stored typical report with the clock moved by a chosen number of days. The
 * alert rows pass an empty QSize rather than the window size, and build their alert widget on its
 * own.
 */
#include "FixtureModel.h"
#include "Gallery.h"
#include "HeldScanner.h"
#include "screens/window/MainWindow.h"
#include "screens/window/ScanErrorAlert.h"
#include "screens/window/WindowTexts.h"
#include "screens/window/WritePlanAlert.h"

#include <QCoreApplication>
#include <QTest>

namespace qm::test {

namespace {

// The whole window over a fixture model, started as the program starts it.
QWidget* window(GalleryContext& context, bool welcomeDone, const char* storedScan) {
    // The window is built over the fixture's model and desktop, so the fixture goes to the context
    // rather than to a local that would end when this function returns.
    FixtureModel* fixture = context.keep(std::make_unique<FixtureModel>());
    if (welcomeDone)
        fixture->markWelcomeDone();
    // A null storedScan leaves the fixture with no last scan, as the welcome and not-scanned rows
    // need. A name stores that report before the window is built.
    if (storedScan)
        fixture->storeLastScan(QString::fromLatin1(storedScan));
    return new MainWindow(fixture->model(), fixture->desktop());
}

// The window after "Look around first", its first scan held in place at
// the progress line.
QWidget* scanningWindow(GalleryContext& context) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    fixture->markWelcomeDone();
    // The HeldScanner is kept by the context as well, and it is created before started(), the same
    // order the held-scan tests use.
    context.keep(std::make_unique<HeldScanner>(*fixture));
    AppModel& model = fixture->started();
    auto* shown = new MainWindow(model, fixture->desktop());
    // Waits up to 60 seconds for the progress message the held scanner stops at. On a timeout it
    // only warns and still returns the window, so the row is drawn in whatever state it reached.
    model.scanNow();
    if (!QTest::qWaitFor(
            [&] {
                return model.scanProgress() &&
                       model.scanProgress()->message == QStringLiteral("Measuring caches");
            },
            60000))
        qWarning("the held scan never reported its progress");
    return shown;
}

// A started model over the typical scan, `daysLater` days after the
// gallery's fixed now.
AppModel& typicalModel(GalleryContext& context, int daysLater) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    fixture->markWelcomeDone();
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    // daysLater moves the clock forward from fixedNow. The rows pass 0 and 4, which their captions
    // call a scan from yesterday and one five days old.
    fixture->clock().setNow(FixtureModel::fixedNow().addDays(daysLater));
    return fixture->started();
}

} // namespace

QList<GalleryRow> windowRows() {
    // Used only by the whole-window rows. The alert rows pass an empty QSize instead.
    const QSize size(1280, 820);
    return {
        {QStringLiteral("main-welcome"), QStringLiteral("The window before the first scan"), size,
         [](GalleryContext& context) { return window(context, false, nullptr); }},
        {QStringLiteral("main-not-scanned"),
         QStringLiteral("The split view after \"Look around first\", no scan yet"), size,
         [](GalleryContext& context) { return window(context, true, nullptr); }},
        {QStringLiteral("main-home"), QStringLiteral("The split view on Home with a stored scan"),
         size,
         [](GalleryContext& context) { return window(context, true, "report-typical.json"); }},
        {QStringLiteral("main-scanning"),
         QStringLiteral("The split view during a first scan started in place: \"Scanning…\" "
                        "under the toolbar, the first-scan home following it"),
         size, [](GalleryContext& context) { return scanningWindow(context); }},
        {QStringLiteral("alert-write-plan-2"),
         QStringLiteral("\"Write a new plan?\" over a scan from yesterday: two buttons"), QSize(),
         [](GalleryContext& context) -> QWidget* {
             return new WritePlanAlert(typicalModel(context, 0));
         }},
        {QStringLiteral("alert-write-plan-3"),
         QStringLiteral("\"Write a new plan?\" over a scan five days old: the freshness "
                        "sentence and \"Scan again first\""),
         QSize(),
         [](GalleryContext& context) -> QWidget* {
             return new WritePlanAlert(typicalModel(context, 4));
         }},
        {QStringLiteral("alert-scan-failed"),
         QStringLiteral("\"The scan didn't finish\" over the last scan: the error and the note "
                        "that the last scan still shows"),
         QSize(),
         [](GalleryContext& context) -> QWidget* {
             AppModel& model = typicalModel(context, 0);
             // The fixture has no scanner: the scan fails at once.
             model.scanNow();
             // One round of events lets the failed scan reach the model before scanError() is
             // read. The message also depends on whether the model still has a report to show, and
             // here it has one, from the stored typical scan.
             QCoreApplication::processEvents();
             auto* alert = new ScanErrorAlert;
             alert->setMessage(
                 WindowTexts::scanErrorMessage(model.scanError(), model.report().has_value()));
             return alert;
         }},
    };
}

} // namespace qm::test
