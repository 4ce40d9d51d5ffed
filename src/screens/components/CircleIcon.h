#pragma once

#include "screens/components/Symbols.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace qm {

class Spinner;

// A symbol centred in a circle of its own colour at low opacity (the icon of
// cards and banners); it may hold a spinner instead of a symbol.
class CircleIcon : public QWidget {
    Q_OBJECT

public:
    explicit CircleIcon(int diameter = 36, QWidget* parent = nullptr);

    void setSymbol(Symbols::Id id, const QColor& colour);
    // Shows a turning spinner in `colour` in place of the symbol.
    void setSpinner(const QColor& colour);
    std::optional<Symbols::Id> symbol() const { return symbol_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    std::optional<Symbols::Id> symbol_;
    QColor colour_;
    Spinner* spinner_ = nullptr;
};

} // namespace qm
