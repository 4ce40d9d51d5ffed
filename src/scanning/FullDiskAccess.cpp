/*
 * Tests Full Disk Access by trying guarded paths: first opening the privacy database, then listing
 * the Safari folder under home. The settings link and its opener are gated by the same platform
 * flag.
 */
#include "scanning/FullDiskAccess.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

// The whole listing must succeed: a guarded folder may open and then refuse
// its entries.
bool canList(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return false;
    bool listed = true;
    for (;;) {
        // readdir returns null both at the end and on error, so errno, reset on each pass, is what
        // tells them apart.
        errno = 0;
        if (::readdir(dir) != nullptr)
            continue;
        listed = errno == 0;
        break;
    }
    ::closedir(dir);
    return listed;
}

} // namespace

bool probeFullDiskAccess(const Platform& platform, const QString& home) {
    if (!platform.hasFullDiskAccessPermission)
        return true;
    return probeFullDiskAccessAt(privacyDatabasePath(), home);
}

bool probeFullDiskAccessAt(const QString& privacyDatabase, const QString& home) {
    // Read-only and closed at once: opening at all is the answer.
    const int fd = ::open(QFile::encodeName(privacyDatabase).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Reached only when the database did not open.
    return canList(QDir(home).filePath(QStringLiteral("Library/Safari")));
}

QString privacyDatabasePath() {
    return QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

std::optional<QUrl> fullDiskAccessSettingsUrl(const Platform& platform) {
    if (!platform.hasFullDiskAccessPermission)
        return std::nullopt;
    // Parsed in strict mode, and any invalid result gives nothing.
    const QUrl url(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"),
        QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void openFullDiskAccessSettings(const std::function<bool(const QUrl&)>& openUrl,
                                const Platform& platform) {
    const std::optional<QUrl> url = fullDiskAccessSettingsUrl(platform);
    // The opener's result is ignored.
    if (url && openUrl)
        openUrl(*url);
}

} // namespace qm
