#pragma once

#include <QColor>
#include <QWidget>

namespace qm {

// A small gauge, 110 × 6: a track of the colour at low opacity, filled from
// the leading edge by the fraction (clamped to 0…1; not a number is 0).
class Meter : public QWidget {
    Q_OBJECT

public:
    Meter(double fraction, const QColor& colour, QWidget* parent = nullptr);

    void setFraction(double fraction);
    void setColour(const QColor& colour);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {110, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor colour_;
};

} // namespace qm
