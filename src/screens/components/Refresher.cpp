/*
 * A single-shot zero-interval timer folds repeated schedule calls into one refresh. flush runs a
 * pending refresh at once and stops the timer, so it cannot run a second time.
 */
#include "screens/components/Refresher.h"

namespace qm {

Refresher::Refresher(QObject* parent, std::function<void()> refresh)
    : QObject(parent), refresh_(std::move(refresh)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh_(); });
}

void Refresher::schedule() {
    if (!timer_.isActive())
        timer_.start();
}

void Refresher::flush() {
    if (!timer_.isActive())
        return;
    timer_.stop();
    refresh_();
}

} // namespace qm
