/*
 * A frame that paints itself as one rounded rectangle filled with fill(). The fill is a tint of
 * its colour, or of the theme's secondary text colour when that colour is invalid, at its opacity.
 * At construction, on setTint and on a palette change, nameFill stores the fill as a FocusRing
 * property, so the value controls on the card read always matches what is painted.
 */
#include "screens/panes/TintedCard.h"

#include "screens/components/FocusRing.h"
#include "screens/components/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace qm {

TintedCard::TintedCard(const QColor& colour, qreal opacity, QWidget* parent)
    : QFrame(parent), colour_(colour), opacity_(opacity) {
    setFrameShape(QFrame::NoFrame);
    nameFill();
}

void TintedCard::nameFill() {
    // The focus ring of a control on the card picks its colour against it.
    setProperty(FocusRing::kPaintedFill, fill());
}

void TintedCard::setTint(const QColor& colour, qreal opacity) {
    // An unchanged tint returns early and skips both the property write and the repaint.
    if (colour == colour_ && opacity == opacity_)
        return;
    colour_ = colour;
    opacity_ = opacity;
    nameFill();
    update();
}

QColor TintedCard::fill() const {
    return Theme::tint(colour_.isValid() ? colour_ : Theme::secondaryText(), opacity_);
}

void TintedCard::setRadius(qreal radius) {
    radius_ = radius;
    update();
}

void TintedCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A palette change can change the secondary text fallback and the theme's tint, so the stored
    // fill is written again.
    if (event->type() == QEvent::PaletteChange)
        nameFill();
}

void TintedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill());
}

} // namespace qm
