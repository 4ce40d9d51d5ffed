/*
 * Builds gallery rows that show the main window at its minimum size: one row for each screen that
 * everyScreen() lists, plus one row with the help notice. Each row's factory creates a fresh
 * FixtureModel, which the GalleryContext keeps alive. The factory marks the welcome done, stores
 * the typical scan, a one-cleanup history and a Trash item, then builds a MainWindow over the
 * started model. Screen rows then pass the model to that screen's show function. The notice row
 * instead makes the desktop refuse to open pages and triggers Help.
 */
#include "FixtureModel.h"
#include "Gallery.h"
#include "ScreenRows.h"
#include "screens/window/MainWindow.h"

#include <QAction>

namespace qm::test {

namespace {

using Disposal = CleanupItem::Disposal;
using Outcome = CleanupRecord::Outcome;

// A cleanup since the scan that freed space and filled the Trash: History
// shows its banner and what it freed, Home that the scan is older than it.
CleanupRecord sinceTheScan() {
    // The record is dated 600 seconds before the fixed now and holds two done items: 1,890,000,000
    // bytes deleted for good and 168,900,000 bytes moved to the Trash, 2,058,900,000 bytes in all.
    return CleanupRecord::make(
        FixtureModel::fixedNow().addSecs(-600),
        {{QStringLiteral("a"), QStringLiteral("Build files"), QStringLiteral("~/.cache/build"),
          1'890'000'000, Disposal::deleteForGood(), Outcome::done()},
         {QStringLiteral("b"), QStringLiteral("Old downloads"), QStringLiteral("~/Downloads/old"),
          168'900'000, Disposal::moveToTrash(), Outcome::done()}});
}

// The window over the typical scan and that cleanup, at its one minimum.
MainWindow* windowAtTheMinimum(GalleryContext& context, FixtureModel*& fixture) {
    // The context owns the fixture, so it outlives this function and the window. The out-parameter
    // hands callers the same pointer so they can reach the model.
    fixture = context.keep(std::make_unique<FixtureModel>());
    fixture->markWelcomeDone();
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    fixture->storeHistory({sinceTheScan()});
    fixture->putInTrash(QStringLiteral("old-installer.iso"), 4096);
    // The window has no parent; each row's factory returns it as the row's widget.
    return new MainWindow(fixture->started(), fixture->desktop());
}

} // namespace

QList<GalleryRow> minimumRows() {
    QList<GalleryRow> rows;
    // Read once, so every row, including the notice row, is laid out at the same size.
    const QSize least = MainWindow::minimumWindowSize();
    for (const ScreenRow& screen : everyScreen()) {
        QString name = QString::fromLatin1(screen.name);
        // Underscores become dashes in the row name, so a screen called foo_bar gives the row
        // "minimum-foo-bar".
        name.replace(QLatin1Char('_'), QLatin1Char('-'));
        rows.append({QStringLiteral("minimum-") + name,
                     QStringLiteral("The window at its one minimum size on ") + name +
                         QStringLiteral(": every figure whole, the middle pane wrapped"),
                     least, [show = screen.show](GalleryContext& context) -> QWidget* {
                         FixtureModel* fixture = nullptr;
                         MainWindow* window = windowAtTheMinimum(context, fixture);
                         // The screen is switched only after the window exists over the same
                         // model.
                         show(fixture->model());
                         return window;
                     }});
    }
    rows.append({QStringLiteral("minimum-notice-bar"),
                 QStringLiteral("The window at its one minimum size with its notice: nothing on "
                                "the desktop opens web pages, so Help says where its page is"),
                 least, [](GalleryContext& context) -> QWidget* {
                     FixtureModel* fixture = nullptr;
                     MainWindow* window = windowAtTheMinimum(context, fixture);
                     // Set before the trigger, so Help runs while the desktop reports that it
                     // can't open pages.
                     fixture->desktop().opens = false;
                     window->helpAction()->trigger();
                     return window;
                 }});
    return rows;
}

} // namespace qm::test
