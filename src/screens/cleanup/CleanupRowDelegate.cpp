/*
 * Paints each cleanup row straight from the model's roles: the style's background, a checkbox
 * (faded and disabled for manual rows), the risk glyph, the size at the right edge, the disposal
 * label to its left, and name over detail in the width left. checkboxRect and glyphRect are
 * static, so the view, paint and editorEvent all use the same geometry. A left click inside the
 * checkbox is taken from the list and emitted as pickToggled on release; other mouse events go to
 * the base delegate.
 */
#include "screens/cleanup/CleanupRowDelegate.h"

#include "screens/cleanup/CleanupListModel.h"
#include "screens/components/ComponentGeometry.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Theme.h"
#include "support/ByteCount.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qm {

namespace {
// kMargin is the inset at both row edges, kGap the space between parts, kGlyph the glyph square's
// side, and kSizeWidth the minimum width of the size column.
constexpr int kMargin = 10;
constexpr int kGap = 10;
constexpr int kGlyph = 18;
constexpr int kSizeWidth = 70;

} // namespace

CleanupRowDelegate::CleanupRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect CleanupRowDelegate::checkboxRect(const QRect& row, const QWidget* widget) {
    return rowCheckboxRect(row, widget, kMargin);
}

QRectF CleanupRowDelegate::glyphRect(const QRect& row, const QWidget* widget) {
    // The glyph starts kGap past the checkbox and is centred vertically: in a 44-pixel row at y 0
    // its top is (44 - 18) / 2 = 13.
    return {qreal(checkboxRect(row, widget).right() + 1 + kGap),
            row.top() + (row.height() - kGlyph) / 2.0, qreal(kGlyph), qreal(kGlyph)};
}

QSize CleanupRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row is kRowHeight tall; the width 200 is only a hint.
    return {200, kRowHeight};
}

void CleanupRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = rowStyle(widget);
    // Font, pen and opacity all change below; save and restore keep them from reaching the next
    // row.
    painter->save();
    // Background and selection as the style draws them, without text.
    QStyleOptionViewItem background = option;
    // initStyleOption fills the option from the index so the style draws selection and hover as
    // for any row.
    initStyleOption(&background, index);
    paintRowBackground(painter, background, widget);

    const QRect row = option.rect;
    const bool manual = index.data(CleanupListModel::ManualRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;

    QStyleOptionButton box;
    box.rect = checkboxRect(row, widget);
    box.state = QStyle::State_Active;
    // A manual row's box lacks State_Enabled and is painted at 0.3 opacity; editorEvent also emits
    // nothing for it.
    box.state |= manual ? QStyle::State_None : QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
    painter->setOpacity(manual ? 0.3 : 1.0);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    // Opacity returns to full so the rest of the row is not faded.
    painter->setOpacity(1.0);

    const QRectF glyph = glyphRect(row, widget);
    paintRowGlyph(painter, glyph,
                  RiskGroup(RiskGroup::Case(index.data(CleanupListModel::GroupRole).toInt())),
                  option);

    // On a selected row both colours become the highlighted text colour, so the secondary text
    // stays readable on the highlight.
    const QColor primary =
        selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryText();
    const QColor secondary = selected ? primary : Theme::secondaryText();

    // Size, then the label to its left, then name and detail in what is left.
    const QFont sizeFont = Theme::monospaced(Theme::TextStyle::Body);
    const QString size = formatByteCount(index.data(CleanupListModel::BytesRole).toLongLong());
    // The size column is at least 70 pixels and grows for a wider text; in a 600-pixel row at x 0,
    // right() is 599 and the column starts at 599 - 10 - 70 = 519.
    const int sizeWidth = std::max(kSizeWidth, QFontMetrics(sizeFont).horizontalAdvance(size));
    const QRect sizeRect(row.right() - kMargin - sizeWidth, row.top(), sizeWidth, row.height());
    painter->setFont(sizeFont);
    painter->setPen(primary);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);

    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics captionMetrics(caption);
    const QString label = index.data(CleanupListModel::LabelRole).toString();
    // The label gets its text width plus 2 but never more than a quarter of the row: 150 pixels in
    // a 600-pixel row, so it starts no further left than 519 - 10 - 150 = 359.
    const int labelWidth = std::min(captionMetrics.horizontalAdvance(label) + 2, row.width() / 4);
    const QRect labelRect(sizeRect.left() - kGap - labelWidth, row.top(), labelWidth, row.height());
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter,
                      captionMetrics.elidedText(label, Qt::ElideRight, labelWidth));

    const int textLeft = int(glyph.right()) + kGap;
    // Name and detail stop 8 pixels short of the label; a very narrow row clamps their width to 0.
    const int textWidth = std::max(0, labelRect.left() - 8 - textLeft);
    const QFont body = Theme::font(Theme::TextStyle::Body);
    const QFontMetrics bodyMetrics(body);
    // Name and detail are centred as one block: with a 17-pixel body and a 14-pixel caption in a
    // 44-pixel row, the name's top is (44 - 31) / 2 = 6 pixels down, integer division.
    const int top = row.top() + (row.height() - bodyMetrics.height() - captionMetrics.height()) / 2;
    painter->setFont(body);
    painter->setPen(primary);
    painter->drawText(QRect(textLeft, top, textWidth, bodyMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      bodyMetrics.elidedText(oneLine(index.data(Qt::DisplayRole).toString()),
                                             Qt::ElideRight, textWidth));
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(
        QRect(textLeft, top + bodyMetrics.height(), textWidth, captionMetrics.height()),
        // Elided to the width already; an unclipped height keeps underscores.
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
        captionMetrics.elidedText(oneLine(index.data(CleanupListModel::DetailRole).toString()),
                                  Qt::ElideMiddle, textWidth));
    painter->restore();
}

bool CleanupRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Clicks with another button or outside the box go to the base delegate, so they behave as on
    // any row.
    if (mouse->button() != Qt::LeftButton ||
        !checkboxRect(option.rect, option.widget).contains(mouse->position().toPoint()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The box takes the click; the row's selection is the list's own.
    if (type == QEvent::MouseButtonRelease && !index.data(CleanupListModel::ManualRole).toBool())
        emit pickToggled(index);
    // A press returns false so the list still handles it; the release and the double click are
    // consumed.
    return type != QEvent::MouseButtonPress;
}

} // namespace qm
