/*
 * Lays items out like words: left to right, moving to a new line when the next item would cross
 * the right edge. Measuring for heightForWidth and placing in setGeometry both run arrange, so the
 * height reported matches the layout that is placed. Empty items are skipped everywhere; the
 * layout owns its items, deleting them when destroyed, and takeAt hands one back to the caller.
 */
#include "screens/home/WrappingRow.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace qm {

WrappingRow::WrappingRow(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrappingRow::~WrappingRow() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRow::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int WrappingRow::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* WrappingRow::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* WrappingRow::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations WrappingRow::expandingDirections() const {
    return {};
}

bool WrappingRow::hasHeightForWidth() const {
    return true;
}

int WrappingRow::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRow::minimumSize() const {
    // Each dimension takes the largest of any item, so with items of 100×20 and 60×30 the minimum
    // is 100×30 plus margins: one item per line.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRow::sizeHint() const {
    // The hint puts all items on one line: three items 50, 60 and 70 wide with spacing 8 give a
    // width of 196.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing_;
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void WrappingRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRow::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    struct Placed {
        QLayoutItem* item;
        int x;
        QSize size;
    };
    std::vector<Placed> line;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    const auto endLine = [&] {
        if (place)
            for (const Placed& shown : line) {
                // Items are centred in their line by halving the difference: a 20-high item in a
                // 30-high line starts 5 lower.
                const QRect at(QPoint(shown.x, y + (lineHeight - shown.size.height()) / 2),
                               shown.size);
                shown.item->setGeometry(QStyle::visualRect(direction, area, at));
            }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // An item wider than the row gets the row's width.
        size.setWidth(std::min(size.width(), std::max(area.width(), 0)));
        // The first item of a line always stays there, however wide. With the area running from 0
        // to 200 and spacing 8, items 120 and 90 wide break onto two lines, since 128 + 90 passes
        // 200.
        if (!line.empty() && x + size.width() > area.x() + area.width()) {
            endLine();
            y += lineHeight + lineSpacing_;
            x = area.x();
            lineHeight = 0;
        }
        line.push_back({item, x, size});
        x += size.width() + spacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    endLine();
    // The height counts from the rect's top through the last line, plus both margins; with no
    // items it is just the margins.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace qm
