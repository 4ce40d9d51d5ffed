/*
 * Runs AppQuitter on a virtual display with a window manager, where each test window is a process
 * of its own. SetUp waits for a probe window to show that the manager is up. It then writes a
 * desktop entry named Test Window that launches the window program, and builds LinuxRunningApps
 * over that entry's folder. Each test opens windows in chosen modes, waits until the quitter lists
 * them, then quits them with the real clock and sleeper.
 */
#include "cleanup/AppQuitter.h"
#include "platform/LinuxRunningApps.h"
#include "testkit/TestWindow.h"
#include "testkit/VirtualDisplay.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

const QString kWindowProgram = QStringLiteral(QM_TEST_WINDOW);

// The quitter on a real desktop: a window manager, apps that are windows of
// their own processes, the real clock and sleeper.
class AppQuitterOnADesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display_.started()) << display_.error().toStdString();
        // The probe is also a test window and would match the entry, so matches() removes it by
        // pid.
        probe_ = waitForWindowManager(kWindowProgram, display_);
        ASSERT_TRUE(probe_) << "the window manager did not start";
        const QString folder = entries_.path() + "/applications";
        QDir().mkpath(folder);
        QFile file(folder + "/quillmoor-test-window.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Test Window\nExec=" +
                   kWindowProgram.toUtf8() + "\n");
        file.close();
        apps_ = std::make_unique<LinuxRunningApps>(
            LinuxRunningApps::Options{display_.name(), false, {folder}, {}});
    }

    // Waits until the window manager has taken the window, so the window can be listed and asked
    // to close.
    std::unique_ptr<TestWindow> window(TestWindow::Mode mode) {
        auto result = std::make_unique<TestWindow>(kWindowProgram, display_, mode);
        EXPECT_TRUE(result->ready() && result->waitUntilManaged());
        return result;
    }

    // The matches for "test window" once `count` apps besides the probe are
    // listed, the probe left out.
    std::vector<AppQuitter::Match> matches(std::size_t count) {
        std::vector<AppQuitter::Match> found;
        // Polls until exactly count apps remain, because a window shows up in the list only some
        // time after it starts.
        EXPECT_TRUE(waitUntil([&] {
            found = quitter_().runningApps({u"test window"_qs});
            std::erase_if(found, [&](const auto& match) { return match.app.pid == probe_->pid(); });
            return found.size() == count;
        }));
        return found;
    }

    AppQuitter quitter_() { return AppQuitter(*apps_, clock_, sleeper_); }

    // QCoreApplication keeps references to argc and argv. Members are built in declaration order,
    // so these come before app_ and outlive it.
    int argc_ = 1;
    char name_[8] = "desktop";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    QTemporaryDir entries_;
    VirtualDisplay display_{VirtualDisplay::Manager::Openbox};
    std::unique_ptr<TestWindow> probe_;
    std::unique_ptr<LinuxRunningApps> apps_;
    Clock clock_;
    Sleeper sleeper_;
};

TEST_F(AppQuitterOnADesktop, AnAppThatClosesIsGoneBeforeTheTimeIsUp) {
    const auto closes = window(TestWindow::Mode::Closes);
    auto found = matches(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().name, u"test window"_qs);
    EXPECT_EQ(found.front().app.pid, closes->pid());

    // An hour: the quitter returns once the app has gone, not at the end.
    const AppQuitter quitter = quitter_();
    // With an hour allowed, the call can only return within the test's time if it stops as soon as
    // the app is gone.
    EXPECT_TRUE(QCoro::waitFor(quitter.quit(found, 3600)).isEmpty());
    EXPECT_EQ(closes->waitForExit(), std::optional(Subprocess::Exit{false, 0}));
}

TEST_F(AppQuitterOnADesktop, AppsThatStayOpenAreReportedAndLeftRunning) {
    const auto closes = window(TestWindow::Mode::Closes);
    const auto ignores = window(TestWindow::Mode::Ignores);
    const auto mute = window(TestWindow::Mode::NoDelete);
    auto found = matches(3);
    ASSERT_EQ(found.size(), 3u);

    const AppQuitter quitter = quitter_();
    // Three windows share one name, so the set holds "test window" once for the two that stay
    // open. One of them ignores the request and one has no close handling, and both keep running.
    EXPECT_EQ(QCoro::waitFor(quitter.quit(found, 1.5)), QSet<QString>{u"test window"_qs});
    EXPECT_EQ(closes->waitForExit(), std::optional(Subprocess::Exit{false, 0}));
    EXPECT_TRUE(ignores->waitUntilAsked());
    EXPECT_TRUE(ignores->running());
    EXPECT_TRUE(mute->running());
}

} // namespace
