#pragma once

#include <functional>

namespace qm {

// A software-update framework's updater, as the program sees it. Linux has no
// such framework, so no implementation exists here; a test stand-in does.
class UpdaterBackend {
public:
    virtual ~UpdaterBackend() = default;

    // Whether the framework made an updater at all; without one nothing else
    // is asked.
    virtual bool hasUpdater() const = 0;
    virtual bool checksAutomatically() const = 0;
    virtual void setChecksAutomatically(bool on) = 0;
    // Starts the framework's own check and whatever it shows.
    virtual void checkForUpdates() = 0;

    // Registers the two observations: `canCheck` is called with the current
    // state at once and on every change, `automaticChanged` on every change
    // of the automatic-check setting (not for its current value). Either may
    // be called from any thread until the backend is destroyed.
    virtual void observe(std::function<void(bool)> canCheck,
                         std::function<void(bool)> automaticChanged) = 0;
};

} // namespace qm
