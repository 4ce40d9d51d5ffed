/*
 * A fixed-size widget that paints its group's badge into a side-by-side square through
 * paintRiskGlyph. setGroup repaints only when the group changes.
 */
#include "screens/components/RiskGlyph.h"

#include "screens/components/ComponentGeometry.h"

#include <QPainter>
#include <cmath>

namespace qm {

RiskGlyph::RiskGlyph(RiskGroup group, qreal side, QWidget* parent)
    : QWidget(parent), group_(group), side_(side) {
    setFixedSize(sizeHint());
}

void RiskGlyph::setGroup(RiskGroup group) {
    if (group == group_)
        return;
    group_ = group;
    update();
}

QSize RiskGlyph::sizeHint() const {
    // A fractional side rounds up, so 13.5 gives a 14 by 14 widget and the badge is never cut.
    const int side = int(std::ceil(side_));
    return {side, side};
}

void RiskGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRiskGlyph(painter, QRectF(0, 0, side_, side_), group_);
}

} // namespace qm
