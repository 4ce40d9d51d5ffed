/*
 * Draws one capsule-shaped bar split into coloured segments. setParts stores the parts, names the
 * widget for accessibility from them and repaints.
 */
#include "screens/components/MixBar.h"

#include "screens/components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

MixBar::MixBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MixBar::setParts(const QList<MixPart>& parts) {
    parts_ = parts;
    setAccessibleName(mixBarAccessibleName(parts_));
    update();
}

void MixBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // Clipping to the capsule rounds the outer ends of the first and last segments, so no segment
    // needs to know where it lies.
    painter.setClipPath(capsule);
    painter.fillRect(bar, Theme::tint(Theme::secondaryText(), 0.15));
    // The segments' positions and widths come from mixBarSegments for the current width.
    for (const BarSegment& segment : mixBarSegments(parts_, bar.width()))
        painter.fillRect(QRectF(segment.x, 0, segment.width, bar.height()), segment.colour);
}

} // namespace qm
