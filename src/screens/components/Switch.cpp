/*
 * A checkable button drawn as a pill-shaped track with a white round knob. The track is the accent
 * colour when checked and a faint tint of the text colour otherwise, fainter again when disabled.
 * The knob sits 2 in from the right end when checked and from the left end when not.
 */
#include "screens/components/Switch.h"

#include "screens/components/Theme.h"

#include <QPainter>

namespace qm {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // StrongFocus lets both Tab and a click give it the focus.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? Theme::accent() : Theme::tint(Theme::primaryText(), 0.2);
    if (!isEnabled())
        fill = Theme::tint(fill, 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 4 less than the track's height, leaving 2 above and below it.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace qm
