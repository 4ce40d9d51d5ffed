#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace qm::test {

// What a gallery row may use while it builds its picture; it lives for one
// row, so rows never see each other's state.
class GalleryContext {
public:
    GalleryContext();
    ~GalleryContext();
    GalleryContext(const GalleryContext&) = delete;
    GalleryContext& operator=(const GalleryContext&) = delete;

    // Keeps an object alive until the row is done.
    template <typename T> T* keep(std::unique_ptr<T> object) {
        T* raw = object.get();
        kept_.push_back(std::shared_ptr<void>(std::move(object)));
        return raw;
    }

private:
    std::vector<std::shared_ptr<void>> kept_;
};

// One picture of the gallery: a screen state, an alert or a sheet.
struct GalleryRow {
    QString name;        // the PNG's file name without ".png"
    QString description; // one line for the index
    // The window size; an empty size grabs the widget at its own size
    // (alerts and sheets).
    QSize size;
    // Builds the top-level widget to grab (owned by the caller).
    std::function<QWidget*(GalleryContext&)> make;
};

// Names the row in a test's parameters.
void PrintTo(const GalleryRow& row, std::ostream* out);

// Every row, in the order of the index.
QList<GalleryRow> galleryRows();

// Builds one row and shows it at its size, its queued refreshes and
// layouts settled. Null when the row built nothing.
std::unique_ptr<QWidget> showRow(const GalleryRow& row, GalleryContext& context);

// Builds, shows and grabs one row at a device pixel ratio (2 for high
// density screens). A null image when it drew nothing.
QImage renderRow(const GalleryRow& row, qreal pixelRatio = 1);

// Draws a widget as it is now, at a device pixel ratio, without running the
// event loop: what a road test shows at one of its steps.
QImage renderWidget(QWidget& widget, qreal pixelRatio);

// A row's name as the name of a test case over it, with "_at_2x" for a
// ratio other than 1 (test names hold no "-").
std::string galleryCaseName(const QString& name, qreal pixelRatio = 1);

// The ratios every row is drawn at, and the file name of a row at one.
QList<qreal> galleryPixelRatios();
QString pictureName(const QString& name, qreal pixelRatio);
QString pictureName(const GalleryRow& row, qreal pixelRatio);

// Writes each of `rows`' PNGs at each ratio and index.md into `folder`;
// gives the names of the pictures that failed (nothing drawn or not written).
QStringList writeGallery(const QString& folder, const QList<GalleryRow>& rows = galleryRows());

// A road the end-to-end tests walk: they draw its steps into the gallery's
// roads/ folder, as NAME-NN-STEP.png listed in NAME.md.
struct GalleryRoad {
    QString name;
    QString title;
};
QList<GalleryRoad> galleryRoads();

// One picture's part of an index: its name, description, the first file
// shown and the others linked. Nothing without a file.
QString indexEntry(const QString& name, const QString& description, const QStringList& files);

// Whether the image holds more than one colour (a blank grab holds one).
bool hasContent(const QImage& image);

} // namespace qm::test
