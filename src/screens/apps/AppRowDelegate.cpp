/*
 * Paints one Apps row by hand from the model's roles. The styled background goes first, then the
 * icon at the left and the size right-aligned at the right. An optional store tag sits left of the
 * size, and the name sits above the last-opened line in whatever width remains. Every row has the
 * same fixed height, and the painter's state is saved and restored around the drawing.
 */
#include "screens/apps/AppRowDelegate.h"

#include "screens/apps/AppIcons.h"
#include "screens/apps/AppListModel.h"
#include "screens/components/RowPainting.h"
#include "screens/components/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace qm {

namespace {
constexpr int kMargin = 10;
constexpr int kGap = 10;
constexpr int kSizeWidth = 70;
} // namespace

AppRowDelegate::AppRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width is nominal; every row gets kRowHeight.
    return {200, kRowHeight};
}

void AppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    painter->save();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    paintRowBackground(painter, background, widget);

    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary =
        selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryText();
    // A selected row draws both lines in the highlight text colour so they stay readable on the
    // selection.
    const QColor secondary = selected ? primary : Theme::secondaryText();

    const int iconSide = AppIcons::kRowSize;
    const QRect iconRect(row.left() + kMargin, row.top() + (row.height() - iconSide) / 2, iconSide,
                         iconSide);
    painter->drawPixmap(iconRect, index.data(AppListModel::IconRole).value<QPixmap>());

    const QFont sizeFont = Theme::monospaced(Theme::TextStyle::Body);
    const QString size = index.data(AppListModel::SizeRole).toString();
    // The size column is at least 70 px wide and grows for a longer text, so sizes line up across
    // rows unless one of them overflows.
    const int sizeWidth = std::max(kSizeWidth, QFontMetrics(sizeFont).horizontalAdvance(size));
    const QRect sizeRect(row.right() - kMargin - sizeWidth, row.top(), sizeWidth, row.height());
    painter->setFont(sizeFont);
    painter->setPen(primary);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);

    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics captionMetrics(caption);
    // An 8 px gap separates each right-hand item from whatever is drawn to its left.
    int textRight = sizeRect.left() - 8;
    if (index.data(AppListModel::AppStoreRole).toBool()) {
        const QString store = QStringLiteral("App Store");
        const int width = captionMetrics.horizontalAdvance(store) + 2;
        const QRect storeRect(textRight - width, row.top(), width, row.height());
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(storeRect, Qt::AlignRight | Qt::AlignVCenter, store);
        textRight = storeRect.left() - 8;
    }

    const int textLeft = iconRect.right() + 1 + kGap;
    // Clamped at 0 so a very narrow row elides the text to nothing rather than getting a negative
    // width.
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont body = Theme::font(Theme::TextStyle::Body);
    const QFontMetrics bodyMetrics(body);
    // Centres the two-line block vertically: body line, a 2 px gap, then the caption line. With a
    // 40 px row, a 16 px body and a 13 px caption, top = row.top() + (40 - 16 - 2 - 13) / 2 =
    // row.top() + 4.
    const int top =
        row.top() + (row.height() - bodyMetrics.height() - 2 - captionMetrics.height()) / 2;
    painter->setFont(body);
    painter->setPen(primary);
    painter->drawText(
        QRect(textLeft, top, textWidth, bodyMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        bodyMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(
        QRect(textLeft, top + bodyMetrics.height() + 2, textWidth, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        captionMetrics.elidedText(index.data(AppListModel::LastOpenedRole).toString(),
                                  Qt::ElideRight, textWidth));
    painter->restore();
}

} // namespace qm
