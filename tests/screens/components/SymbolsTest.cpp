/*
 * Checks that every symbol renders in its tint at small and large sizes, that symbol names are
 * unique, that pixmaps are cached per symbol, colour, size and pixel ratio, that the colour's
 * alpha is kept, and that the app icon keeps its own colours. The coverage helper turns a pixmap
 * into two counts, and the tests compare those counts against limits derived from the pixel size.
 */
#include "screens/components/Symbols.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Counts pixels drawn at all and pixels of exactly the tint (opaque ones).
struct Coverage {
    int drawn = 0;
    int foreign = 0; // drawn in some other colour than the tint
};

// Converts to ARGB32 so that pixelColor reports alpha the same way whatever format the pixmap
// used. Fully transparent pixels are skipped. Only fully opaque pixels are checked against the
// tint, so partly transparent antialiased edges never count as foreign.
Coverage coverage(const QPixmap& pixmap, const QColor& tint) {
    Coverage c;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++c.drawn;
            // rgb() drops alpha, so only the colour is compared.
            if (pixel.alpha() == 255 && pixel.rgb() != tint.rgb())
                ++c.foreign;
        }
    }
    return c;
}

TEST(Symbols, EverySymbolDrawsInItsTintAtSmallAndLargeSizes) {
    const QColor tint(207, 59, 55);
    // Requiring at least 32 symbols keeps the loop from passing trivially on an empty list.
    ASSERT_GE(Symbols::all().size(), 32);
    for (Symbols::Id id : Symbols::all()) {
        for (int px : {16, 48}) {
            SCOPED_TRACE(Symbols::name(id).toStdString() + " at " + std::to_string(px));
            const QPixmap pixmap = Symbols::pixmap(id, tint, px);
            ASSERT_EQ(pixmap.size(), QSize(px, px));
            const Coverage c = coverage(pixmap, tint);
            // A missing or unreadable file renders nothing at all.
            EXPECT_GT(c.drawn, px * px / 40);
            // The floor is an integer division, so it is 6 pixels at 16 px and 57 pixels at 48 px.
            // The ceiling rejects a symbol that fills every pixel as a solid square.
            EXPECT_LT(c.drawn, px * px);
            EXPECT_EQ(c.foreign, 0);
        }
    }
}

TEST(Symbols, NamesAreUniqueFileNames) {
    QSet<QString> names;
    for (Symbols::Id id : Symbols::all()) {
        const QString name = Symbols::name(id);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
}

TEST(Symbols, PixmapsAreKeptSoRepaintingRendersNothing) {
    Symbols::clearCache();
    const QPixmap first = Symbols::pixmap(Symbols::Id::Trash, Qt::black, 24);
    const QPixmap again = Symbols::pixmap(Symbols::Id::Trash, Qt::black, 24);
    // renderCount counts renders since clearCache. The second identical request must reuse the
    // first pixmap, which the equal cacheKey confirms.
    EXPECT_EQ(Symbols::renderCount(), 1);
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    // Another colour, size or pixel ratio is another picture.
    Symbols::pixmap(Symbols::Id::Trash, Qt::red, 24);
    Symbols::pixmap(Symbols::Id::Trash, Qt::black, 16);
    const QPixmap sharp = Symbols::pixmap(Symbols::Id::Trash, Qt::black, 24, 2.0);
    // The four renders are the first black one, the red one, the 16 px one and the ratio-2 one.
    EXPECT_EQ(Symbols::renderCount(), 4);
    // A 24 px logical size at pixel ratio 2 is 48 device pixels.
    EXPECT_EQ(sharp.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
}

TEST(Symbols, TintKeepsTheColoursAlpha) {
    const QColor faint(0, 0, 255, 100);
    const QImage image = Symbols::pixmap(Symbols::Id::Circle, faint, 48).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            maxAlpha = qMax(maxAlpha, image.pixelColor(x, y).alpha());
    // An alpha of 100 is the most any pixel may reach. The lower bound of 80 leaves room for edge
    // blending while still showing that the colour's alpha was applied.
    EXPECT_GT(maxAlpha, 80);
    EXPECT_LE(maxAlpha, 100);
}

TEST(Symbols, IconGivesTheTintedPictureAndTheAppIconHasItsOwnColours) {
    const QIcon icon = Symbols::icon(Symbols::Id::Check, QColor(35, 147, 79));
    const QPixmap pixmap = icon.pixmap(20, 20);
    EXPECT_EQ(pixmap.size(), QSize(20, 20));
    EXPECT_EQ(coverage(pixmap, QColor(35, 147, 79)).foreign, 0);
    EXPECT_GT(coverage(pixmap, QColor(35, 147, 79)).drawn, 0);

    const QImage app = Symbols::appIcon(96).toImage();
    ASSERT_EQ(app.size(), QSize(96, 96));
    QSet<QRgb> colours;
    // Every fourth pixel is sampled, 24 by 24 samples at 96 px. More than two distinct values
    // shows the icon is not a single tint over transparency.
    for (int y = 0; y < app.height(); y += 4)
        for (int x = 0; x < app.width(); x += 4)
            colours.insert(app.pixel(x, y));
    EXPECT_GT(colours.size(), 2);
    // A zero size gives a null pixmap rather than an empty picture.
    EXPECT_TRUE(Symbols::pixmap(Symbols::Id::Home, Qt::black, 0).isNull());
}

} // namespace
