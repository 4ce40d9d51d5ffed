#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qm::test {

// Pictures of a road's steps, drawn from the real window while a road test
// walks it, at every gallery ratio: ROAD-NN-STEP.png and ROAD-NN-STEP@2x.png
// in `folder`, listed in order in ROAD.md. Each road writes only its own
// files, so roads run in parallel; a new walk first removes the pictures of
// the last one.
//
// Taking a picture lays out what is pending, as any paint of the window
// would, and paints; it runs nothing else, so the road goes on as it would
// without it.
class RoadPictures {
public:
    // `road` is one of galleryRoads(); by default the pictures go next to the
    // gallery's in the build tree.
    explicit RoadPictures(const QString& road, const QString& folder = defaultFolder());
    // Waits for the files (finish()).
    ~RoadPictures();
    RoadPictures(const RoadPictures&) = delete;
    RoadPictures& operator=(const RoadPictures&) = delete;

    static QString defaultFolder();

    // Draws `window` and, centred over it, the sheet or alert `over` it shows
    // (a window of its own), as the next step. Fails the running test
    // when a picture is blank, the ratio-2 one not twice the size, or a file
    // not written (by finish() at the latest: files are written beside the
    // road).
    void take(const QString& step, const QString& description, QWidget& window,
              QWidget* over = nullptr);

    // Waits until every picture taken is written.
    void finish();

    // The steps' names taken so far, in order.
    const QStringList& names() const { return names_; }
    QString folder() const { return folder_; }

private:
    void removeEarlierWalk();
    void writeIndex();

    QString road_;
    QString title_;
    QString folder_;
    QStringList names_;
    QString entries_;
    // Each picture's write: what went wrong, or nothing.
    QList<QFuture<QString>> writing_;
};

} // namespace qm::test
