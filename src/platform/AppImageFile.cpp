/*
 * Decides whether a file is an AppImage by its bytes, and names it by device and inode. identity
 * reaches the file's parent from the home folder through the folder helpers. It opens the last
 * name without following a link or blocking, and requires a regular file that passes hasSignature.
 * hasSignature reads fixed offsets with pread, so the descriptor's offset never moves.
 */
#include "platform/AppImageFile.h"

#include "platform/FolderBeneath.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

bool readAt(int fd, char* buffer, size_t size, off_t offset) {
    ssize_t got;
    do {
        // Retried on EINTR. A short read, as from a file under 11 bytes, counts as failure and is
        // not continued.
        got = ::pread(fd, buffer, size, offset);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(size);
}

} // namespace

bool AppImageFile::hasSignature(int fd) {
    char head[11];
    if (!readAt(fd, head, sizeof head, 0) || std::memcmp(head,
                                                         "\x7f"
                                                         "ELF",
                                                         4) != 0)
        return false;
    if (head[8] == 'A' && head[9] == 'I' && (head[10] == 1 || head[10] == 2))
        return true;
    // The ISO 9660 volume descriptor of the first AppImages.
    char iso[5];
    // ISO 9660 places the first volume descriptor at byte 32768, with its type byte first, so its
    // "CD001" identifier starts one byte later.
    return readAt(fd, iso, sizeof iso, 32769) && std::memcmp(iso, "CD001", 5) == 0;
}

bool AppImageFile::isAppImage(const QString& home, const QString& path) {
    return identity(home, path).has_value();
}

std::optional<AppImageFile::Identity> AppImageFile::identity(const QString& home,
                                                             const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const qsizetype slash = file.lastIndexOf('/');
    // For "/home/a/Apps/x" the folder is "/home/a/Apps" and the name is "x"; a path without a
    // slash, or ending in one, names no file.
    if (slash < 0 || slash + 1 == file.size())
        return std::nullopt;
    QByteArray relative;
    if (!relativeBeneath(QFile::encodeName(home), file.left(slash), &relative))
        return std::nullopt;
    const OpenedFolder base = openBaseFolder(QFile::encodeName(home));
    if (base.error != 0)
        return std::nullopt;
    const OpenedFolder folder = openFolderBeneath(base.fd.get(), relative);
    if (folder.error != 0)
        return std::nullopt;
    const UniqueFd fd(::openat(folder.fd.get(), file.constData() + slash + 1,
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !hasSignature(fd.get()))
        return std::nullopt;
    return Identity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

} // namespace qm
