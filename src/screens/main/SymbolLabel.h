#pragma once

#include "screens/main/Symbols.h"

#include <QLabel>

namespace qm {

// A label that shows one symbol, `px` points square, in `colour`. It paints
// the symbol at the ratio it is really drawn at, so the symbol stays sharp
// in a denser image than its screen's; its pixmap, at the widget's own
// ratio, is what readers of the label (accessibility) see.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    SymbolLabel(Symbols::Id id, const QColor& colour, int px, QWidget* parent = nullptr);

    void setSymbol(Symbols::Id id, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbols::Id id_;
    QColor colour_;
    int px_;
};

} // namespace qm
