/*
 * Checks the screen gallery. Each gallery row, drawn at each pixel ratio, must give an image with
 * something in it, the given ratio and, where the row sets a size, that size times the ratio. Row
 * names must be unique and each row needs a description. writeGallery must write a PNG per row and
 * ratio plus a Markdown index, and report the rows that drew nothing.
 */
#include "Gallery.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm::test;

namespace {

using GalleryCase = std::tuple<GalleryRow, qreal>;

class GalleryRowTest : public testing::TestWithParam<GalleryCase> {};

// Every state draws something at each pixel ratio, without a Qt warning
// (the test main fails the case on one).
TEST_P(GalleryRowTest, Draws) {
    // Each case is one gallery row paired with one pixel ratio from the cross product made below.
    const auto& [row, ratio] = GetParam();
    const QImage image = renderRow(row, ratio);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(hasContent(image));
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    // A row with no valid size, such as QSize(), is sized by its own widget, so only rows with a
    // set size are compared; 120×40 at ratio 2 must come out 240×80.
    if (row.size.isValid()) {
        EXPECT_EQ(image.size(), row.size * ratio);
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryRowTest,
                         testing::Combine(testing::ValuesIn(galleryRows()),
                                          testing::ValuesIn(galleryPixelRatios())),
                         [](const testing::TestParamInfo<GalleryCase>& info) {
                             return galleryCaseName(std::get<0>(info.param).name,
                                                    std::get<1>(info.param));
                         });

// Names must be unique, because they become the case names and the picture file names.
TEST(Gallery, NamesAreUniqueAndDescribed) {
    QSet<QString> names;
    for (const GalleryRow& row : galleryRows()) {
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names.insert(row.name);
        EXPECT_FALSE(row.description.isEmpty()) << row.name.toStdString();
    }
}

// The pictures a person looks at: each row at each ratio beside an index
// that shows the first and links the others and the roads; a row that draws
// nothing is named as failed and left out of the index.
TEST(Gallery, WritesThePicturesAndTheirIndex) {
    const GalleryRow label{QStringLiteral("label"), QStringLiteral("A label alone"), QSize(120, 40),
                           [](GalleryContext&) { return new QLabel(QStringLiteral("Gallery")); }};
    // This row makes no widget, so it has nothing to draw and must be reported as failed.
    const GalleryRow blank{QStringLiteral("blank"), QStringLiteral("Nothing at all"), QSize(),
                           [](GalleryContext&) -> QWidget* { return nullptr; }};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pictures = folder.filePath(QStringLiteral("pictures"));

    // The returned list names the pictures that could not be drawn: both ratios of the blank row,
    // and nothing for the label row.
    EXPECT_EQ(writeGallery(pictures, {label, blank}),
              (QStringList{QStringLiteral("blank.png"), QStringLiteral("blank@2x.png")}));

    const QDir written(pictures);
    EXPECT_EQ(QImage(written.filePath(QStringLiteral("label.png"))).size(), QSize(120, 40));
    EXPECT_EQ(QImage(written.filePath(QStringLiteral("label@2x.png"))).size(), QSize(240, 80));
    EXPECT_FALSE(written.exists(QStringLiteral("blank.png")));
    QFile file(written.filePath(QStringLiteral("index.md")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(file.readAll());
    // The index opens with its heading and then the first row's section, which embeds the 1×
    // picture and links the 2× one.
    EXPECT_TRUE(index.startsWith(QStringLiteral("# Screen gallery\n\n## label\n\nA label alone\n\n"
                                                "![label](label.png)\n\n"
                                                "[label@2x.png](label@2x.png)\n\n")))
        << index.toStdString();
    // A failed row has no section, link or mention in the index.
    EXPECT_FALSE(index.contains(QStringLiteral("blank"))) << index.toStdString();
    // Every road gets a link into the roads folder.
    for (const GalleryRoad& road : galleryRoads())
        EXPECT_TRUE(index.contains(QStringLiteral("(roads/%1.md)").arg(road.name)))
            << road.name.toStdString();
}

} // namespace
