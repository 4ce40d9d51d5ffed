#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace qm {

// The program's one stop flag. Set once; cheap to poll from any thread.
// Whoever waits on something else (a child process, a timer) registers a
// handler for the time it waits: a handler runs once when the flag is set,
// at once when it is already set on registration.
class CancelFlag {
public:
    // Handlers run under the flag's lock, so removing one waits for a call in
    // progress and a handler never outlives what it points to. A handler must
    // not touch the flag itself.
    class Handler {
    public:
        Handler(CancelFlag& flag, std::function<void()> run) : flag_(flag) {
            flag_.install(this, std::move(run));
        }
        ~Handler() { flag_.remove(this); }
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        friend class CancelFlag;
        CancelFlag& flag_;
        std::function<void()> run_;
        Handler* next_ = nullptr;
    };

    CancelFlag() = default;
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    void cancel() {
        std::lock_guard lock(lock_);
        if (cancelled_.exchange(true, std::memory_order_acq_rel))
            return;
        for (Handler* handler = handlers_; handler; handler = handler->next_)
            if (handler->run_)
                handler->run_();
    }

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    void install(Handler* handler, std::function<void()> run) {
        std::lock_guard lock(lock_);
        handler->run_ = std::move(run);
        handler->next_ = handlers_;
        handlers_ = handler;
        if (cancelled_.load(std::memory_order_acquire) && handler->run_)
            handler->run_();
    }

    void remove(Handler* handler) {
        std::lock_guard lock(lock_);
        for (Handler** link = &handlers_; *link; link = &(*link)->next_) {
            if (*link == handler) {
                *link = handler->next_;
                return;
            }
        }
    }

    std::mutex lock_;
    std::atomic<bool> cancelled_{false};
    Handler* handlers_ = nullptr;
};

} // namespace qm
