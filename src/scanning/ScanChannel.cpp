/*
 * The producer's calls all go through push, which queues under the lock, wakes waitAndTake and
 * then calls notify outside the lock. The consumer drains with take or waitAndTake, which hand
 * over the ending only once. stop drops the queued events, refuses later ones and runs the
 * termination handler once.
 */
#include "scanning/ScanChannel.h"

namespace qm {

bool ScanChannel::push(std::optional<ScanEvent> event, std::optional<Ending> ending) {
    std::function<void()> notify;
    {
        std::lock_guard lock(lock_);
        // After the stream has ended, everything is refused; after a stop, only an ending gets
        // through.
        if (ended_ || (stopped_ && !ending))
            return false;
        // After a stop only the ending is kept, so a waiter learns that the
        // scan is over; nobody is notified any more.
        if (event)
            events_.push_back(std::move(*event));
        if (ending) {
            ending_ = std::move(ending);
            ended_ = true;
        }
        // Copied under the lock and called outside it, so the callback can call take() without
        // locking the mutex twice.
        if (!stopped_)
            notify = notify_;
    }
    arrived_.notify_all();
    if (notify)
        notify();
    return true;
}

bool ScanChannel::yield(ScanEvent event) {
    return push(std::move(event), std::nullopt);
}

bool ScanChannel::finish() {
    return push(std::nullopt, Ending{Ending::Kind::Normal, {}});
}

bool ScanChannel::fail(const QString& message) {
    return push(std::nullopt, Ending{Ending::Kind::Failed, message});
}

bool ScanChannel::finishCancelled() {
    return push(std::nullopt, Ending{Ending::Kind::Cancelled, {}});
}

void ScanChannel::setOnTermination(std::function<void()> handler) {
    {
        std::lock_guard lock(lock_);
        // When the consumer has already stopped, the handler runs at once, outside the lock.
        if (!stopped_) {
            onTermination_ = std::move(handler);
            return;
        }
    }
    if (handler)
        handler();
}

void ScanChannel::setNotify(std::function<void()> notify) {
    std::lock_guard lock(lock_);
    notify_ = std::move(notify);
}

ScanChannel::Batch ScanChannel::takeLocked() {
    Batch batch;
    batch.events.swap(events_);
    // The ending stays stored, but endingTaken_ lets it appear in only one batch.
    if (ending_ && !endingTaken_) {
        batch.ending = ending_;
        endingTaken_ = true;
    }
    return batch;
}

ScanChannel::Batch ScanChannel::take() {
    std::lock_guard lock(lock_);
    return takeLocked();
}

ScanChannel::Batch ScanChannel::waitAndTake(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(lock_);
    // The predicate guards against spurious wakeups; at the deadline, the batch may come back
    // empty.
    arrived_.wait_until(lock, deadline,
                        [&] { return !events_.empty() || (ending_ && !endingTaken_); });
    return takeLocked();
}

void ScanChannel::stop() {
    std::function<void()> handler;
    {
        std::lock_guard lock(lock_);
        if (stopped_)
            return;
        stopped_ = true;
        events_.clear();
        // Moved out so that it runs at most once.
        handler = std::move(onTermination_);
        onTermination_ = nullptr;
    }
    arrived_.notify_all();
    if (handler)
        handler();
}

} // namespace qm
