#include "Gallery.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qm::test;

namespace {

using GalleryCase = std::tuple<GalleryRow, qreal>;

class GalleryRowTest : public testing::TestWithParam<GalleryCase> {};

// Every state draws something at each pixel ratio, without a Qt warning
// (the test main fails the case on one).
TEST_P(GalleryRowTest, Draws) {
    const auto& [row, ratio] = GetParam();
    const QImage image = renderRow(row, ratio);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(hasContent(image));
    EXPECT_EQ(image.devicePixelRatio(), ratio);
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

TEST(Gallery, NamesAreUniqueAndDescribed) {
    QSet<QString> names;
    for (const GalleryRow& row : galleryRows()) {
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names.insert(row.name);
        EXPECT_FALSE(row.description.isEmpty()) << row.name.toStdString();
    }
}

} // namespace
