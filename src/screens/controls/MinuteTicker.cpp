/*
 * A single-shot timer first waits until the next whole minute, then restarts itself every 60
 * seconds. The watched widget's Show and Hide events start and stop it.
 */
#include "screens/controls/MinuteTicker.h"

#include <QEvent>
#include <QWidget>

namespace qm {

int msUntilNextMinute(const QDateTime& now) {
    const qint64 ms = now.toMSecsSinceEpoch();
    constexpr qint64 minute = 60'000;
    // Example: 45 300 ms into a minute leaves 14 700. In C++ the remainder keeps the sign, so 1 ms
    // before the epoch gives -1, then 59 999, and a wait of 1 ms.
    qint64 into = ms % minute;
    if (into < 0)
        into += minute;
    return static_cast<int>(minute - into);
}

MinuteTicker::MinuteTicker(QWidget* watched, std::function<QDateTime()> now)
    : QObject(watched), watched_(watched), now_(std::move(now)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // After the first whole minute the ticks follow every 60 s.
        timer_.start(60'000);
        // The timer is restarted before the signal, so handlers see the ticker running.
        emit tick();
    });
    watched_->installEventFilter(this);
    if (watched_->isVisible())
        arm();
}

void MinuteTicker::arm() {
    timer_.start(msUntilNextMinute(now_()));
}

bool MinuteTicker::eventFilter(QObject* object, QEvent* event) {
    if (object == watched_) {
        // Each Show lines up with the clock again rather than resuming the old wait.
        if (event->type() == QEvent::Show)
            arm();
        else if (event->type() == QEvent::Hide)
            timer_.stop();
    }
    // Events pass on unchanged.
    return QObject::eventFilter(object, event);
}

} // namespace qm
