#pragma once

#include "platform/DesktopService.h"

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace qm {

// The desktop on Linux: Qt's application state and URL handling, the file
// manager's D-Bus interface for showing a file, and the launcher-entry signal
// that several docks read for a badge. Without a session bus the badge and
// the file-manager call do nothing (the folder is opened instead).
class LinuxDesktop : public DesktopService {
    Q_OBJECT

public:
    // `desktopEntry` names the program's desktop file ("quillmoor.desktop");
    // `bus` is the session bus (another one in tests).
    explicit LinuxDesktop(QString desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);

    // The window that attention requests point at; set by the application entry.
    void setWindow(QWidget* window) { window_ = window; }
    // How desktop entries are launched: the gio program and the application
    // folders an id is looked up in, most important first (by default
    // /usr/bin/gio and no folders, so no entry is launched until the program
    // gives the folders of its home).
    void setLauncher(const QString& gio, const QStringList& applicationFolders);
    void setApplicationFolders(const QStringList& applicationFolders);

    bool isActive() const override;
    void setBadge(const QString& text) override;
    void clearBadge() override;
    void requestAttention() override;
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    void reveal(const QStringList& paths, std::function<void(bool shown)> done) override;
    void openTrash(const QString& filesFolder, std::function<void(bool opened)> done) override;
    // "gio launch <entry file>" through the subprocess runner, waited for
    // off the window's thread; its outcome is not examined.
    void launchDesktopEntry(const QString& id) override;

private:
    // Calls the file manager's `method` with `uris`; `fallback` runs when
    // there is no file manager or it refuses, else `done` learns it showed them.
    void askFileManager(const QString& method, const QStringList& uris,
                        std::function<void()> fallback, std::function<void()> done = {});
    void sendLauncherUpdate(qint64 count, bool visible);

    QString desktopEntry_;
    QDBusConnection bus_;
    QPointer<QWidget> window_;
    QString gio_;
    QStringList applicationFolders_;
};

} // namespace qm
