#pragma once

#include "cleanup/RiskGroup.h"

#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QPainter;
class QStyle;
class QWidget;

namespace qm {

// What the painted list rows share.

// The widget's style, or the application's when the row is painted alone.
QStyle* rowStyle(const QWidget* widget);

// The style's check box, `margin` in from the row's leading edge and
// centred on its height: where a row's pick or tick box is drawn and hit.
QRect rowCheckboxRect(const QRect& row, const QWidget* widget, int margin);

// The row's background and selection as the style draws them, without its
// text or check indicator; `option` already holds the index's data.
void paintRowBackground(QPainter* painter, QStyleOptionViewItem option, const QWidget* widget);

// The risk badge of a row, drawn into `square`. On a selected row it sits on
// a rounded square of the list's base colour: the badge's own tint is too
// faint to carry its colour against the selection.
void paintRowGlyph(QPainter* painter, const QRectF& square, RiskGroup group,
                   const QStyleOptionViewItem& option);

// Outside text on one line: line and paragraph breaks read as blanks.
QString oneLine(QString text);

} // namespace qm
