/*
 * Helpers for painting list rows: which style to use, where a checkbox sits in a row, a row
 * background drawn without text or check, and a text folded onto one line.
 */
#include "screens/main/RowPainting.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace qm {

QStyle* rowStyle(const QWidget* widget) {
    // With no widget, the application's style.
    return widget ? widget->style() : QApplication::style();
}

QRect rowCheckboxRect(const QRect& row, const QWidget* widget, int margin) {
    QStyle* style = rowStyle(widget);
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    // Inset by margin from the left and centred vertically: a 40-tall row with an 18-tall
    // indicator puts its top at row.top() + 11.
    return {row.left() + margin, row.top() + (row.height() - h) / 2, w, h};
}

void paintRowBackground(QPainter* painter, QStyleOptionViewItem option, const QWidget* widget) {
    // option is taken by value, so clearing the text and the check flag only affects this draw;
    // the panel still paints selection and hover.
    option.text.clear();
    option.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    rowStyle(widget)->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
}

QString oneLine(QString text) {
    // Each line or paragraph break becomes one space, keeping the text's length.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

} // namespace qm
