/*
 * Finds the user's running apps, either from the X server's windows when X11 is used or from /proc
 * otherwise, and names each one through a DesktopEntryIndex. list gathers candidate pids, keeps
 * those still alive, owned by this user and with a readable executable, and sorts them by start
 * time. A process is told apart by pid and start time together, so isTerminated notices when a pid
 * has been reused. requestQuit sends the window-close request to each X11 window of the app.
 */
#include "platform/LinuxRunningApps.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/X11Session.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qm {

namespace {

struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
    // Field 22 of /proc/<pid>/stat; together with the pid it identifies one process even after the
    // pid is reused.
    std::uint64_t startTime = 0;
};

QString procPath(pid_t pid, const char* name) {
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

std::optional<ProcessStat> readStat(pid_t pid) {
    QFile file(procPath(pid, "stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    // The command name in parentheses may hold anything, ")" included.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // State, parent and start time are fields 3, 4 and 22 of the line.
    if (fields.size() < 20 || fields[0].size() != 1)
        return std::nullopt;
    bool parentOk = false;
    bool startOk = false;
    ProcessStat stat;
    stat.state = fields[0].at(0);
    stat.parent = fields[1].toInt(&parentOk);
    stat.startTime = fields[19].toULongLong(&startOk);
    if (!parentOk || !startOk)
        return std::nullopt;
    return stat;
}

bool hasEnded(const ProcessStat& stat) {
    // Z is a zombie and X or x a dead process; none of them is still running its program.
    return stat.state == 'Z' || stat.state == 'X' || stat.state == 'x';
}

bool ownedByUs(pid_t pid) {
    struct stat info;
    const QByteArray path = procPath(pid, "").toLocal8Bit();
    // A process belongs to this user when its /proc folder is owned by the effective user id.
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// The executable's path; nothing for kernel threads and other users'
// processes. A replaced executable is named by the path it had.
std::optional<QString> executableOf(pid_t pid) {
    const QByteArray link = procPath(pid, "exe").toLocal8Bit();
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    // readlink writes no closing zero and truncates without saying so, so a result that fills the
    // whole buffer counts as a failure.
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    const QByteArray deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFile::decodeName(target);
}

// The AppImage the process was started from, from its $APPIMAGE.
std::optional<QString> appImageOf(pid_t pid) {
    QFile file(procPath(pid, "environ"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key("APPIMAGE=");
    for (const QByteArray& entry : file.readAll().split('\0')) {
        // environ holds zero-separated NAME=value pairs; only an absolute path is taken.
        if (entry.startsWith(key) && entry.size() > key.size() && entry.at(key.size()) == '/')
            return QFile::decodeName(entry.mid(key.size()));
    }
    return std::nullopt;
}

std::vector<pid_t> allPids() {
    std::vector<pid_t> pids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : names) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (ok && pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

// Processes of this user that start a program: the parent runs something
// else (or cannot be read).
std::vector<pid_t> programStarts() {
    std::vector<pid_t> pids;
    for (pid_t pid : allPids()) {
        if (!ownedByUs(pid))
            continue;
        const auto stat = readStat(pid);
        const auto executable = executableOf(pid);
        if (!stat || !executable)
            continue;
        // An unreadable parent gives nothing, which differs from any executable, so its child
        // counts as a start; a helper running its parent's executable does not.
        if (executableOf(stat->parent) != executable)
            pids.push_back(pid);
    }
    return pids;
}

QStringList absoluteFolders(const QString& list) {
    QStringList folders;
    for (const QString& folder : list.split(u':', Qt::SkipEmptyParts)) {
        // Relative PATH entries such as "." are dropped, so lookups do not depend on the working
        // folder.
        if (folder.startsWith(u'/'))
            folders << folder;
    }
    return folders;
}

} // namespace

LinuxRunningApps::Options LinuxRunningApps::optionsFromEnvironment(const QString& home,
                                                                   const Platform& platform) {
    Options options;
    options.display = qEnvironmentVariable("DISPLAY");
    options.wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();

    options.applicationFolders = DesktopEntryIndex::applicationFolders(home, platform);

    options.programFolders = absoluteFolders(qEnvironmentVariable("PATH"));
    return options;
}

std::vector<RunningApps::App> LinuxRunningApps::list() {
    std::vector<pid_t> pids;
    const auto session = options_.wayland ? nullptr : X11Session::open(options_.display);
    if (session) {
        for (const X11Session::Window& window : session->windows())
            pids.push_back(window.pid);
        std::sort(pids.begin(), pids.end());
        // A process with several windows is listed once.
        pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    } else {
        pids = programStarts();
    }

    std::optional<DesktopEntryIndex> entries;
    std::vector<App> apps;
    for (pid_t pid : pids) {
        const auto stat = readStat(pid);
        // A pid taken from a window may belong to another user or may have ended since, so each
        // one is checked again.
        if (!stat || hasEnded(*stat) || !ownedByUs(pid))
            continue;
        const auto executable = executableOf(pid);
        if (!executable)
            continue;
        // The index of desktop entries is built only once an app is found, and at most once per
        // list.
        if (!entries)
            entries.emplace(options_.applicationFolders, options_.programFolders);
        App app;
        app.pid = pid;
        app.startTime = stat->startTime;
        app.bundlePath = appImageOf(pid).value_or(*executable);
        app.localizedName = entries->nameFor(*app.bundlePath);
        app.desktopId = entries->idFor(*app.bundlePath);
        apps.push_back(std::move(app));
    }
    // Apps are in start order, with the pid deciding between equal start times.
    std::sort(apps.begin(), apps.end(), [](const App& a, const App& b) {
        return std::tie(a.startTime, a.pid) < std::tie(b.startTime, b.pid);
    });
    return apps;
}

pid_t LinuxRunningApps::ownPid() const {
    return ::getpid();
}

bool LinuxRunningApps::isTerminated(const App& app) {
    const auto stat = readStat(app.pid);
    // A different start time means the pid now belongs to another process.
    return !stat || stat->startTime != app.startTime || hasEnded(*stat);
}

bool LinuxRunningApps::requestQuit(const App& app) {
    if (isTerminated(app))
        return false;
    const auto session = X11Session::open(options_.display);
    if (!session)
        return false;
    bool sent = false;
    for (const X11Session::Window& window : session->windows()) {
        if (window.pid == app.pid)
            sent = session->requestClose(window) || sent;
    }
    return sent;
}

} // namespace qm
