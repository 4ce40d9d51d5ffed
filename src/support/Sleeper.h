#pragma once

#include "support/CancelFlag.h"

#include <QCoroTask>
#include <chrono>

namespace qm {

// Waits without blocking: `co_await sleeper.sleep(d)` suspends the awaiting
// coroutine for at least `d`, and with a stop flag ends as soon as the flag is
// set. The flows of the model wait through one object of this type that they
// are given, so tests can hand in one that returns at once.
//
// The base class waits for real: a single-shot precise timer, re-armed for
// whatever remains on the steady clock when it fires, so a wait never ends
// early (timers round to whole milliseconds and may fire a little early).
// The awaiting coroutine must run on a thread with a Qt event loop (the main
// thread); the flag may be set from any thread.
class Sleeper {
public:
    enum class Result {
        Elapsed,   // the whole duration has passed
        Cancelled, // the flag was set, before or during the wait
    };
    using Duration = std::chrono::nanoseconds;

    Sleeper() = default;
    virtual ~Sleeper() = default;
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    // Waits `duration`; zero or less returns Elapsed at once.
    QCoro::Task<Result> sleep(Duration duration) { return wait(duration, nullptr); }
    // Waits `duration`, or returns Cancelled as soon as `flag` is set (at once
    // when it already is). The flag must outlive the wait.
    QCoro::Task<Result> sleep(Duration duration, CancelFlag& flag) { return wait(duration, &flag); }

protected:
    // Both forms of sleep(); `flag` is null when there is none.
    virtual QCoro::Task<Result> wait(Duration duration, CancelFlag* flag);
};

} // namespace qm
