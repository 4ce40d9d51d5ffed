/*
 * Turns gallery rows into pictures and writes the gallery folder. showRow builds and settles a
 * row's widget, and renderRow grabs it at one pixel ratio through renderWidget. writeGallery does
 * this for every row at each ratio from galleryPixelRatios, names each PNG with pictureName, drops
 * blank grabs with hasContent and assembles index.md from indexEntry and galleryRoads. Each row
 * gets its own GalleryContext, so the objects one row keeps die once its picture is taken.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace qm::test {

GalleryContext::GalleryContext() = default;
GalleryContext::~GalleryContext() = default;

std::unique_ptr<QWidget> showRow(const GalleryRow& row, GalleryContext& context) {
    std::unique_ptr<QWidget> widget(row.make(context));
    if (!widget)
        return widget;
    if (row.size.isValid())
        widget->resize(row.size);
    else
        widget->adjustSize();
    widget->show();
    // Three rounds of events are run, since one round can post more layout and paint work that
    // only a later round carries out.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return widget;
}

QImage renderRow(const GalleryRow& row, qreal pixelRatio) {
    // The context is declared before the widget, so the widget is destroyed first and never
    // outlives the objects the row kept for it.
    GalleryContext context;
    const std::unique_ptr<QWidget> widget = showRow(row, context);
    if (!widget)
        return {};
    QImage image = renderWidget(*widget, pixelRatio);
    widget->hide();
    return image;
}

QImage renderWidget(QWidget& widget, qreal pixelRatio) {
    // At the widget's own ratio a plain grab is enough; otherwise it renders into a bigger image,
    // so a 1280×820 widget at ratio 2 fills a 2560×1640 image.
    if (qFuzzyCompare(pixelRatio, widget.devicePixelRatioF()))
        return widget.grab().toImage();
    // Drawn as on a screen of that density: the painter scales, pictures
    // pick their sharper variants from the device's ratio.
    QImage image(widget.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // Filled transparent first, so areas the widget doesn't paint stay empty instead of holding
    // uninitialised pixels.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

void PrintTo(const GalleryRow& row, std::ostream* out) {
    *out << row.name.toStdString();
}

std::string galleryCaseName(const QString& name, qreal pixelRatio) {
    QString caseName = name;
    // For example, "list-usually-safe" at ratio 2 becomes "list_usually_safe_at_2x", and at ratio
    // 1 it stays "list_usually_safe".
    caseName.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (pixelRatio != 1)
        caseName += QStringLiteral("_at_%1x").arg(pixelRatio);
    return caseName.toStdString();
}

QList<qreal> galleryPixelRatios() {
    return {1, 2};
}

QString pictureName(const QString& name, qreal pixelRatio) {
    if (qFuzzyCompare(pixelRatio, 1))
        return name + QStringLiteral(".png");
    return name + QStringLiteral("@%1x.png").arg(pixelRatio);
}

QString pictureName(const GalleryRow& row, qreal pixelRatio) {
    return pictureName(row.name, pixelRatio);
}

QList<GalleryRoad> galleryRoads() {
    return {
        {QStringLiteral("road-a"), QStringLiteral("The cleanup road, from the welcome to an "
                                                  "emptied Trash")},
        {QStringLiteral("road-b"), QStringLiteral("The plan road, from \"Write my plan\" to the "
                                                  "plan restored in a new window")},
        {QStringLiteral("road-b-fail"),
         QStringLiteral("The plan road when the plan isn't written")},
    };
}

QString indexEntry(const QString& name, const QString& description, const QStringList& files) {
    if (files.isEmpty())
        return {};
    QString entry =
        QStringLiteral("## %1\n\n%2\n\n![%1](%3)\n\n").arg(name, description, files.first());
    for (qsizetype i = 1; i < files.size(); ++i)
        entry += QStringLiteral("[%1](%1)\n\n").arg(files[i]);
    return entry;
}

bool hasContent(const QImage& image) {
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return false;
    // Each pixel is compared with the top-left one, and the first difference proves content; a
    // grab of one colour, such as all transparent, counts as blank, as does any image under 2×2.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

QStringList writeGallery(const QString& folder, const QList<GalleryRow>& rows) {
    QStringList failed;
    QDir().mkpath(folder);
    QString index = QStringLiteral("# Screen gallery\n\n");
    for (const GalleryRow& row : rows) {
        QStringList files;
        for (const qreal ratio : galleryPixelRatios()) {
            const QImage image = renderRow(row, ratio);
            const QString file = pictureName(row, ratio);
            // A file fails when its grab is blank or it can't be saved. Only the files that were
            // written reach the index, and a row with none leaves no entry, because indexEntry
            // gives nothing for an empty list.
            if (!hasContent(image) || !image.save(QDir(folder).filePath(file)))
                failed << file;
            else
                files << file;
        }
        index += indexEntry(row.name, row.description, files);
    }
    index += QStringLiteral("## Roads\n\nEach step of the roads the screen tests walk end to "
                            "end, drawn as they walk them:\n\n");
    for (const GalleryRoad& road : galleryRoads())
        index += QStringLiteral("- [%1](roads/%2.md)\n").arg(road.title, road.name);
    // QSaveFile replaces index.md only on commit, so a failed open or write leaves any earlier
    // index in place and reports index.md as failed.
    QSaveFile out(QDir(folder).filePath(QStringLiteral("index.md")));
    if (!out.open(QIODevice::WriteOnly) || out.write(index.toUtf8()) < 0 || !out.commit())
        failed << QStringLiteral("index.md");
    return failed;
}

} // namespace qm::test
