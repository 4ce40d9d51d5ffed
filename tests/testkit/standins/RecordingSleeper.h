#pragma once

#include "support/Sleeper.h"
#include "testkit/standins/SettableClock.h"

#include <deque>
#include <functional>
#include <vector>

namespace qm::test {

// A sleeper that returns at once: it records each duration asked for and
// moves the settable clock by it, so a flow's waits pass instantly while the
// test still sees how long it would have waited.
class RecordingSleeper : public Sleeper {
public:
    explicit RecordingSleeper(SettableClock& clock) : clock_(clock) {}

    // Every duration asked for, in order, cancelled and early ones included.
    const std::vector<Duration>& durations() const { return durations_; }

    // Runs at every sleep, after the clock has moved: where a test changes
    // the world between two polls.
    void onSleep(std::function<void()> step) { onSleep_ = std::move(step); }

    // The next sleep not yet scripted ends after `elapsed` (less than asked,
    // typically) and reports `result`, as an early wake-up does.
    void wakeEarly(Duration elapsed, Result result = Result::Cancelled) {
        early_.push_back({elapsed, result});
    }

protected:
    // A flag already set ends the sleep as Cancelled without moving the clock.
    QCoro::Task<Result> wait(Duration duration, CancelFlag* flag) override;

private:
    struct Early {
        Duration elapsed;
        Result result;
    };

    SettableClock& clock_;
    std::vector<Duration> durations_;
    std::deque<Early> early_;
    std::function<void()> onSleep_;
};

} // namespace qm::test
