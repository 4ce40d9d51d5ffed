#include "Gallery.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qm::test;

namespace {

class GalleryRowTest : public testing::TestWithParam<GalleryRow> {};

// Every state draws something, without a Qt warning (the test main fails
// the case on one).
TEST_P(GalleryRowTest, Draws) {
    const QImage image = renderRow(GetParam());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(hasContent(image));
    if (GetParam().size.isValid()) {
        EXPECT_EQ(image.size(), GetParam().size);
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryRowTest, testing::ValuesIn(galleryRows()),
                         [](const testing::TestParamInfo<GalleryRow>& info) {
                             QString name = info.param.name;
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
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
