#include "platform/LinuxRunningApps.h"

#include "platform/X11Session.h"
#include "testkit/TestWindow.h"
#include "testkit/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

using App = RunningApps::App;
using Manager = VirtualDisplay::Manager;

const QString kWindowProgram = QStringLiteral(QM_TEST_WINDOW);

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

std::optional<App> findApp(RunningApps& apps, pid_t pid) {
    for (const App& app : apps.list()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

// A folder of desktop entries naming the test window app.
class EntriesFolder {
public:
    EntriesFolder() {
        writeText(path() + "/quillmoor-test-window.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test Window\nExec=\"" +
                      kWindowProgram.toUtf8() + "\" --flag %U\n");
    }
    QString path() const { return dir_.path() + "/applications"; }
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// ---- Under X11, with a window manager and without ----

class RunningAppsOnX : public testing::TestWithParam<Manager> {
protected:
    void SetUp() override {
        display_ = std::make_unique<VirtualDisplay>(GetParam());
        ASSERT_TRUE(display_->started()) << display_->error().toStdString();
        if (GetParam() == Manager::Openbox) {
            probe_ = waitForWindowManager(kWindowProgram, *display_);
            ASSERT_TRUE(probe_) << "the window manager did not start";
        }
        apps_ = std::make_unique<LinuxRunningApps>(
            LinuxRunningApps::Options{display_->name(), false, {entries_.path()}, {}});
    }

    std::unique_ptr<TestWindow> window(TestWindow::Mode mode) {
        auto result = std::make_unique<TestWindow>(kWindowProgram, *display_, mode);
        EXPECT_TRUE(result->ready());
        if (GetParam() == Manager::Openbox) {
            EXPECT_TRUE(result->waitUntilManaged());
        }
        return result;
    }

    // The app of `window` once the system lists it (a manager lists a
    // window when it has taken it on).
    App appOf(const TestWindow& window) {
        std::optional<App> app;
        EXPECT_TRUE(waitUntil([&] { return (app = findApp(*apps_, window.pid())).has_value(); }))
            << "pid " << window.pid() << " not listed";
        return app.value_or(App{});
    }

    EntriesFolder entries_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<TestWindow> probe_;
    std::unique_ptr<LinuxRunningApps> apps_;
};

TEST_P(RunningAppsOnX, ListsAWindowsProcessUnderItsDesktopName) {
    const auto closes = window(TestWindow::Mode::Closes);
    const auto ignores = window(TestWindow::Mode::Ignores);
    const App first = appOf(*closes);
    const App second = appOf(*ignores);
    EXPECT_EQ(first.localizedName, std::optional<QString>(u"Test Window"_qs));
    EXPECT_EQ(first.bundlePath,
              std::optional<QString>(QFileInfo(kWindowProgram).canonicalFilePath()));
    EXPECT_FALSE(apps_->isTerminated(first));
    EXPECT_FALSE(first.sameProcess(second));

    // Only window owners count: this test has no window on that display.
    EXPECT_EQ(findApp(*apps_, ::getpid()), std::nullopt);
    EXPECT_EQ(apps_->ownPid(), ::getpid());
}

TEST_P(RunningAppsOnX, AnAppThatClosesOnRequestEnds) {
    const auto closes = window(TestWindow::Mode::Closes);
    const App app = appOf(*closes);
    EXPECT_TRUE(apps_->requestQuit(app));
    // Status 0: it closed itself; 3 would mean its connection was cut.
    EXPECT_EQ(closes->waitForExit(), std::optional(Subprocess::Exit{false, 0}));
    EXPECT_TRUE(apps_->isTerminated(app));
    EXPECT_FALSE(apps_->requestQuit(app));
}

TEST_P(RunningAppsOnX, AnAppThatIgnoresTheRequestKeepsRunning) {
    const auto ignores = window(TestWindow::Mode::Ignores);
    const App app = appOf(*ignores);
    EXPECT_TRUE(apps_->requestQuit(app));
    EXPECT_TRUE(ignores->waitUntilAsked());
    EXPECT_TRUE(ignores->running());
    EXPECT_FALSE(apps_->isTerminated(app));
}

// A manager closes a window that cannot be asked by cutting its connection,
// which ends the app without a word: such a window gets nothing. The request
// to the second app goes the same way, so once that app has gone, a request
// to the first would have been handled too.
TEST_P(RunningAppsOnX, AnAppThatCannotBeAskedIsLeftAlone) {
    const auto mute = window(TestWindow::Mode::NoDelete);
    const auto closes = window(TestWindow::Mode::Closes);
    const App muteApp = appOf(*mute);
    const App closesApp = appOf(*closes);
    EXPECT_FALSE(apps_->requestQuit(muteApp));
    EXPECT_TRUE(apps_->requestQuit(closesApp));
    EXPECT_EQ(closes->waitForExit(), std::optional(Subprocess::Exit{false, 0}));
    EXPECT_TRUE(mute->running());
    EXPECT_FALSE(apps_->isTerminated(muteApp));
}

INSTANTIATE_TEST_SUITE_P(Managers, RunningAppsOnX, testing::Values(Manager::None, Manager::Openbox),
                         [](const auto& info) {
                             return std::string(info.param == Manager::Openbox ? "Openbox"
                                                                               : "NoManager");
                         });

// ---- Without X11 ----

Subprocess::Options bash(const QString& script, QStringList environment = {}) {
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = QStringLiteral("/bin/bash");
    options.arguments = {QStringLiteral("-c"), script};
    options.environment = environment + QStringList{QStringLiteral("PATH=/usr/bin:/bin")};
    options.output = Subprocess::Target::pipe();
    return options;
}

// Reads "<word> <pid>" lines until `count` have come.
std::map<QByteArray, pid_t> readPids(Subprocess& child, std::size_t count) {
    std::map<QByteArray, pid_t> pids;
    child.readLines(
        [&](Subprocess::Channel, QByteArrayView line) {
            const QList<QByteArray> words = line.toByteArray().split(' ');
            if (words.size() == 2)
                pids[words[0]] = words[1].toInt();
            if (pids.size() == count)
                child.interrupt();
        },
        Subprocess::Clock::now() + std::chrono::seconds(30));
    return pids;
}

// A program's own helpers (same executable as their parent) are not apps of
// their own; what they start is.
TEST(RunningAppsWithoutX, AnAppIsAProcessWhoseParentRunsSomethingElse) {
    Subprocess outer(bash(QStringLiteral(
        "/bin/bash -c 'echo inner $$; /bin/sleep 600 & echo sleep $!; wait' & wait")));
    const auto pids = readPids(outer, 2);
    ASSERT_EQ(pids.size(), 2u);

    LinuxRunningApps apps({QString(), false, {}, {}});
    EXPECT_TRUE(waitUntil([&] { return findApp(apps, pids.at("sleep")).has_value(); }));
    const std::optional<App> outerApp = findApp(apps, outer.pid());
    ASSERT_TRUE(outerApp.has_value());
    EXPECT_EQ(outerApp->bundlePath, std::optional<QString>(u"/usr/bin/bash"_qs));
    EXPECT_EQ(findApp(apps, pids.at("inner")), std::nullopt);

    // Nothing can be asked without X11, and nothing else is tried.
    const std::optional<App> sleeper = findApp(apps, pids.at("sleep"));
    ASSERT_TRUE(sleeper.has_value());
    EXPECT_FALSE(apps.requestQuit(*sleeper));
    EXPECT_FALSE(apps.isTerminated(*sleeper));
}

TEST(RunningAppsWithoutX, AnAppImageIsNamedAfterTheEntryThatStartsIt) {
    EntriesFolder entries;
    const QString appImage = entries.root() + "/Apps/Tool.AppImage";
    writeText(appImage, "#!/bin/sh\n");
    QFile(appImage).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeText(entries.path() + "/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool Deluxe\nExec=" + appImage.toUtf8() +
                  " %U\n");

    Subprocess child(bash(QStringLiteral("echo ready 1; /bin/sleep 600; :"),
                          {QStringLiteral("APPIMAGE=") + appImage}));
    ASSERT_EQ(readPids(child, 1).size(), 1u);
    LinuxRunningApps apps({QString(), false, {entries.path()}, {}});
    const std::optional<App> app = findApp(apps, child.pid());
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->bundlePath, std::optional(appImage));
    EXPECT_EQ(app->localizedName, std::optional<QString>(u"Tool Deluxe"_qs));
    EXPECT_EQ(app->desktopId, std::optional<QString>(u"tool"_qs));
}

// A process is known by its id and start time: the same id with another
// start time is another process, and one that has exited has ended even
// before its parent collects it.
TEST(RunningAppsWithoutX, AnAppEndsWithItsProcess) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    Subprocess::Options options = bash(QStringLiteral("read line; :"));
    options.input = Subprocess::Target::descriptor(pipe[0]);
    Subprocess child(options);
    ::close(pipe[0]);

    LinuxRunningApps apps({QString(), false, {}, {}});
    std::optional<App> app;
    ASSERT_TRUE(waitUntil([&] { return (app = findApp(apps, child.pid())).has_value(); }));
    EXPECT_FALSE(apps.isTerminated(*app));
    App reused = *app;
    reused.startTime += 1;
    EXPECT_TRUE(apps.isTerminated(reused));

    ::close(pipe[1]);
    EXPECT_TRUE(waitUntil([&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child.pid()));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    })) << "the child did not exit";
    EXPECT_TRUE(apps.isTerminated(*app));
    ASSERT_TRUE(child.waitUntil().has_value());
    EXPECT_TRUE(apps.isTerminated(*app));
}

