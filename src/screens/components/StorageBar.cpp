/*
 * Draws a fixed-height bar clipped to a rounded rectangle, one filled segment per category as
 * storageBarSegments lays them out against the total and the width, then a faint one-pixel border.
 * setContents stores the categories and total, names the widget for accessibility from the
 * categories, and repaints.
 */
#include "screens/components/StorageBar.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

StorageBar::StorageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StorageBar::setContents(const std::vector<DiskSummary::Category>& categories,
                             std::int64_t total) {
    categories_ = categories;
    total_ = total;
    setAccessibleName(storageBarAccessibleName(categories_));
    update();
}

void StorageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(rect());
    QPainterPath shape;
    shape.addRoundedRect(bar, 4, 4);
    painter.save();
    painter.setClipPath(shape);
    for (const BarSegment& segment : storageBarSegments(categories_, total_, bar.width()))
        painter.fillRect(QRectF(segment.x, 0, segment.width, bar.height()), segment.colour);
    // Restoring drops the clip before the border is drawn.
    painter.restore();
    // The border lies wholly inside the shape.
    painter.setPen(QPen(Theme::tint(Theme::secondaryText(), 0.35), 1));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half pixel, from 4 to 3.5, so the border follows the clipped
    // corners.
    painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
}

} // namespace qm
