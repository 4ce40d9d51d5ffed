/*
 * Paints plan and keep rows by hand and handles clicks on the action checkbox. The static
 * `checkboxRect` and `glyphRect` define the row geometry once, and `paint`, `editorEvent` and
 * PlanListView's `checkboxRect` all use them, so drawing and hit-testing agree. Everything painted
 * comes from PlanListModel's roles. HasTickRole decides whether a box is drawn and clickable, and
 * TickableRole whether it is enabled.
 */
#include "screens/plan/PlanRowDelegate.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Theme.h"
#include "screens/plan/PlanListModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace qm {

namespace {
constexpr int kMargin = 10;
constexpr int kGap = 10;
constexpr int kGlyph = 18;
constexpr int kSizeWidth = 70;

} // namespace

PlanRowDelegate::PlanRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Shares the row-checkbox placement of the common row painting, with this delegate's leading
// margin.
QRect PlanRowDelegate::checkboxRect(const QRect& row, const QWidget* widget) {
    return rowCheckboxRect(row, widget, kMargin);
}

QRectF PlanRowDelegate::glyphRect(const QRect& row, const QWidget* widget, bool withBox) {
    // With a box, the glyph starts one gap past the box's right edge; without one, it sits at the
    // leading margin. It is always centred vertically: in a 44-pixel row the 18-pixel glyph has
    // its top 13 pixels down.
    const int left = withBox ? checkboxRect(row, widget).right() + 1 + kGap : row.left() + kMargin;
    return {qreal(left), row.top() + (row.height() - kGlyph) / 2.0, qreal(kGlyph), qreal(kGlyph)};
}

QSize PlanRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row has the same fixed height whatever its content.
    return {200, kRowHeight};
}

void PlanRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = rowStyle(widget);
    // The painter's state is saved because fonts, pens and opacity change below. `restore` at the
    // end hands it back unchanged.
    painter->save();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    paintRowBackground(painter, background, widget);

    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hasTick = index.data(PlanListModel::HasTickRole).toBool();
    if (hasTick) {
        const bool tickable = index.data(PlanListModel::TickableRole).toBool();
        QStyleOptionButton box;
        box.rect = checkboxRect(row, widget);
        box.state = QStyle::State_Active;
        // An untickable box loses State_Enabled and is drawn at 0.3 opacity. The opacity is reset
        // at once so the glyph and text draw at full strength.
        box.state |= tickable ? QStyle::State_Enabled : QStyle::State_None;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off;
        painter->setOpacity(tickable ? 1.0 : 0.3);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        painter->setOpacity(1.0);
    }

    const QRectF glyph = glyphRect(row, widget, hasTick);
    paintRowGlyph(painter, glyph,
                  RiskGroup(RiskGroup::Case(index.data(PlanListModel::GlyphRole).toInt())), option);

    // On a selected row both text colours become the highlighted-text colour so they read against
    // the selection.
    const QColor primary =
        selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryText();
    const QColor secondary = selected ? primary : Theme::secondaryText();

    // Size, then the kind to its left, then title and evidence in what is left.
    const QFont sizeFont = Theme::monospaced(Theme::TextStyle::Body);
    const QString size = index.data(PlanListModel::SizeRole).toString();
    // The size column is at least 70 pixels and widens for a longer text, so the size is never
    // cut.
    const int sizeWidth = std::max(kSizeWidth, QFontMetrics(sizeFont).horizontalAdvance(size));
    const QRect sizeRect(row.right() - kMargin - sizeWidth, row.top(), sizeWidth, row.height());
    painter->setFont(sizeFont);
    painter->setPen(primary);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, size);

    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics captionMetrics(caption);
    const QString kind = index.data(PlanListModel::KindRole).toString();
    // Laid out right to left. For a row from x=0 with width 400, a 70-pixel size starts at
    // 399-10-70=319. A 60-pixel kind gets min(62, 100)=62 pixels and starts at 319-10-62=247,
    // which leaves the title its right edge at 239.
    int textRight = sizeRect.left() - 8;
    if (!kind.isEmpty()) {
        // The kind is capped at a quarter of the row width and elided past that, so a long kind
        // can't crowd out the title.
        const int kindWidth =
            std::min(captionMetrics.horizontalAdvance(kind) + 2, std::max(0, row.width() / 4));
        const QRect kindRect(sizeRect.left() - kGap - kindWidth, row.top(), kindWidth,
                             row.height());
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(kindRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          captionMetrics.elidedText(kind, Qt::ElideRight, kindWidth));
        textRight = kindRect.left() - 8;
    }

    // The title and secondary line take whatever lies between the glyph and the kind (or size).
    // The width is clamped at zero on narrow rows.
    const int textLeft = int(glyph.right()) + kGap;
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont body = Theme::font(Theme::TextStyle::Body);
    const QFontMetrics bodyMetrics(body);
    // Centres the title line and caption line together as one block. With a 44-pixel row, 17-pixel
    // body and 14-pixel caption, the block starts at (44-31)/2=6 pixels down.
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
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        captionMetrics.elidedText(oneLine(index.data(PlanListModel::SecondaryRole).toString()),
                                  Qt::ElideRight, textWidth));
    painter->restore();
}

bool PlanRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    // Only mouse presses, releases and double-clicks are examined. Other events get the default
    // handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A click that isn't the left button, lands on a keep row or misses the box is left to the
    // default handling, and so to the list.
    if (mouse->button() != Qt::LeftButton || !index.data(PlanListModel::HasTickRole).toBool() ||
        !checkboxRect(option.rect, option.widget).contains(mouse->position().toPoint()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The box takes the click (a dimmed one too, so the click doesn't fall
    // through to the row); the row's selection stays the list's own.
    if (type == QEvent::MouseButtonRelease && index.data(PlanListModel::TickableRole).toBool())
        emit tickToggled(index);
    // A press returns false so the list still handles it. A release or double-click on the box is
    // consumed, so the list's default release handling doesn't act on a box click.
    return type != QEvent::MouseButtonPress;
}

} // namespace qm
