/*
 * Keeps a symbol's id, colour and size so the symbol can be rendered twice: as the label's pixmap
 * at the widget's ratio, and directly in paintEvent at the painter's ratio.
 */
#include "screens/main/SymbolLabel.h"

#include <QPainter>
#include <QStyle>

namespace qm {

SymbolLabel::SymbolLabel(Symbols::Id id, const QColor& colour, int px, QWidget* parent)
    : QLabel(parent), id_(id), colour_(colour), px_(px) {
    setSymbol(id, colour);
}

void SymbolLabel::setSymbol(Symbols::Id id, const QColor& colour) {
    id_ = id;
    colour_ = colour;
    setPixmap(Symbols::pixmap(id_, colour_, px_, devicePixelRatioF()));
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect place =
        QStyle::alignedRect(layoutDirection(), alignment(), QSize(px_, px_), contentsRect());
    painter.drawPixmap(place.topLeft(),
                       Symbols::pixmap(id_, colour_, px_, Symbols::paintRatio(painter)));
}

} // namespace qm
