#pragma once

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;

namespace qm {

// A row whose whole area is one button: the host puts labels and symbols in
// its layout; clicks anywhere on it, Space and Return press it. Children take
// no mouse events of their own.
class ClickableRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit ClickableRow(QWidget* parent = nullptr);

    QHBoxLayout* rowLayout() const { return layout_; }
    // Adds a child and makes it transparent for the mouse.
    void addWidget(QWidget* widget, int stretch = 0);

    // A fill behind the row at rest, on a rounded rectangle of `radius`;
    // hover and press darken it.
    void setRestingFill(const QColor& fill, qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* layout_;
    QColor restingFill_;
    qreal radius_ = 6;
};

} // namespace qm
