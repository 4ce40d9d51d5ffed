#pragma once

#include "scanning/ScanEvent.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace qm {

// Carries one scan's events from the scan's threads to its consumer, in
// order, with no bound on what waits. The stream ends exactly once: normally
// after the Finished event, with a failure, or cancelled; whatever the
// producer sends after that is dropped.
//
// The consumer is told that something arrived through the notify callback,
// called on the producer's thread (the application model posts itself a
// queued call from it), and takes what arrived with take(). Thread-safe.
class ScanChannel {
public:
    // How the stream ended.
    struct Ending {
        enum class Kind {
            Normal,    // after the Finished event
            Failed,    // `message` holds what a person is shown
            Cancelled, // the scan was cancelled; nothing to show
        };
        Kind kind = Kind::Normal;
        QString message;
        bool operator==(const Ending&) const = default;
    };

    // What arrived since the last take(), in order.
    struct Batch {
        std::vector<ScanEvent> events;
        std::optional<Ending> ending; // after the events, when the stream ended
    };

    // Producer side. yield() returns false when the stream has already ended
    // or the consumer stopped listening; an ending returns false when the
    // stream has already ended.
    bool yield(ScanEvent event);
    bool finish();
    bool fail(const QString& message);
    bool finishCancelled();
    // Runs `handler` once when the consumer stops listening; at once if it
    // already has.
    void setOnTermination(std::function<void()> handler);

    // Consumer side.
    void setNotify(std::function<void()> notify);
    Batch take();
    // Waits until something arrived or the deadline passed, then takes it.
    Batch waitAndTake(std::chrono::steady_clock::time_point deadline);
    // The consumer stops listening: what waits is dropped, later events are
    // dropped and the scan is cancelled. The ending is still kept, for
    // waitAndTake() to tell when the scan is over.
    void stop();

private:
    bool push(std::optional<ScanEvent> event, std::optional<Ending> ending);
    Batch takeLocked();

    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<ScanEvent> events_;
    std::optional<Ending> ending_;
    bool ended_ = false;   // the producer has ended the stream
    bool stopped_ = false; // the consumer stopped listening
    bool endingTaken_ = false;
    std::function<void()> notify_;
    std::function<void()> onTermination_;
};

} // namespace qm
