/*
 * A spinner drawn as a faint full circle under a brighter 100-degree arc that a timer turns 30
 * degrees every 80 ms while it is shown. One process-wide flag freezes all spinners. A frozen
 * spinner starts no timer when shown, and a running one stops at its next tick and goes back to
 * the first frame.
 */
#include "screens/components/Spinner.h"

#include "screens/components/Theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace qm {

namespace {
// A function-local static, so the flag exists before any spinner does.
bool& frozenFlag() {
    static bool frozen = false;
    return frozen;
}
} // namespace

Spinner::Spinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Spinner::setFrozen(bool frozen) {
    frozenFlag() = frozen;
}

bool Spinner::isFrozen() {
    return frozenFlag();
}

void Spinner::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen width scales with the side but never drops below 1.5, so a side of 16 gives 2. The
    // half-pen inset keeps the stroke inside the widget.
    const qreal pen = qMax(1.5, side_ / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const QColor colour = colour_.isValid() ? colour_ : Theme::secondaryText();
    painter.setPen(QPen(Theme::tint(colour, 0.25), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, counter-clockwise.
    painter.drawArc(box, (90 - angle_) * 16, -100 * 16);
}

void Spinner::timerEvent(QTimerEvent* event) {
    // Only this spinner's own timer moves the arc.
    if (event->timerId() != timer_.timerId())
        return;
    if (isFrozen()) {
        timer_.stop();
        angle_ = 0;
    } else {
        // Twelve steps of 30 make one full turn, just under a second at 80 ms.
        angle_ = (angle_ + 30) % 360;
    }
    update();
}

void Spinner::showEvent(QShowEvent* event) {
    if (!isFrozen())
        timer_.start(80, this);
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    // Stopping on hide means a hidden spinner never wakes the event loop.
    timer_.stop();
    QWidget::hideEvent(event);
}

} // namespace qm
