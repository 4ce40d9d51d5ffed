#pragma once

#include <mutex>

namespace qm {

// Set once when a scan is cancelled; the walk reads it at every tick.
class CancelFlag {
public:
    void cancel() {
        std::lock_guard lock(lock_);
        cancelled_ = true;
    }
    bool isCancelled() const {
        std::lock_guard lock(lock_);
        return cancelled_;
    }

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

} // namespace qm
