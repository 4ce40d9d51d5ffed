#pragma once

#include "scanning/ScanProgress.h"

#include <functional>
#include <mutex>

namespace qm {

// The highest percent one scan has reported, shared by the walk's thread and
// the scan's own: every report is forwarded, carrying the highest percent so
// far, so the bar never goes back even when a phase reports less.
class LastProgress {
public:
    using Forward = std::function<void(const ScanProgress&)>;

    explicit LastProgress(Forward forward) : forward_(std::move(forward)) {}

    // Raises the highest percent to min(percent, 100) if that is more, then
    // forwards it with `message` (outside the lock).
    void report(int percent, const QString& message);
    void report(const ScanProgress& progress) { report(progress.percent, progress.message); }

    int last() const;

private:
    mutable std::mutex lock_;
    int last_ = 0;
    Forward forward_;
};

} // namespace qm
