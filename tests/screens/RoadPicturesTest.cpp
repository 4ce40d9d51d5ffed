/*
 * Walks RoadPictures against a real shown window in a temporary folder and checks what lands on
 * disk: each step's file names and sizes at both ratios, where a sheet is drawn in the picture,
 * the order and links of the Markdown index, the clearing of only this road's earlier pictures,
 * and the failure raised for a blank step. Each test makes its own QTemporaryDir, so no test sees
 * another's files. The window is shown and exposed before any picture is taken.
 */
#include "RoadPictures.h"

#include "Gallery.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qm::test;

namespace {

// An unreadable or missing file gives an empty string, so the index checks below fail as a
// mismatch instead of stopping the test.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A window with some text on it, and a plain-coloured sheet over it.
struct Scene {
    QWidget window;
    QDialog* sheet = nullptr;

    // The 400×300 size fixes the coordinates the first test checks, and the label gives the window
    // content so its picture isn't reported blank.
    Scene() {
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("A window")));
        window.show();
    }

    // At 200×100 and centred by drawStep on the 400×300 window, the sheet's corner is at
    // ((400-200)/2, (300-100)/2) = (100, 100). The red style sheet makes its pixels easy to find
    // in the saved PNG. As a QDialog it is a window of its own, which take() needs before it draws
    // `over`.
    void showSheet() {
        sheet = new QDialog(&window);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->resize(200, 100);
        sheet->setStyleSheet(QStringLiteral("background: #ff0000;"));
        new QLabel(QStringLiteral("A sheet"), sheet);
        sheet->open();
    }
};

TEST(RoadPictures, WritesEachStepAtEachRatioInOrderWithItsIndex) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Scene scene;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    // The road name must be one of galleryRoads(), or the constructor's EXPECT fails; building it
    // also clears earlier files and writes an index with no steps.
    RoadPictures pictures(QStringLiteral("road-a"), folder.path());
    pictures.take(QStringLiteral("window"), QStringLiteral("The window alone"), scene.window);
    scene.showSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.sheet));
    pictures.take(QStringLiteral("sheet"), QStringLiteral("With its sheet"), scene.window,
                  scene.sheet);
    // Encoding runs beside the test, so without finish() the PNGs read below might not be written
    // yet.
    pictures.finish();

    EXPECT_EQ(pictures.names(), (QStringList{"road-a-01-window", "road-a-02-sheet"}));
    for (const QString& name : pictures.names()) {
        const QImage single(folder.filePath(name + QStringLiteral(".png")));
        const QImage twice(folder.filePath(name + QStringLiteral("@2x.png")));
        // The 1× picture has the window's logical size and the @2x one twice that, the same rule
        // take() checks as it draws.
        EXPECT_EQ(single.size(), scene.window.size()) << name.toStdString();
        EXPECT_EQ(twice.size(), scene.window.size() * 2) << name.toStdString();
    }
    // The sheet shows centred over the window at both ratios, its corners
    // at (100, 100) and (300, 200); the window alone has none of it.
    const QColor red(0xff, 0, 0);
    struct Point {
        QPoint at;
        bool inSheet;
    };
    // Three points lie inside the sheet and two just outside two of its corners. The inside ones
    // stay 2 px or more from the edge, clear of the 1 px frame drawRect puts at
    // (100,100)–(299,199).
    const std::vector<Point> points = {
        {{102, 102}, true}, {{297, 197}, true},  {{200, 150}, true},
        {{97, 97}, false},  {{302, 202}, false},
    };
    const QImage window(folder.filePath(QStringLiteral("road-a-01-window.png")));
    const QImage single(folder.filePath(QStringLiteral("road-a-02-sheet.png")));
    const QImage twice(folder.filePath(QStringLiteral("road-a-02-sheet@2x.png")));
    for (const Point& point : points) {
        EXPECT_EQ(single.pixelColor(point.at) == red, point.inSheet) << point.at.x();
        // The same logical point, doubled, is looked up in the @2x picture.
        EXPECT_EQ(twice.pixelColor(point.at * 2) == red, point.inSheet) << point.at.x();
        // The step without a sheet has no red at any of the points.
        EXPECT_NE(window.pixelColor(point.at), red) << point.at.x();
    }

    // The index: the road's title, then each step in order with its pictures.
    const QString index = readText(folder.filePath(QStringLiteral("road-a.md")));
    // The title is taken from the first gallery road, so this holds only while "road-a" is that
    // first road.
    EXPECT_TRUE(index.startsWith(QStringLiteral("# ") + galleryRoads().first().title));
    const qsizetype first =
        index.indexOf(QStringLiteral("## road-a-01-window\n\nThe window alone"));
    const qsizetype second = index.indexOf(QStringLiteral("## road-a-02-sheet\n\nWith its sheet"));
    EXPECT_GE(first, 0) << index.toStdString();
    EXPECT_GT(second, first) << index.toStdString();
    // The 1× picture is embedded as an image and the @2x one linked by its file name.
    EXPECT_TRUE(index.contains(QStringLiteral("![road-a-02-sheet](road-a-02-sheet.png)")));
    EXPECT_TRUE(index.contains(QStringLiteral("[road-a-02-sheet@2x.png](road-a-02-sheet@2x.png)")));
}

// A new walk of a road removes its last walk's pictures and only those: a
// road whose name starts with this one's keeps its own.
TEST(RoadPictures, ANewWalkRemovesOnlyItsOwnEarlierPictures) {
    struct Row {
        const char* file;
        bool kept;
    };
    // removeEarlierWalk matches "road-b-" followed by digits and a dash. "road-b-fail-…" starts
    // with "road-b-" but has no number after it, so it stays. "road-b-notes.png" has no number
    // either, and "road-b.md" isn't a PNG, so the *.png filter never lists it.
    const std::vector<Row> rows = {
        {"road-b-01-home.png", false},
        {"road-b-12-history@2x.png", false},
        {"road-b-fail-01-failed.png", true},
        {"road-b-fail-02-again@2x.png", true},
        {"road-a-01-welcome.png", true},
        {"road-b-notes.png", true},
        {"road-b.md", true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Row& row : rows) {
        QFile file(folder.filePath(QString::fromLatin1(row.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the constructor runs here: the removal happens before any step is taken.
    RoadPictures pictures(QStringLiteral("road-b"), folder.path());
    for (const Row& row : rows)
        EXPECT_EQ(QFile::exists(folder.filePath(QString::fromLatin1(row.file))), row.kept)
            << row.file;
    // The index starts again, empty of steps.
    EXPECT_FALSE(readText(folder.filePath(QStringLiteral("road-b.md"))).contains(u"##"));
}

TEST(RoadPictures, ABlankStepFailsTheTest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWidget blank;
    blank.resize(120, 80);
    blank.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blank));
    RoadPictures pictures(QStringLiteral("road-a"), folder.path());
    // A bare QWidget draws nothing, so take() reports "blank QWidget at …" through ADD_FAILURE.
    // EXPECT_NONFATAL_FAILURE catches that failure and matches it by the substring "blank".
    EXPECT_NONFATAL_FAILURE(
        pictures.take(QStringLiteral("blank"), QStringLiteral("Nothing drawn"), blank), "blank");
}

} // namespace
