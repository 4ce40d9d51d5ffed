#pragma once

#include "screens/components/Symbols.h"

#include <QLabel>
#include <optional>

namespace qm {

// A label that shows one symbol, `px` points square, in `colour` (or the
// program's icon). It paints the picture at the ratio it is really drawn
// at, so it stays sharp on any screen and in a denser image than its
// screen's; its pixmap, at the widget's own ratio, is what readers of the
// label (accessibility) see.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    SymbolLabel(Symbols::Id id, const QColor& colour, int px, QWidget* parent = nullptr);
    // The program's icon.
    static SymbolLabel* appIcon(int px, QWidget* parent = nullptr);

    void setSymbol(Symbols::Id id, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolLabel(int px, QWidget* parent);
    QPixmap picture(qreal ratio) const;

    std::optional<Symbols::Id> id_; // none: the program's icon
    QColor colour_;
    int px_;
};

} // namespace qm
