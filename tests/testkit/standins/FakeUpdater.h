/*
 * Keeps all updater state in a Shared block held through shared_ptr, so the test can flip settings
 * and read the write and check counters after handing the updater over. Observer callbacks sit in
 * that block behind its mutex. The destructor empties them under the lock, so a later change calls
 * no destroyed observer.
 */
#pragma once

#include "platform/UpdaterBackend.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace qm::test {

// An updater whose state the test sets; reports come from whichever thread
// the test changes it on.
class FakeUpdater : public UpdaterBackend {
public:
    struct Shared {
        std::atomic<bool> hasUpdater{true};
        std::atomic<bool> automatic{false};
        std::atomic<bool> canCheck{false};
        std::atomic<int> writes{0};
        std::atomic<int> checks{0};
        std::mutex lock;
        std::function<void(bool)> onCanCheck;
        std::function<void(bool)> onAutomatic;

        // The framework changing its own setting.
        void changeAutomatic(bool on) {
            // The value is stored before the lock is taken, so a reader of the atomic sees it even
            // while another thread is still inside a callback.
            automatic = on;
            std::lock_guard guard(lock);
            if (onAutomatic)
                onAutomatic(on);
        }
        void changeCanCheck(bool on) {
            canCheck = on;
            std::lock_guard guard(lock);
            if (onCanCheck)
                onCanCheck(on);
        }
    };

    explicit FakeUpdater(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    ~FakeUpdater() override {
        std::lock_guard guard(shared_->lock);
        shared_->onCanCheck = nullptr;
        shared_->onAutomatic = nullptr;
    }

    bool hasUpdater() const override { return shared_->hasUpdater; }
    bool checksAutomatically() const override { return shared_->automatic; }
    void setChecksAutomatically(bool on) override {
        ++shared_->writes;
        shared_->changeAutomatic(on);
    }
    void checkForUpdates() override { ++shared_->checks; }
    void observe(std::function<void(bool)> canCheck,
                 std::function<void(bool)> automaticChanged) override {
        std::lock_guard guard(shared_->lock);
        shared_->onCanCheck = std::move(canCheck);
        shared_->onAutomatic = std::move(automaticChanged);
        // Only canCheck is reported at once. Callbacks run with the mutex held, so one must not
        // call changeCanCheck or changeAutomatic, because std::mutex is not recursive.
        shared_->onCanCheck(shared_->canCheck);
    }

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace qm::test
