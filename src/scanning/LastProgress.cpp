/*
 * Keeps a running maximum of the percent under a mutex and forwards it with each message; for
 * example, reports of 40 and then 30 both forward 40.
 */
#include "scanning/LastProgress.h"

#include <algorithm>

namespace qm {

void LastProgress::report(int percent, const QString& message) {
    int highest;
    {
        std::lock_guard lock(lock_);
        last_ = std::max(last_, std::min(percent, 100));
        highest = last_;
    }
    if (forward_)
        forward_(ScanProgress{highest, message});
}

int LastProgress::last() const {
    std::lock_guard lock(lock_);
    return last_;
}

} // namespace qm
