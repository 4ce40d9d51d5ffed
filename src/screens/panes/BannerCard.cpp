/*
 * Lays out a tinted card as one row with 10 points of margin and spacing: an 18-point symbol, a
 * stretching elided text, then any buttons added later.
 */
#include "screens/panes/BannerCard.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/SymbolLabel.h"

#include <QHBoxLayout>

namespace qm {

namespace {

constexpr int kSymbolPx = 18;

} // namespace

BannerCard::BannerCard(Symbols::Id symbol, const QColor& colour, int maxLines, QWidget* parent)
    : TintedCard(colour, 0.08, parent) {
    setRadius(8);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(10, 10, 10, 10);
    row_->setSpacing(10);
    auto* picture = new SymbolLabel(symbol, colour, kSymbolPx, this);
    picture->setFixedSize(kSymbolPx, kSymbolPx);
    row_->addWidget(picture, 0, Qt::AlignVCenter);
    text_ = new ElidedLabel(this);
    text_->setMaxLines(maxLines);
    // Stretch 1 gives the text all spare width, so added buttons keep their size at the row's end.
    row_->addWidget(text_, 1, Qt::AlignVCenter);
}

void BannerCard::addButton(QWidget* button) {
    row_->addWidget(button, 0, Qt::AlignVCenter);
}

} // namespace qm
