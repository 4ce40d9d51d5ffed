#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace qm {

// Milliseconds from `now` to the next whole minute: a full minute when `now`
// sits exactly on one.
int msUntilNextMinute(const QDateTime& now);

// Fires at the start of every minute of a clock, only while its widget is
// shown, so time-dependent looks change without any other event.
class MinuteTicker : public QObject {
    Q_OBJECT
public:
    // `now` reads the clock; the ticker runs while `watched` is visible.
    MinuteTicker(QWidget* watched, std::function<QDateTime()> now);

    bool isRunning() const { return timer_.isActive(); }
    // The wait until the next tick; -1 when stopped.
    int remainingMs() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

signals:
    void tick();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void arm();

    QWidget* watched_;
    std::function<QDateTime()> now_;
    QTimer timer_;
};

} // namespace qm
