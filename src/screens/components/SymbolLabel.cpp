/*
 * Shows one symbol or the program's icon, kept as a request (id, colour, size) rather than a fixed
 * pixmap. The constructors and setSymbol store a pixmap at the widget's own ratio. paintEvent asks
 * Symbols again at the painter's real ratio, which the shared cache answers after rendering each
 * ratio once.
 */
#include "screens/components/SymbolLabel.h"

#include <QPainter>
#include <QStyle>

namespace qm {

SymbolLabel::SymbolLabel(Symbols::Id id, const QColor& colour, int px, QWidget* parent)
    : QLabel(parent), px_(px) {
    setSymbol(id, colour);
}

SymbolLabel::SymbolLabel(int px, QWidget* parent) : QLabel(parent), px_(px) {}

SymbolLabel* SymbolLabel::appIcon(int px, QWidget* parent) {
    auto* label = new SymbolLabel(px, parent);
    label->setPixmap(label->picture(label->devicePixelRatioF()));
    return label;
}

void SymbolLabel::setSymbol(Symbols::Id id, const QColor& colour) {
    id_ = id;
    colour_ = colour;
    setPixmap(picture(devicePixelRatioF()));
}

QPixmap SymbolLabel::picture(qreal ratio) const {
    // No id means the program's icon in its own colours, so colour_ goes unused then.
    return id_ ? Symbols::pixmap(*id_, colour_, px_, ratio) : Symbols::appIcon(px_, ratio);
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect place =
        QStyle::alignedRect(layoutDirection(), alignment(), QSize(px_, px_), contentsRect());
    painter.drawPixmap(place.topLeft(), picture(Symbols::paintRatio(painter)));
}

} // namespace qm
