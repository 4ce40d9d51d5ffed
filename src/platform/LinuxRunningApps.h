#pragma once

#include "platform/RunningApps.h"

#include <QStringList>

namespace qm {

struct Platform;

// The running apps of a Linux desktop, read from /proc and the X server.
//
// Under X11 an app is a process of this user that owns a top-level window;
// without X11 it is a process of this user whose parent runs a different
// executable (a program's helpers running its own executable are left out).
// A Wayland session counts as one without X11 for finding apps, because its
// own apps have no X11 windows; those that do can still be asked to quit.
// An app's name is the Name= of the desktop entry that starts its
// executable, or its AppImage when it runs from one ($APPIMAGE); its desktop
// id is that entry's; its bundle is that executable or AppImage.
//
// Asking to quit is the window-close request, the same as a click on the
// close button (see X11Session::requestClose). It is never a signal: without
// X11 nothing is sent and the app keeps running.
class LinuxRunningApps : public RunningApps {
public:
    struct Options {
        QString display;                // empty: no X11
        bool wayland = false;           // a Wayland session (X11, if any, only for some apps)
        QStringList applicationFolders; // desktop entries, most important first
        QStringList programFolders;     // where an entry's program without a path is found
    };

    // From this process's environment: DISPLAY, WAYLAND_DISPLAY, PATH; the
    // application folders of `home` under `platform`
    // (DesktopEntryIndex::applicationFolders).
    static Options optionsFromEnvironment(const QString& home, const Platform& platform);

    explicit LinuxRunningApps(Options options) : options_(std::move(options)) {}

    std::vector<App> list() override;
    pid_t ownPid() const override;
    bool isTerminated(const App& app) override;
    bool requestQuit(const App& app) override;

private:
    Options options_;
};

} // namespace qm
