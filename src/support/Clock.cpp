/*
 * The default readings: Qt's UTC wall clock and std::chrono's steady clock.
 */
#include "support/Clock.h"

namespace qm {

QDateTime Clock::now() const {
    return QDateTime::currentDateTimeUtc();
}

Clock::Instant Clock::monotonic() const {
    return std::chrono::steady_clock::now();
}

} // namespace qm
