#include "support/Sleeper.h"

#include <QCoroTimer>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace qm {

namespace {

using std::chrono::steady_clock;

// QTimer counts milliseconds in an int; longer waits are armed in pieces.
constexpr std::chrono::milliseconds kLongestArm = std::chrono::hours(24);
// Keeps the end time from overflowing; nothing waits this long.
constexpr Sleeper::Duration kLongestWait = std::chrono::hours(24 * 365 * 100);

} // namespace

QCoro::Task<Sleeper::Result> Sleeper::wait(Duration duration, CancelFlag* flag) {
    const steady_clock::time_point end = steady_clock::now() + std::min(duration, kLongestWait);

    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // The flag may be set on another thread, and its handlers run under its
    // lock: only post a zero timeout to the timer's own thread. The handler is
    // removed before the timer goes, and the timer's pending events go with it.
    std::optional<CancelFlag::Handler> wake;
    if (flag) {
        wake.emplace(*flag, [&timer] {
            QMetaObject::invokeMethod(
                &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
        });
    }

    for (;;) {
        if (flag && flag->isCancelled())
            co_return Result::Cancelled;
        const steady_clock::duration left = end - steady_clock::now();
        if (left <= steady_clock::duration::zero())
            co_return Result::Elapsed;
        timer.start(std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLongestArm));
        co_await timer;
    }
}

} // namespace qm
