/*
 * Checks the pure layout functions behind the mix bar, storage bar and meter against tables of
 * inputs and expected x and width values. Further tests grab the painted widgets, the risk glyph
 * and the pane header and sample pixels, sizes and label state. The widget tests also confirm that
 * accessible names equal those of the free functions for the same data. Pixel checks rely on
 * grabOf showing the widget first and on near's tolerance of under 8 per channel.
 */
#include "screens/components/ComponentGeometry.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/Meter.h"
#include "screens/components/MixBar.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/StorageBar.h"
#include "screens/components/Theme.h"
#include "screens/panes/PaneHeader.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;

namespace {

// Decimal gigabyte, matching the units the accessible names print: 118 * GB reads as "118 GB".
constexpr std::int64_t GB = 1'000'000'000;

// Expected left edge and width of one segment, in points.
struct Width {
    qreal x;
    qreal width;
};

// The ASSERT stops before indexing when the counts differ; coordinates are compared within 1e-9
// because segments are computed in floating point.
void expectSegments(const QList<BarSegment>& got, const std::vector<Width>& want) {
    ASSERT_EQ(got.size(), qsizetype(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[qsizetype(i)].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[qsizetype(i)].width, want[i].width, 1e-9);
    }
}

TEST(MixBarGeometry, SegmentsTable) {
    using R = RiskGroup;
    struct Row {
        const char* name;
        QList<MixPart> parts;
        qreal width;
        std::vector<Width> want;
    };
    // In these rows the parts share the width less one point per drawn part: 102 with two parts
    // leaves 100, split 75 and 25 for bytes of 3 and 1, and 51 with one part leaves 50. A part
    // whose share is far under a point is raised to 2 while the first keeps its exact share. With
    // no width, each part gets the minimum 2, at x 0 and 3.
    const Row rows[] = {
        // Two parts on 102: 100 left after the 2 points of spacing.
        {"split by bytes", {{R::UsuallySafe, 3}, {R::Redownload, 1}}, 102, {{0, 75}, {76, 25}}},
        {"a tiny part keeps 2",
         {{R::UsuallySafe, 50 * GB}, {R::Personal, 3}},
         202,
         {{0, 200.0 * 50 * GB / (50 * GB + 3)}, {200.0 * 50 * GB / (50 * GB + 3) + 1, 2}}},
        {"zero and negative dropped",
         {{R::YourData, 0}, {R::Personal, -5}, {R::Unknown, 10}},
         51,
         {{0, 50}}},
        {"all zero: track only", {{R::UsuallySafe, 0}, {R::Redownload, 0}}, 100, {}},
        {"order kept, never sorted",
         {{R::Personal, 1}, {R::UsuallySafe, 3}},
         102,
         {{0, 25}, {26, 75}}},
        {"no width: minimum 2 each",
         {{R::UsuallySafe, 1}, {R::Redownload, 1}},
         0,
         {{0, 2}, {3, 2}}},
    };
    // Each row is traced by name, so a failure points at its table entry.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectSegments(mixBarSegments(row.parts, row.width), row.want);
    }
}

TEST(MixBarGeometry, ColoursFollowTheGroupsAndHugeCountsDoNotOverflow) {
    // Adding two int64 maxima would overflow 64-bit integers, so equal widths of 100 each on 202
    // show that shares come out right for such counts.
    const QList<BarSegment> segments =
        mixBarSegments({{RiskGroup::Personal, std::numeric_limits<std::int64_t>::max()},
                        {RiskGroup::UsuallySafe, std::numeric_limits<std::int64_t>::max()}},
                       202);
    ASSERT_EQ(segments.size(), 2);
    // Colours are checked by exact RGB for each group, in the parts' order.
    EXPECT_EQ(segments[0].colour, QColor(207, 59, 55));
    EXPECT_EQ(segments[1].colour, QColor(35, 147, 79));
    EXPECT_NEAR(segments[0].width, 100, 1e-6);
    EXPECT_NEAR(segments[1].width, 100, 1e-6);
}

