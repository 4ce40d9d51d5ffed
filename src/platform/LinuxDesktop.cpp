/*
 * Implements the desktop service for Linux desktops. The active state comes from QGuiApplication,
 * the launcher badge goes out as a Unity LauncherEntry signal on the session bus, addresses and
 * files open through QDesktopServices, and desktop entries start through gio in a pool thread.
 * Showing files and the Trash asks the freedesktop FileManager1 service without blocking, through
 * askFileManager, which runs a fallback when the service is missing or refuses and a done callback
 * when it answers; reveal and openTrash turn both into one call of their `done`.
 */
#include "platform/LinuxDesktop.h"

#include "platform/DesktopEntryIndex.h"
#include "support/RealHome.h"
#include "support/Subprocess.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QThreadPool>
#include <QVariantMap>

namespace qm {

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

bool openFolder(const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

LinuxDesktop::LinuxDesktop(QString desktopEntry, QDBusConnection bus, QObject* parent)
    : DesktopService(parent), desktopEntry_(std::move(desktopEntry)), bus_(std::move(bus)),
      gio_(QStringLiteral("/usr/bin/gio")) {
    // Only a GUI application reports state changes; under a plain core application becameActive is
    // never emitted.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        emit becameActive();
                });
    }
}

bool LinuxDesktop::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void LinuxDesktop::setBadge(const QString& text) {
    bool ok = false;
    // A text that is not a whole number still shows the badge with the count 1; "3" shows 3.
    const qint64 count = text.toLongLong(&ok);
    sendLauncherUpdate(ok ? count : 1, true);
}

void LinuxDesktop::clearBadge() {
    sendLauncherUpdate(0, false);
}

void LinuxDesktop::sendLauncherUpdate(qint64 count, bool visible) {
    // Without a session bus the badge is left as it was, with no error.
    if (!bus_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/quillmoor/launcher"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("count-visible"), visible);
    signal << QStringLiteral("application://") + desktopEntry_ << properties;
    bus_.send(signal);
}

void LinuxDesktop::requestAttention() {
    if (window_)
        QApplication::alert(window_);
}

bool LinuxDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool LinuxDesktop::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void LinuxDesktop::setLauncher(const QString& gio, const QStringList& applicationFolders) {
    gio_ = gio;
    setApplicationFolders(applicationFolders);
}

void LinuxDesktop::setApplicationFolders(const QStringList& applicationFolders) {
    applicationFolders_ = applicationFolders;
}

void LinuxDesktop::launchDesktopEntry(const QString& id) {
    // Looked up only in applicationFolders_; an id that isn't found there, or that
    // DesktopEntryIndex refuses, starts nothing.
    const std::optional<QString> entry = DesktopEntryIndex::entryPathForId(id, applicationFolders_);
    if (!entry)
        return;
    // Started from the home, as the desktop's own launcher starts programs.
    Subprocess::Options options(realHomePath());
    options.executable = gio_;
    options.arguments = {QStringLiteral("launch"), *entry};
    // The user's own environment: the program started needs its display,
    // session bus and PATH.
    options.environment = Subprocess::currentEnvironment();
    // gio ends once the program has started; that wait stays off the window.
    QThreadPool::globalInstance()->start([options = std::move(options)] {
        try {
            Subprocess::run(options, std::chrono::seconds(30));
        } catch (const Error&) {
            // No gio here: there is nothing to launch with, and nothing to report.
        }
    });
}

void LinuxDesktop::askFileManager(const QString& method, const QStringList& uris,
                                  std::function<void()> fallback, std::function<void()> done) {
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // No bus, no bus interface or no file manager registered on it: the fallback runs at once,
    // before this returns.
    if (!bus_.isConnected() || !bus_.interface() ||
        !bus_.interface()->isServiceRegistered(service)) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, method);
    // The FileManager1 methods take the list of URIs and a startup id, left empty here.
    call << uris << QString();
    // Asked without blocking the window; a refusal falls back.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [fallback = std::move(fallback), done = std::move(done)](QDBusPendingCallWatcher* answer) {
            // Exactly one of fallback and done runs for each answer.
            if (answer->isError())
                fallback();
            else if (done)
                done();
            answer->deleteLater();
        });
}

void LinuxDesktop::reveal(const QStringList& paths, std::function<void(bool shown)> done) {
    const auto tell = [done](bool shown) {
        if (done)
            done(shown);
    };
    // No paths: neither the file manager nor `done` is asked.
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const QString& path : paths)
        uris << QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    askFileManager(
        QStringLiteral("ShowItems"), uris,
        [folder = folderOf(paths.first()), tell] { tell(openFolder(folder)); },
        [tell] { tell(true); });
}

void LinuxDesktop::openTrash(const QString& filesFolder, std::function<void(bool opened)> done) {
    const auto tell = [done](bool opened) {
        if (done)
            done(opened);
    };
    askFileManager(
        QStringLiteral("ShowFolders"), {QStringLiteral("trash:///")},
        [filesFolder, tell] {
            // Falls back only when the files folder is named and is a folder now; otherwise `done`
            // hears false.
            tell(!filesFolder.isEmpty() && QFileInfo(filesFolder).isDir() &&
                 openFolder(filesFolder));
        },
        [tell] { tell(true); });
}

} // namespace qm
