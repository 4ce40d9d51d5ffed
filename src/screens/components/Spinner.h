#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace qm {

// A turning arc for work under way. Frozen spinners (tests and the gallery)
// draw one fixed frame and run no timer, so pictures and runs repeat exactly.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(int side = 16, QWidget* parent = nullptr);

    // Every spinner, present and future, stops (true) or turns again.
    static void setFrozen(bool frozen);
    static bool isFrozen();

    void setColour(const QColor& colour);
    bool isTurning() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int angle_ = 0;
    QColor colour_;
    QBasicTimer timer_;
};

} // namespace qm
