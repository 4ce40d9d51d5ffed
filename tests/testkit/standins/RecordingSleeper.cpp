/*
 * Records each request, then ends at once for a set flag. Otherwise it moves the clock by the time
 * asked (a negative one counts as zero) or by the next scripted early wake-up, then runs the sleep
 * hook.
 */
#include "testkit/standins/RecordingSleeper.h"

namespace qm::test {

QCoro::Task<Sleeper::Result> RecordingSleeper::wait(Duration duration, CancelFlag* flag) {
    durations_.push_back(duration);
    if (flag && flag->isCancelled())
        co_return Result::Cancelled;

    Duration elapsed = std::max(duration, Duration::zero());
    Result result = Result::Elapsed;
    if (!early_.empty()) {
        elapsed = early_.front().elapsed;
        result = early_.front().result;
        early_.pop_front();
    }
    clock_.advance(elapsed);
    if (onSleep_)
        onSleep_();
    co_return result;
}

} // namespace qm::test
