#pragma once

#include "platform/LinuxRunningApps.h"
#include "testkit/TestWindow.h"
#include "testkit/VirtualDisplay.h"

#include <QString>
#include <memory>

namespace qm::test {

// The app a plan cleanup asks to quit: the tests' small X11 window, run as
// a process of its own on an X server of its own, known to the desktop by a
// desktop entry (written into `applicationFolder`) that gives it `name`. Its
// window closes on the close request. Only this server is real X11: the
// program's own window stays offscreen, so the running apps never list it.
class EndToEndHelperApp {
public:
    EndToEndHelperApp(const QString& name, const QString& applicationFolder);
    ~EndToEndHelperApp();
    EndToEndHelperApp(const EndToEndHelperApp&) = delete;
    EndToEndHelperApp& operator=(const EndToEndHelperApp&) = delete;

    // The server runs and the window is mapped; error() says what failed.
    bool ready() const { return window_ && window_->ready(); }
    QString error() const;

    // The running apps of that server, for the model.
    std::shared_ptr<RunningApps> runningApps() const { return apps_; }
    TestWindow& window() { return *window_; }

    // Holds the app still (a close request waits in its queue), as an app
    // does that takes a moment to close, and lets it go on.
    void hold();
    void resume();

private:
    VirtualDisplay display_{VirtualDisplay::Manager::None};
    std::unique_ptr<TestWindow> window_;
    std::shared_ptr<LinuxRunningApps> apps_;
    bool held_ = false;
};

} // namespace qm::test
