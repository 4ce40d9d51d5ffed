#include "platform/FolderBeneath.h"

#include <QList>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Checks the components of a relative path: no "..", no leading "/".
bool plainRelative(const QByteArray& relative) {
    if (relative.startsWith('/'))
        return false;
    for (const QByteArray& component : relative.split('/'))
        if (component == "..")
            return false;
    return true;
}

OpenedFolder componentWise(int baseFd, const QByteArray& relative) {
    OpenedFolder current;
    current.fd = UniqueFd(::fcntl(baseFd, F_DUPFD_CLOEXEC, 3));
    if (!current.fd.valid()) {
        current.error = errno;
        return current;
    }
    for (const QByteArray& component : relative.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        int next;
        do {
            next = ::openat(current.fd.get(), component.constData(), kFolderFlags);
        } while (next < 0 && errno == EINTR);
        if (next < 0) {
            int error = errno;
            // With O_DIRECTORY a link reads as ENOTDIR; a link is not a
            // missing folder. ENOTDIR stays only for a file seen there now:
            // a link, or an entry that changed since the open (a folder
            // swapped with a link and back), may lead elsewhere.
            struct stat info {};
            if (error == ENOTDIR && (::fstatat(current.fd.get(), component.constData(), &info,
                                               AT_SYMLINK_NOFOLLOW) != 0 ||
                                     S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)))
                error = ELOOP;
            return {UniqueFd(), error};
        }
        current.fd.reset(next);
    }
    return current;
}

} // namespace

OpenedFolder openFolderBeneath(int baseFd, const QByteArray& relative, Resolution resolution) {
    if (!plainRelative(relative) || relative.contains('\0'))
        return {UniqueFd(), EINVAL};
    if (resolution == Resolution::Automatic) {
        open_how how{};
        how.flags = kFolderFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const QByteArray path = relative.isEmpty() ? QByteArray(".") : relative;
        long fd;
        do {
            fd = ::syscall(SYS_openat2, baseFd, path.constData(), &how, sizeof how);
        } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
        if (fd >= 0)
            return {UniqueFd(static_cast<int>(fd)), 0};
        // Old kernels have no openat2 and some sandboxes filter it out.
        // ENOTDIR may hide a link at the end: the walk below tells them apart.
        if (errno != ENOSYS && errno != EPERM && errno != ENOTDIR)
            return {UniqueFd(), errno};
    }
    return componentWise(baseFd, relative);
}

OpenedFolder openBaseFolder(const QByteArray& absolutePath) {
    if (!absolutePath.startsWith('/') || absolutePath.contains('\0'))
        return {UniqueFd(), EINVAL};
    int fd;
    do {
        fd = ::open(absolutePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {UniqueFd(), errno};
    return {UniqueFd(fd), 0};
}

bool relativeBeneath(const QByteArray& base, const QByteArray& path, QByteArray* relative) {
    if (!base.startsWith('/') || !path.startsWith('/'))
        return false;
    QByteArray trimmedBase = base;
    while (trimmedBase.size() > 1 && trimmedBase.endsWith('/'))
        trimmedBase.chop(1);
    if (path == trimmedBase || path == trimmedBase + '/') {
        relative->clear();
        return true;
    }
    const QByteArray prefix = trimmedBase == "/" ? trimmedBase : trimmedBase + '/';
    if (!path.startsWith(prefix))
        return false;
    *relative = path.mid(prefix.size());
    return true;
}

int listFolderNames(int fd, std::vector<QByteArray>* names) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return errno;
    DIR* folder = ::fdopendir(copy);
    if (!folder) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    // The copy shares its position with `fd`: start from the top every time.
    ::rewinddir(folder);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names->emplace_back(name);
    }
    ::closedir(folder);
    return error;
}

} // namespace qm
