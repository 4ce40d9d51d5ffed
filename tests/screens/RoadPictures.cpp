#include "RoadPictures.h"

#include "Gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace qm::test {

namespace {

// The window's picture with the sheet's drawn over it in a frame, centred
// as Qt places a dialog over its parent on a screen large enough (the test
// screen is smaller than the window, so where it stands there says little).
// Adds what went wrong to `problems`.
QImage drawStep(QWidget& window, QWidget* over, qreal ratio, QStringList& problems) {
    const auto blank = [&](QWidget& widget) {
        problems
            << QStringLiteral("blank %1 at %2").arg(widget.metaObject()->className()).arg(ratio);
    };
    QImage image = renderWidget(window, ratio);
    if (!hasContent(image))
        blank(window);
    if (!over || !over->isWindow())
        return image;
    const QImage sheet = renderWidget(*over, ratio);
    if (!hasContent(sheet))
        blank(*over);
    const QPoint at((window.width() - over->width()) / 2, (window.height() - over->height()) / 2);
    // A window is drawn on its palette's colour, which a render leaves
    // out; the frame sets it off from the window under it.
    QPainter painter(&image);
    const QRect place(at, over->size());
    painter.fillRect(place, over->palette().color(over->backgroundRole()));
    painter.drawImage(at, sheet);
    painter.setPen(over->palette().color(QPalette::Dark));
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

RoadPictures::RoadPictures(const QString& road, const QString& folder)
    : road_(road), folder_(folder) {
    for (const GalleryRoad& known : galleryRoads())
        if (known.name == road)
            title_ = known.title;
    EXPECT_FALSE(title_.isEmpty()) << "not a gallery road: " << road.toStdString();
    EXPECT_TRUE(QDir().mkpath(folder_)) << folder_.toStdString();
    removeEarlierWalk();
}

RoadPictures::~RoadPictures() {
    finish();
}

QString RoadPictures::defaultFolder() {
    return QStringLiteral(QM_ROAD_PICTURES);
}

void RoadPictures::take(const QString& step, const QString& description, QWidget& window,
                        QWidget* over) {
    const QString number = QStringLiteral("%1").arg(names_.size() + 1, 2, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("%1-%2-%3").arg(road_, number, step);
    names_ << name;
    // Lays out what changed since the last turn of the loop, as Qt does
    // before it paints the window; nothing else runs (no timer, queued call,
    // process or socket). A wrapped text's new height goes up one parent
    // at a time, each with its own request.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList files;
    QStringList problems;
    QSize single;
    for (const qreal ratio : galleryPixelRatios()) {
        const QImage image = drawStep(window, over, ratio, problems);
        if (qFuzzyCompare(ratio, 1))
            single = image.size();
        else if (image.size() != single * ratio)
            problems << QStringLiteral("%1×%2 at %3, not %4 times the first")
                            .arg(image.width())
                            .arg(image.height())
                            .arg(ratio)
                            .arg(ratio);
        // Encoding takes far longer than drawing: it runs beside the road.
        const QString file = pictureName(name, ratio);
        writing_ << QtConcurrent::run([image, path = QDir(folder_).filePath(file)] {
            // The fastest compression: the pictures are for looking at.
            return image.save(path, "PNG", 80) ? QString() : QStringLiteral("not written: ") + path;
        });
        files << file;
    }
    if (!problems.isEmpty())
        ADD_FAILURE() << name.toStdString() << ": "
                      << problems.join(QStringLiteral("; ")).toStdString();
    entries_ += indexEntry(name, description, files);
    writeIndex();
}

void RoadPictures::finish() {
    for (QFuture<QString>& written : writing_)
        if (const QString problem = written.result(); !problem.isEmpty())
            ADD_FAILURE() << problem.toStdString();
    writing_.clear();
}

void RoadPictures::removeEarlierWalk() {
    // ROAD-NN-…: another road's name may start with this one's.
    const QRegularExpression mine(QLatin1Char('^') + QRegularExpression::escape(road_) +
                                  QStringLiteral("-\\d+-"));
    QDir dir(folder_);
    for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (mine.match(file).hasMatch())
            dir.remove(file);
    writeIndex();
}

void RoadPictures::writeIndex() {
    QSaveFile out(QDir(folder_).filePath(road_ + QStringLiteral(".md")));
    const QString text = QStringLiteral("# %1\n\n%2").arg(title_, entries_);
    const bool written =
        out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0 && out.commit();
    EXPECT_TRUE(written) << out.fileName().toStdString();
}

} // namespace qm::test
