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
// text or check indicator, and the focus mark of a focused list's current
// row; `option` already holds the index's data.
void paintRowBackground(QPainter* painter, QStyleOptionViewItem option, const QWidget* widget);

// The risk badge of a row, drawn into `square`. On a selected row it sits on
// a rounded square of the list's base colour: the badge's own tint is too
// faint to carry its colour against the selection.
void paintRowGlyph(QPainter* painter, const QRectF& square, RiskGroup group,
                   const QStyleOptionViewItem& option);

// Whether the row is the current row of a list the keyboard has focused.
bool rowHasKeyboardFocus(const QStyleOptionViewItem& option);

// The focus mark of a list's current row: a two-pixel band just inside
// `rect` (rounded by `radius`) in the focus ring's colour for `behind`, the
// row's own fill. Nothing unless the row has the keyboard's focus: the
// styles' own mark is a dotted line next to invisible, and without it a
// focused list looks the same as one without focus.
void paintRowFocus(QPainter* painter, const QRectF& rect, const QStyleOptionViewItem& option,
                   const QColor& behind, qreal radius = 4);
// The fill a row of `option` shows: the selection colour or the list's base.
QColor rowFill(const QStyleOptionViewItem& option);

// Outside text on one line: line and paragraph breaks read as blanks.
QString oneLine(QString text);

} // namespace qm