// Apps of a Wayland session have no X11 windows, so they are found as
// program starts; one that has an X11 window can still be asked to quit.
TEST(RunningAppsOnWayland, FindsAppsWithoutWindowsAndAsksThoseWithOne) {
    VirtualDisplay display(Manager::None);
    ASSERT_TRUE(display.started()) << display.error().toStdString();
    EntriesFolder entries;
    TestWindow closes(kWindowProgram, display, TestWindow::Mode::Closes);
    ASSERT_TRUE(closes.ready());
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = QStringLiteral("/bin/sleep");
    options.arguments = {QStringLiteral("600")};
    Subprocess windowless(options);

    LinuxRunningApps apps({display.name(), true, {entries.path()}, {}});
    std::optional<App> windowApp;
    std::optional<App> windowlessApp;
    ASSERT_TRUE(waitUntil([&] {
        windowApp = findApp(apps, closes.pid());
        windowlessApp = findApp(apps, windowless.pid());
        return windowApp && windowlessApp;
    }));
    EXPECT_EQ(windowApp->localizedName, std::optional<QString>(u"Test Window"_qs));
    EXPECT_EQ(windowApp->desktopId, std::optional<QString>(u"quillmoor-test-window"_qs));
    EXPECT_EQ(windowlessApp->desktopId, std::nullopt);

    EXPECT_FALSE(apps.requestQuit(*windowlessApp));
    EXPECT_TRUE(apps.requestQuit(*windowApp));
    EXPECT_EQ(closes.waitForExit(), std::optional(Subprocess::Exit{false, 0}));
    EXPECT_FALSE(apps.isTerminated(*windowlessApp));
}

} // namespace
