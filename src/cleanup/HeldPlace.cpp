#include "cleanup/HeldPlace.h"

#include "cleanup/HomePaths.h"
#include "platform/FolderBeneath.h"
#include "support/Saturating.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

int openAt(int at, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(at, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A file with several names is counted only when all of them were met: one
// name elsewhere (a project's copy of a shared package, say) keeps its bytes
// on the disk whatever happens here.
struct SharedFile {
    qint64 bytes = 0;
    std::uint32_t links = 0;
    std::uint32_t met = 0;
};
using SharedFiles = std::map<std::pair<dev_t, ino_t>, SharedFile>;

// The regular files' allocated bytes below the open folder, staying on
// `device` and out of mounts.
qint64 treeBytes(int folderFd, dev_t device, SharedFiles& shared) {
    std::vector<QByteArray> names;
    listFolderNames(folderFd, &names);
    qint64 total = 0;
    for (const QByteArray& name : names) {
        struct statx info {};
        if (::statx(folderFd, name.constData(),
                    AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                    STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BLOCKS, &info) != 0)
            continue;
        const mode_t type = info.stx_mode & S_IFMT;
        const dev_t on = makedev(info.stx_dev_major, info.stx_dev_minor);
        if (type == S_IFREG) {
            const auto bytes = static_cast<qint64>(info.stx_blocks) * 512;
            if (info.stx_nlink <= 1) {
                total = saturatingAdd(total, bytes);
            } else {
                SharedFile& file = shared[{on, static_cast<ino_t>(info.stx_ino)}];
                file.bytes = bytes;
                file.links = info.stx_nlink;
                ++file.met;
            }
            continue;
        }
        const bool mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                               (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (type != S_IFDIR || on != device || mountRoot)
            continue;
        const UniqueFd below(openAt(folderFd, name.constData(), kFolderFlags));
        if (below.valid())
            total = saturatingAdd(total, treeBytes(below.get(), device, shared));
    }
    return total;
}

} // namespace

HeldPlace::HeldPlace(const QString& home, const QString& path)
    : home_(home), path_(path), held_(open(home, path)), before_(bytesOf(held_)) {}

HeldPlace::Opened HeldPlace::open(const QString& home, const QString& path) {
    Opened opened;
    // A replacement character stands for a byte that wasn't UTF-8: written
    // back it names another file.
    for (const QString* text : {&home, &path})
        if (text->contains(QChar::ReplacementCharacter) || text->contains(QChar(0)))
            return opened;
    QByteArray native = QFile::encodeName(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (!native.startsWith('/'))
        return opened;
    UniqueFd parent;
    QByteArray name;
    if (insideHome(path, home)) {
        QByteArray relative;
        if (!relativeBeneath(QFile::encodeName(home), native, &relative) || relative.isEmpty())
            return opened;
        const qsizetype slash = relative.lastIndexOf('/');
        const OpenedFolder base = openBaseFolder(QFile::encodeName(home));
        if (base.error != 0)
            return opened;
        OpenedFolder folder =
            openFolderBeneath(base.fd.get(), slash < 0 ? QByteArray() : relative.left(slash));
        if (folder.error == ELOOP) {
            opened.kind = Kind::Link;
            return opened;
        }
        if (folder.error != 0)
            return opened;
        parent = std::move(folder.fd);
        name = relative.mid(slash + 1);
    } else {
        // Outside the home a path is only measured, never acted on here.
        const qsizetype slash = native.lastIndexOf('/');
        name = native.mid(slash + 1);
        const QByteArray folder = slash == 0 ? QByteArray("/") : native.left(slash);
        parent.reset(openAt(AT_FDCWD, folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid() || name.isEmpty())
            return opened;
    }
    int fd = openAt(parent.get(), name.constData(), kFolderFlags);
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP))
        fd = openAt(parent.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return opened;
    UniqueFd held(fd);
    struct stat info {};
    if (::fstat(held.get(), &info) != 0)
        return opened;
    if (S_ISLNK(info.st_mode)) {
        opened.kind = Kind::Link;
        return opened;
    }
    opened.kind = S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
    opened.fd = std::move(held);
    opened.device = info.st_dev;
    opened.inode = info.st_ino;
    return opened;
}

qint64 HeldPlace::bytesOf(const Opened& opened) {
    if (!opened.fd.valid())
        return 0;
    if (opened.kind == Kind::Folder) {
        SharedFiles shared;
        qint64 total = treeBytes(opened.fd.get(), opened.device, shared);
        for (const auto& [id, file] : shared)
            if (file.met >= file.links)
                total = saturatingAdd(total, file.bytes);
        return total;
    }
    struct stat info {};
    // A file whose last name went holds nothing any more (its blocks go when
    // the descriptor closes).
    if (::fstat(opened.fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return 0;
    return static_cast<qint64>(info.st_blocks) * 512;
}

qint64 HeldPlace::bytesLeft() const {
    if (before_ <= 0)
        return 0;
    const Opened now = open(home_, path_);
    if (now.kind == Kind::Link)
        return before_;
    qint64 left = bytesOf(held_);
    const bool same = now.fd.valid() && held_.fd.valid() && now.device == held_.device &&
                      now.inode == held_.inode;
    if (!same)
        left = saturatingAdd(left, bytesOf(now));
    return left;
}

qint64 HeldPlace::bytesFreed() const {
    return std::max<qint64>(0, saturatingSub(before_, bytesLeft()));
}

qint64 HeldPlace::measure(const QString& home, const QString& path) {
    return bytesOf(open(home, path));
}

} // namespace qm
