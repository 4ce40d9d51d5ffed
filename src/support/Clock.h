#pragma once

#include <QDateTime>
#include <chrono>

namespace qm {

// The time, read through one seam so flows that wait or compare dates can be
// tested with a clock that moves only when the test says so.
//
// The base class reads the system's clocks; tests derive a settable one.
class Clock {
public:
    using Instant = std::chrono::steady_clock::time_point;

    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // The current date and time, in UTC. May jump when the system's time is
    // set; use it for dates, not for measuring waits.
    virtual QDateTime now() const;
    // A reading that never goes back and never jumps: deadlines and waits
    // are measured on it.
    virtual Instant monotonic() const;
};

} // namespace qm
