/*
 * Keeps made-up processes in the order they were added, each with an ended flag and a
 * quits-when-asked flag, and finds them again through App::sameProcess. list() shows ended apps
 * too; only isTerminated() tells them apart.
 */
#include "testkit/standins/FakeRunningApps.h"

namespace qm::test {

RunningApps::App FakeRunningApps::add(std::optional<QString> localizedName,
                                      std::optional<QString> bundlePath,
                                      std::optional<QString> desktopId) {
    App app;
    app.pid = nextPid_++;
    // Ids count up from 4100 and start times from 7000 by position, so the first app gets 4100 and
    // 7000, and the second gets 4101 and 7001.
    app.startTime = 7000 + static_cast<std::uint64_t>(processes_.size());
    app.localizedName = std::move(localizedName);
    app.bundlePath = std::move(bundlePath);
    app.desktopId = std::move(desktopId);
    processes_.push_back({app});
    return app;
}

FakeRunningApps::Process* FakeRunningApps::find(const App& app) {
    for (Process& process : processes_) {
        if (process.app.sameProcess(app))
            return &process;
    }
    return nullptr;
}

void FakeRunningApps::end(const App& app) {
    if (Process* process = find(app))
        process->ended = true;
}

void FakeRunningApps::quitWhenAsked(const App& app) {
    if (Process* process = find(app))
        process->quitsWhenAsked = true;
}

std::vector<RunningApps::App> FakeRunningApps::list() {
    std::vector<App> apps;
    for (const Process& process : processes_)
        apps.push_back(process.app);
    return apps;
}

bool FakeRunningApps::isTerminated(const App& app) {
    const Process* process = find(app);
    // An app that was never added counts as terminated.
    return !process || process->ended;
}

bool FakeRunningApps::requestQuit(const App& app) {
    requests_.push_back(app);
    Process* process = find(app);
    // Returns true whenever the request reached a running app, even when that app keeps running.
    if (!process || process->ended)
        return false;
    if (process->quitsWhenAsked)
        process->ended = true;
    return true;
}

} // namespace qm::test
