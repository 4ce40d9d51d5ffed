/*
 * Makes a whole row act as one button: widgets added through addWidget ignore the mouse so every
 * click reaches the row, and the row paints its own resting fill, hover and press tints and focus
 * ring on one rounded shape.
 */
#include "screens/panes/ClickableRow.h"

#include "screens/components/FocusRing.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace qm {

ClickableRow::ClickableRow(QWidget* parent) : QAbstractButton(parent), layout_(new QHBoxLayout) {
    setLayout(layout_);
    layout_->setContentsMargins(8, 6, 8, 6);
    layout_->setSpacing(8);
    setFocusPolicy(Qt::StrongFocus);
    // WA_Hover repaints on entering and leaving, which the hover tint in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    // Fixed height: the row takes its layout's height and only widens.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ClickableRow::addWidget(QWidget* widget, int stretch) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout_->addWidget(widget, stretch);
}

void ClickableRow::setRestingFill(const QColor& fill, qreal radius) {
    restingFill_ = fill;
    radius_ = radius;
    // The fill is also stored as a property under FocusRing::kPaintedFill.
    setProperty(FocusRing::kPaintedFill, fill);
    update();
}

// The layout's hint, so the row is as big as its children need.
QSize ClickableRow::sizeHint() const {
    return layout_->sizeHint();
}

void ClickableRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // An invalid colour, the default, means no resting fill.
    if (restingFill_.isValid())
        painter.fillPath(shape, restingFill_);
    QColor fill;
    // Press outranks hover; either tint is laid over the resting fill, not in place of it.
    if (isDown())
        fill = Theme::tint(Theme::primaryText(), 0.12);
    else if (underMouse() && isEnabled())
        fill = Theme::tint(Theme::primaryText(), 0.06);
    if (fill.isValid())
        painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::tint(Theme::accent(), 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2-wide pen stays inside the widget instead of being clipped at its
        // edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
    }
}

void ClickableRow::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click at once; every other key, Space included, goes to QAbstractButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace qm
