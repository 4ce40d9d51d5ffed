#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace qm {

// Joins the model signals a screen reads to one refresh: a burst of changes
// runs it once, on the next turn of the event loop, so widgets are updated in
// place (focus, scrolling and view state stay).
class Refresher : public QObject {
    Q_OBJECT

public:
    Refresher(QObject* parent, std::function<void()> refresh);

    // Schedules the refresh whenever `sender` emits `signal`.
    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &Refresher::schedule);
    }

    void schedule();
    // Runs a scheduled refresh now (for hosts that must be current at once).
    void flush();
    bool isPending() const { return timer_.isActive(); }

private:
    std::function<void()> refresh_;
    QTimer timer_;
};

} // namespace qm
