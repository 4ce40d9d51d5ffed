#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace qm::test {

GalleryContext::GalleryContext() = default;
GalleryContext::~GalleryContext() = default;

QImage renderRow(const GalleryRow& row) {
    GalleryContext context;
    std::unique_ptr<QWidget> widget(row.make(context));
    if (!widget)
        return {};
    if (row.size.isValid())
        widget->resize(row.size);
    else
        widget->adjustSize();
    widget->show();
    // Let queued refreshes and layouts settle before the grab.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

bool hasContent(const QImage& image) {
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

QStringList writeGallery(const QString& folder) {
    QStringList failed;
    QDir().mkpath(folder);
    QString index = QStringLiteral("# Screen gallery\n\n");
    for (const GalleryRow& row : galleryRows()) {
        const QImage image = renderRow(row);
        const QString file = row.name + QStringLiteral(".png");
        if (!hasContent(image) || !image.save(QDir(folder).filePath(file))) {
            failed << row.name;
            continue;
        }
        index +=
            QStringLiteral("## %1\n\n%2\n\n![%1](%3)\n\n").arg(row.name, row.description, file);
    }
    QSaveFile out(QDir(folder).filePath(QStringLiteral("index.md")));
    if (!out.open(QIODevice::WriteOnly) || out.write(index.toUtf8()) < 0 || !out.commit())
        failed << QStringLiteral("index.md");
    return failed;
}

} // namespace qm::test
