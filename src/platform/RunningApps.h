#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qm {

// The applications the user is running, and the polite request to quit one.
// Used on the main thread only.
class RunningApps {
public:
    // One running application. A process is known by its id and its start
    // time together, so an id the system hands out again never counts as the
    // same app.
    struct App {
        pid_t pid = 0;
        std::uint64_t startTime = 0; // when the process started, in the system's ticks since boot
        // The name the desktop shows for it, when it has one.
        std::optional<QString> localizedName;
        // The file the app runs from (its executable, or the AppImage it was
        // started from), when known.
        std::optional<QString> bundlePath;
        // The id of the desktop entry it was known by (the entry's file name
        // without ".desktop"), when one starts it.
        std::optional<QString> desktopId;

        bool sameProcess(const App& other) const {
            return pid == other.pid && startTime == other.startTime;
        }
        bool operator==(const App&) const = default;
    };

    virtual ~RunningApps() = default;

    // The running applications in the order they started, this program
    // included.
    virtual std::vector<App> list() = 0;
    // This program's own process id.
    virtual pid_t ownPid() const = 0;
    // Whether the app has ended, read live: its process is gone, has exited,
    // or its id now names another process.
    virtual bool isTerminated(const App& app) = 0;
    // Asks the app to quit the way a click on its windows' close buttons
    // does, so it can ask about unsaved work; never forces it. Returns whether
    // a request went out; when none could (no way to reach the app), the app
    // simply keeps running.
    virtual bool requestQuit(const App& app) = 0;
};

} // namespace qm
