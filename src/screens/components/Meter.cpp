/*
 * Paints a gauge as a full-width rounded track in a faint tint of the colour, then a filled
 * capsule from the leading edge whose width meterFillWidth derives from the fraction. Each setter
 * stores its value and calls update, so the change shows at the next paint.
 */
#include "screens/components/Meter.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/Theme.h"

#include <QPainter>

namespace qm {

Meter::Meter(double fraction, const QColor& colour, QWidget* parent)
    : QWidget(parent), fraction_(fraction), colour_(colour) {
    // The size is fixed from sizeHint, so the track is 110 by 6 and its radius is 3.
    setFixedSize(sizeHint());
}

void Meter::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

void Meter::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void Meter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(Theme::tint(colour_, 0.15));
    painter.drawRoundedRect(track, radius, radius);
    const qreal fill = meterFillWidth(fraction_, track.width());
    // A zero fill leaves only the track.
    if (fill <= 0)
        return;
    // A 4-wide fill, for example, gets corners of 2 across and 3 down.
    painter.setBrush(colour_);
    // A fill narrower than the track's height stays a capsule of its own width.
    painter.drawRoundedRect(QRectF(0, 0, fill, track.height()), std::min(radius, fill / 2), radius);
}

} // namespace qm
