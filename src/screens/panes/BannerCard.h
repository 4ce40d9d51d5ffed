#pragma once

#include "screens/components/Symbols.h"
#include "screens/panes/TintedCard.h"

class QHBoxLayout;

namespace qm {

class ElidedLabel;

// The look of the screens' banners: a tinted card holding a symbol, a text
// that wraps, and buttons at its end.
class BannerCard : public TintedCard {
    Q_OBJECT

public:
    // `maxLines` as ElidedLabel takes it: 0 lets the text wrap to any length.
    BannerCard(Symbols::Id symbol, const QColor& colour, int maxLines, QWidget* parent = nullptr);

    ElidedLabel* text() const { return text_; }
    // Puts `button` (a child of this card) after the text and the buttons
    // added before it.
    void addButton(QWidget* button);

private:
    QHBoxLayout* row_;
    ElidedLabel* text_;
};

} // namespace qm