TEST(MixBarGeometry, AccessibleNameReadsThePartsDrawnInOrder) {
    using R = RiskGroup;
    struct Row {
        const char* name;
        QList<MixPart> parts;
        const char* want;
    };
    // Each part is read in drawn order as a formatted size and the group's short title.
    // 2,100,000,000 bytes reads as "2.1 GB", a count of 1 reads as "1 byte", and parts of 0 or
    // less are skipped, giving an empty name.
    const Row rows[] = {
        {"three parts",
         {{R::UsuallySafe, 2'100'000'000}, {R::Redownload, 840'000'000}, {R::Personal, 12'000'000}},
         "2.1 GB usually safe, 840 MB re-downloadable, 12 MB likely personal"},
        {"every group's short title",
         {{R::YourData, 1}, {R::Unknown, 2}, {R::Protected, 3}},
         "1 byte could hold your data, 2 bytes not recognized, 3 bytes protected"},
        {"zero and negative are not read", {{R::UsuallySafe, 0}, {R::Personal, -1}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mixBarAccessibleName(row.parts), QString::fromUtf8(row.want));
    }
    // The widget's accessible name must equal the function's for the same parts.
    MixBar bar;
    bar.setParts(rows[0].parts);
    EXPECT_EQ(bar.accessibleName(), QString::fromUtf8(rows[0].want));
}

// Every category gets the fixed RGB (10, 20, 30), so the colour check below can see it passed
// through to the segment.
DiskSummary::Category category(const char* name, std::int64_t bytes) {
    return {QString::fromUtf8(name), bytes, {10, 20, 30}};
}

TEST(StorageBarGeometry, SegmentsTable) {
    struct Row {
        const char* name;
        std::vector<DiskSummary::Category> categories;
        std::int64_t total;
        qreal width;
        std::vector<Width> want;
    };
    // Width is the category's share of the total times the full width, with no spacing taken off:
    // 25 of 100 on 200 gives 50, and the next segment starts at 51. A zero category still gets
    // width 1, and a total of 0 is treated as 1, so 1 byte on 300 fills all 300.
    const Row rows[] = {
        {"share of the total, no spacing taken off",
         {category("Applications", 25), category("Your files", 50)},
         100,
         200,
         {{0, 50}, {51, 100}}},
        {"a category of 0 bytes still shows 1", {category("App data", 0)}, 100, 200, {{0, 1}}},
        {"total 0 divides by 1", {category("Your files", 1)}, 0, 300, {{0, 300}}},
        {"no categories", {}, 100, 200, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectSegments(storageBarSegments(row.categories, row.total, row.width), row.want);
    }
    EXPECT_EQ(storageBarSegments({category("x", 1)}, 1, 10)[0].colour, QColor(10, 20, 30));
}

TEST(StorageBarGeometry, AccessibleNameNamesEachCategory) {
    const std::vector<DiskSummary::Category> categories = {category("Applications", 31'200'000'000),
                                                           category("Your files", 118 * GB)};
    EXPECT_EQ(storageBarAccessibleName(categories),
              QStringLiteral("Applications 31.2 GB, Your files 118 GB"));
    StorageBar bar;
    bar.setContents(categories, 500 * GB);
    EXPECT_EQ(bar.accessibleName(), storageBarAccessibleName(categories));
    // After setContents the bar is 14 points tall.
    EXPECT_EQ(bar.height(), 14);
}

TEST(MeterGeometry, FractionIsClamped) {
    struct Row {
        double fraction;
        qreal want;
    };
    // Fractions are clamped to 0..1 before scaling by 110: 1.7 and infinity give the full 110,
    // while negatives and NaN give 0.
    const Row rows[] = {{0.5, 55},
                        {1.7, 110},
                        {-0.2, 0},
                        {std::nan(""), 0},
                        {std::numeric_limits<double>::infinity(), 110},
                        {0, 0},
                        {1, 110}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fraction);
        EXPECT_DOUBLE_EQ(meterFillWidth(row.fraction, 110), row.want);
    }
    Meter meter(0.3, Theme::green());
    // A meter made with 0.3 still measures 110 by 6.
    EXPECT_EQ(meter.size(), QSize(110, 6));
}

// Pixels at a few computed places of the painted components.
QImage grabOf(QWidget& widget) {
    // Shown first so the widget takes its given size and style before it is grabbed.
    widget.show();
    return widget.grab().toImage();
}

// Colours match when each channel differs by less than 8, which tolerates small shifts from
// blending.
bool near(const QColor& got, const QColor& want) {
    return std::abs(got.red() - want.red()) < 8 && std::abs(got.green() - want.green()) < 8 &&
           std::abs(got.blue() - want.blue()) < 8;
}

TEST(PaintedComponents, ATinyMixBarPartIsTwoPixelsAndAZeroDiskCategoryOne) {
    MixBar mix;
    // 303 points less 3 for three parts leaves 300, so each 50 GB part gets about 150 and the
    // 3-byte part is raised to 2.
    mix.resize(303, 10);
    mix.setParts({{RiskGroup::UsuallySafe, 50 * GB},
                  {RiskGroup::Personal, 3},
                  {RiskGroup::Redownload, 50 * GB}});
    const QImage mixImage = grabOf(mix);
    const QColor red(207, 59, 55);
    const QColor blue(43, 118, 201);
    // 150 for the first part, its gap, 2 for the tiny one, a gap, the last.
    EXPECT_TRUE(near(mixImage.pixelColor(151, 5), red));
    EXPECT_TRUE(near(mixImage.pixelColor(152, 5), red));
    // Pixel 153 is the gap after the tiny part, so it shows neither part's colour.
    EXPECT_FALSE(near(mixImage.pixelColor(153, 5), red));
    EXPECT_FALSE(near(mixImage.pixelColor(153, 5), blue));
    EXPECT_TRUE(near(mixImage.pixelColor(154, 5), blue));

    StorageBar disk;
    disk.resize(200, 14);
    const QColor apps(200, 0, 0);
    const QColor files(0, 0, 200);
    disk.setContents(
        {{QStringLiteral("Apps"), 0, {200, 0, 0}}, {QStringLiteral("Files"), 50, {0, 0, 200}}},
        100);
    const QImage diskImage = grabOf(disk);
    // Apps: 1 wide at 0 (under the border, so only its hue shows); the gap; Files from 2 to 102.
    EXPECT_GT(diskImage.pixelColor(0, 7).red(), diskImage.pixelColor(0, 7).blue());
    EXPECT_FALSE(near(diskImage.pixelColor(1, 7), apps));
    EXPECT_FALSE(near(diskImage.pixelColor(1, 7), files));
    EXPECT_TRUE(near(diskImage.pixelColor(2, 7), files));
    EXPECT_TRUE(near(diskImage.pixelColor(101, 7), files));
    // Pixel 103 lies past Files' end at 102, so it must not be Files' colour.
    EXPECT_FALSE(near(diskImage.pixelColor(103, 7), files));
}

TEST(RiskGlyph, FrontTextsAndTheLockForProtected) {
    struct Row {
        RiskGroup group;
        std::optional<QString> text;
    };
    // Each group has its own front text; Protected returns nullopt, so its front is not drawn from
    // text.
    const Row rows[] = {
        {RiskGroup::UsuallySafe, QStringLiteral("\u2713")},
        {RiskGroup::Redownload, QStringLiteral("\u2193")},
        {RiskGroup::YourData, QStringLiteral("!")},
        {RiskGroup::Personal, QStringLiteral("!!")},
        {RiskGroup::Unknown, QStringLiteral("?")},
        {RiskGroup::Protected, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.group.rawValue().toStdString());
        EXPECT_EQ(riskGlyphText(row.group), row.text);
        // The badge is drawn in the group's colour: its back tint and front.
        RiskGlyph glyph(row.group, 26);
        EXPECT_EQ(glyph.size(), QSize(26, 26));
        const QImage image = grabOf(glyph);
        const QColor colour = toQColor(row.group.color());
        bool front = false;
        // Scans the 14 by 14 centre, from 6 to 19 on each axis, for one pixel exactly in the
        // group's colour and stops at the first; blended edge pixels alone would not match
        // exactly.
        for (int y = 6; y < 20 && !front; ++y)
            for (int x = 6; x < 20 && !front; ++x)
                front = image.pixelColor(x, y).rgb() == colour.rgb();
        EXPECT_TRUE(front) << "front layer in full colour";
    }
}

TEST(PaneHeader, BadgeOnlyWithAGroupAndTextsCutToOneAndFourLines) {
    // Repeated 16 times, the text is far wider than 420 points, so the title is cut to one elided
    // line and the subtitle to four.
    const QString longText = QStringLiteral("Caches and leftovers of programs ").repeated(16);
    PaneHeader header(RiskGroup::Personal, longText, longText);
    header.resize(420, 200);
    header.show();
    ASSERT_NE(header.glyph(), nullptr);
    EXPECT_EQ(header.glyph()->group(), RiskGroup::Personal);
    EXPECT_EQ(header.glyph()->size(), QSize(26, 26));
    const int width = header.titleLabel()->width();
    EXPECT_EQ(header.titleLabel()->shownLines(width).size(), 1);
    EXPECT_TRUE(header.titleLabel()->isElided());
    EXPECT_EQ(header.subtitleLabel()->shownLines(header.subtitleLabel()->width()).size(), 4);
    EXPECT_TRUE(header.subtitleLabel()->isElided());

    // Clearing the group removes the badge, so glyph() returns null.
    header.setGroup(std::nullopt);
    EXPECT_EQ(header.glyph(), nullptr);
    PaneHeader plain(std::nullopt, QStringLiteral("History"), QStringLiteral("2 cleanups"));
    EXPECT_EQ(plain.glyph(), nullptr);
    plain.resize(420, 100);
    plain.show();
    EXPECT_FALSE(plain.titleLabel()->isElided());
    // Without a badge the text starts at the leading margin.
    EXPECT_EQ(plain.titleLabel()->x(), 20);
}

} // namespace
