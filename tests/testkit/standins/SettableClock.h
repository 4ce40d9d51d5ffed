#pragma once

#include "support/Clock.h"

namespace qm::test {

// A clock that moves only when told. The date and the monotonic reading move
// together with advance(); setNow() changes only the date, as when the
// system's time is set.
class SettableClock : public Clock {
public:
    // Starts at 2024-05-01T12:00:00Z, with the monotonic reading an hour past
    // its origin (so subtracting a little from it stays meaningful).
    SettableClock();
    explicit SettableClock(const QDateTime& now);

    QDateTime now() const override { return now_; }
    Instant monotonic() const override { return monotonic_; }

    void setNow(const QDateTime& now) { now_ = now.toUTC(); }
    // Moves both readings forward (a negative step moves only the date back).
    void advance(std::chrono::nanoseconds step);

private:
    QDateTime now_;
    Instant monotonic_;
};

} // namespace qm::test
