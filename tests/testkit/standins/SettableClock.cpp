/*
 * Keeps a UTC date and a monotonic reading that advance() moves together.
 */
#include "testkit/standins/SettableClock.h"

namespace qm::test {

SettableClock::SettableClock()
    : SettableClock(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)) {}

SettableClock::SettableClock(const QDateTime& now)
    : now_(now.toUTC()), monotonic_(Instant(std::chrono::hours(1))) {}

void SettableClock::advance(std::chrono::nanoseconds step) {
    // The date moves in whole milliseconds, truncated toward zero: a 1500-microsecond step adds 1
    // ms.
    now_ = now_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(step).count());
    if (step > std::chrono::nanoseconds::zero())
        monotonic_ += std::chrono::duration_cast<Instant::duration>(step);
}

} // namespace qm::test
