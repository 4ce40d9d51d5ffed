#pragma once

#include "support/Subprocess.h"
#include "testkit/VirtualDisplay.h"

#include <QSet>
#include <chrono>
#include <cstdint>
#include <memory>

namespace qm::test {

// One running copy of the tests' small X11 app (tests/platform/window): a
// top-level window that closes on the close request, ignores it, or cannot
// be asked. Ended with the object.
class TestWindow {
public:
    enum class Mode { Closes, Ignores, NoDelete };

    // Starts `program` on `display` and waits until its window is mapped;
    // check ready().
    TestWindow(const QString& program, const VirtualDisplay& display, Mode mode);

    bool ready() const { return window_ != 0; }
    pid_t pid() const { return process_->pid(); }
    std::uint32_t window() const { return window_; }

    // Waits until the app reports that it was asked to close (Ignores only).
    bool waitUntilAsked(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Waits until a window manager has taken the window on (framed it).
    bool waitUntilManaged(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Waits until the app has exited; how it exited, or nothing when it
    // still runs after `limit`.
    std::optional<Subprocess::Exit>
    waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Whether the app still runs (it is not reaped by this).
    bool running();

private:
    bool waitForLine(QByteArrayView wanted, std::chrono::milliseconds limit);

    std::unique_ptr<Subprocess> process_;
    std::uint32_t window_ = 0;
    QSet<QByteArray> seen_; // lines the app has printed
};

// Waits until the window manager on `display` takes on new windows, using
// copies of `program` (the test window app) as probes. Returns the probe the
// manager took on (nothing when none was): keep it open while the test runs,
// because the next client reuses a departed client's window ids, and a
// manager may take a new window for the old one that went under that id.
std::unique_ptr<TestWindow> waitForWindowManager(const QString& program,
                                                 const VirtualDisplay& display);

} // namespace qm::test
