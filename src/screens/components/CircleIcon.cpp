/*
 * Draws a tinted disc of fixed diameter with either a symbol pixmap or a child Spinner at its
 * centre. setSymbol deletes the spinner and setSpinner clears the symbol, so at most one of them
 * shows.
 */
#include "screens/components/CircleIcon.h"

#include "screens/components/Spinner.h"
#include "screens/components/Theme.h"

#include <QPainter>

namespace qm {

CircleIcon::CircleIcon(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setFixedSize(diameter, diameter);
}

void CircleIcon::setSymbol(Symbols::Id id, const QColor& colour) {
    if (spinner_) {
        delete spinner_;
        spinner_ = nullptr;
    }
    symbol_ = id;
    colour_ = colour;
    update();
}

void CircleIcon::setSpinner(const QColor& colour) {
    symbol_.reset();
    colour_ = colour;
    if (!spinner_) {
        spinner_ = new Spinner(diameter_ / 2, this);
        // Half the diameter, centred: at 36 the spinner is 18 wide and sits at (9, 9).
        spinner_->move((diameter_ - diameter_ / 2) / 2, (diameter_ - diameter_ / 2) / 2);
        spinner_->show();
    }
    spinner_->setColour(colour);
    update();
}

void CircleIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::tint(colour_, 0.15));
    painter.drawEllipse(QRectF(rect()));
    // While the spinner shows, the symbol is unset, so only the disc is painted here and the child
    // widget draws over it.
    if (!symbol_)
        return;
    const int side = diameter_ / 2;
    const QPixmap pixmap = Symbols::pixmap(*symbol_, colour_, side, Symbols::paintRatio(painter));
    painter.drawPixmap((diameter_ - side) / 2, (diameter_ - side) / 2, pixmap);
}

} // namespace qm
