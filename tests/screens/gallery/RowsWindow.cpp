#include "FixtureModel.h"
#include "Gallery.h"
#include "screens/main/MainWindow.h"

namespace qm::test {

namespace {

// The whole window over a fixture model, started as the program starts it.
QWidget* window(GalleryContext& context, bool welcomeDone, const char* storedScan) {
    FixtureModel* fixture = context.keep(std::make_unique<FixtureModel>());
    if (welcomeDone)
        fixture->markWelcomeDone();
    if (storedScan)
        fixture->storeLastScan(QString::fromLatin1(storedScan));
    return new MainWindow(fixture->model(), fixture->desktop());
}

} // namespace

QList<GalleryRow> windowRows() {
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
    };
}

} // namespace qm::test
