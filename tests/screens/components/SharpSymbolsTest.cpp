#include "FixtureModel.h"
#include "screens/components/CircleIcon.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Theme.h"
#include "screens/home/WelcomeView.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;

namespace {

// Blocks of 2 by 2 device pixels in `area` (points) of a ratio-2 picture
// that are not one flat colour. A symbol drawn from a ratio-1 pixmap and
// blown up is made only of flat blocks.
int detailedBlocks(const QImage& image, const QRect& area) {
    int detailed = 0;
    for (int y = area.top() * 2; y < (area.bottom() + 1) * 2; y += 2)
        for (int x = area.left() * 2; x < (area.right() + 1) * 2; x += 2) {
            const QRgb first = image.pixel(x, y);
            if (image.pixel(x + 1, y) != first || image.pixel(x, y + 1) != first ||
                image.pixel(x + 1, y + 1) != first)
                ++detailed;
        }
    return detailed;
}

// `widget` drawn into a ratio-2 image, as the gallery and a denser screen
// than the widget's own draw it.
QImage renderedAtTwo(QWidget& widget) {
    widget.adjustSize();
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

struct SymbolCase {
    const char* name;
    // Draws the picture at ratio 2 and says where its symbol lies.
    std::function<std::pair<QImage, QRect>()> draw;
};

const SymbolCase kCases[] = {
    {"symbol label",
     [] {
         SymbolLabel label(Symbols::Id::Info, Theme::secondaryText(), 16);
         label.setFixedSize(16, 16);
         return std::pair(renderedAtTwo(label), QRect(0, 0, 16, 16));
     }},
    {"empty state",
     [] {
         EmptyStateView view(Symbols::Id::Clock, QStringLiteral("No cleanups yet"), QString());
         view.resize(300, 200);
         QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
         image.setDevicePixelRatio(2);
         image.fill(Qt::white);
         view.render(&image);
         const QWidget* symbol = view.findChild<SymbolLabel*>();
         const QRect place(symbol->geometry().center().x() - 20, symbol->geometry().top(), 40, 40);
         return std::pair(image, place);
     }},
    {"welcome's program icon",
     [] {
         qm::test::FixtureModel fixture;
         WelcomeView view(fixture.model());
         view.resize(900, 600);
         QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
         image.setDevicePixelRatio(2);
         image.fill(Qt::white);
         view.render(&image);
         QWidget* largest = nullptr;
         for (SymbolLabel* label : view.findChildren<SymbolLabel*>())
             if (!largest || label->width() > largest->width())
                 largest = label;
         const QRect place(largest->mapTo(&view, largest->rect().center()) - QPoint(48, 48),
                           QSize(96, 96));
         return std::pair(image, place);
     }},
    {"circle icon",
     [] {
         CircleIcon icon(36);
         icon.setSymbol(Symbols::Id::CheckCircleFilled, Theme::green());
         return std::pair(renderedAtTwo(icon), QRect(9, 9, 18, 18));
     }},
    {"protected badge",
     [] {
         RiskGlyph glyph(RiskGroup::Protected, 26);
         return std::pair(renderedAtTwo(glyph), QRect(7, 7, 12, 12));
     }},
    {"history row symbol",
     [] {
         SectionedListModel model;
         SectionedListModel::Item item;
         item.id = QStringLiteral("a");
         item.title = QStringLiteral("Browser cache");
         item.symbol = Symbols::Id::TrashCircleFilled;
         item.symbolColour = Theme::green();
         model.setSections({{QStringLiteral("Mar 2"), {item}}});
         SectionedListDelegate delegate{QString()};
         QImage image(880, 88, QImage::Format_ARGB32_Premultiplied);
         image.setDevicePixelRatio(2);
         image.fill(Qt::white);
         QPainter painter(&image);
         QStyleOptionViewItem option;
         option.rect = QRect(0, 0, 440, 44);
         option.state = QStyle::State_Enabled;
         delegate.paint(&painter, option, model.index(1));
         painter.end();
         return std::pair(image, QRect(10, 13, 18, 18));
     }},
};

} // namespace

// Symbols drawn into a denser picture than their widget's screen come from
// pixmaps of that density: edges show detail finer than a point.
TEST(SharpSymbols, SymbolsDrawnAtRatioTwoAreSharp) {
    for (const SymbolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto [image, place] = c.draw();
        EXPECT_GT(detailedBlocks(image, place), 4);
    }
}
