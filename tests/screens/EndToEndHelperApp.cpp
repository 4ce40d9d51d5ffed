/*
 * Runs the helper app on its own X server. The constructor writes a desktop entry naming the test
 * window program, starts that program in the mode that closes on request, and builds the server's
 * running apps over the entry's folder. hold() and resume() stop and continue the process by
 * signal, and the destructor resumes it.
 */
#include "EndToEndHelperApp.h"

#include "testkit/FakeHome.h"

#include <csignal>

namespace qm::test {

EndToEndHelperApp::EndToEndHelperApp(const QString& name, const QString& applicationFolder) {
    // With no server nothing is made, so ready() stays false.
    if (!display_.started())
        return;
    const QString program = QStringLiteral(QM_TEST_WINDOW);
    FakeHome::writeText(applicationFolder + QStringLiteral("/quillmoor-helper-window.desktop"),
                        "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                            "\nExec=" + program.toUtf8() + "\n");
    window_ = std::make_unique<TestWindow>(program, display_, TestWindow::Mode::Closes);
    apps_ = std::make_shared<LinuxRunningApps>(
        LinuxRunningApps::Options{display_.name(), false, {applicationFolder}, {}});
}

EndToEndHelperApp::~EndToEndHelperApp() {
    resume();
}

void EndToEndHelperApp::hold() {
    if (ready() && !held_)
        held_ = ::kill(window_->pid(), SIGSTOP) == 0;
}

void EndToEndHelperApp::resume() {
    if (held_)
        ::kill(window_->pid(), SIGCONT);
    held_ = false;
}

QString EndToEndHelperApp::error() const {
    if (!display_.started())
        return QStringLiteral("no X server: ") + display_.error();
    if (!ready())
        return QStringLiteral("the helper window did not come up");
    return {};
}

} // namespace qm::test
