/*
 * Helpers that list delegates call to paint a row: the style's background and selection, a focus
 * band, the risk badge, and where the check box goes. The focus band takes FocusRing's width and
 * colour rule, judged against the row's own fill, so a focused row and a focus ring are marked
 * alike.
 */
#include "screens/components/RowPainting.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QWidget>

namespace qm {

QStyle* rowStyle(const QWidget* widget) {
    return widget ? widget->style() : QApplication::style();
}

QRect rowCheckboxRect(const QRect& row, const QWidget* widget, int margin) {
    QStyle* style = rowStyle(widget);
    // The indicator's size comes from the style. For a 20-high row and a 13-high indicator, the
    // box's top sits 3 below the row's top ((20 − 13) / 2 in integers).
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    return {row.left() + margin, row.top() + (row.height() - h) / 2, w, h};
}

void paintRowBackground(QPainter* painter, QStyleOptionViewItem option, const QWidget* widget) {
    // Text and check indicator are cleared on this copy, so the panel primitive draws only the
    // background and selection.
    option.text.clear();
    option.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    rowStyle(widget)->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    // The band sits one pixel inside the row's rectangle.
    paintRowFocus(painter, QRectF(option.rect).adjusted(1, 1, -1, -1), option, rowFill(option));
}

void paintRowGlyph(QPainter* painter, const QRectF& square, RiskGroup group,
                   const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_Selected) {
        // The back is a square on the smaller side of `square`, centred, with corners of 30% of
        // that side.
        const qreal size = std::min(square.width(), square.height());
        QPainterPath back;
        back.addRoundedRect(
            QRectF(square.center().x() - size / 2, square.center().y() - size / 2, size, size),
            0.3 * size, 0.3 * size);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(back, option.palette.color(QPalette::Base));
        painter->restore();
    }
    paintRiskGlyph(*painter, square, group);
}

bool rowHasKeyboardFocus(const QStyleOptionViewItem& option) {
    // HasFocus alone would mark the row even when the option doesn't carry
    // State_KeyboardFocusChange as well.
    return (option.state & QStyle::State_HasFocus) &&
           (option.state & QStyle::State_KeyboardFocusChange);
}

QColor rowFill(const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::Active, QPalette::Highlight);
    return option.palette.color(QPalette::Base);
}

void paintRowFocus(QPainter* painter, const QRectF& rect, const QStyleOptionViewItem& option,
                   const QColor& behind, qreal radius) {
    if (!rowHasKeyboardFocus(option))
        return;
    const qreal width = FocusRing::kWidth;
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    band.addRoundedRect(rect, radius, radius);
    // With the default radius 4 and width 2, the inner edge is rounded by 2. The odd-even fill
    // leaves the inside empty.
    band.addRoundedRect(rect.adjusted(width, width, -width, -width), qMax(0.0, radius - width),
                        qMax(0.0, radius - width));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(band, FocusRing::colourOn(behind));
    painter->restore();
}

QString oneLine(QString text) {
    // Each break character becomes one blank in place, so the length is kept: "a\r\nb" becomes
    // "a", two blanks, "b".
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

} // namespace qm
