#pragma once

#include "platform/RunningApps.h"

#include <vector>

namespace qm::test {

// Running apps made up by a test. Apps keep running until the test ends
// them or, for apps told to, until they are asked to quit; every request is
// recorded.
class FakeRunningApps : public RunningApps {
public:
    // Adds a running app with a fresh process id, listed after the others.
    App add(std::optional<QString> localizedName, std::optional<QString> bundlePath,
            std::optional<QString> desktopId = std::nullopt);
    // Makes `app` this program's own process.
    void setOwn(const App& app) { ownPid_ = app.pid; }
    // Ends the app now.
    void end(const App& app);
    // The app ends as soon as it is asked to quit.
    void quitWhenAsked(const App& app);
    // The apps asked to quit, in order.
    const std::vector<App>& requests() const { return requests_; }

    std::vector<App> list() override;
    pid_t ownPid() const override { return ownPid_; }
    bool isTerminated(const App& app) override;
    bool requestQuit(const App& app) override;

private:
    struct Process {
        App app;
        bool ended = false;
        bool quitsWhenAsked = false;
    };
    Process* find(const App& app);

    std::vector<Process> processes_;
    std::vector<App> requests_;
    pid_t nextPid_ = 4100;
    pid_t ownPid_ = 1;
};

} // namespace qm::test
