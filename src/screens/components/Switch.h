#pragma once

#include <QAbstractButton>

namespace qm {

// An on/off switch: a track with a knob, checkable, toggled by click or Space.
// Its title is for accessibility only; the host places a label beside it.
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qm
