/*
 * Measures what removing trees would free. addAt, addOpen and addInside each lead to addFolder,
 * which lists a folder, looks at every name without following links and descends into folders on
 * the same device that are not mount roots. Files with one name, and every folder's own blocks, go
 * straight into sole_; things with several names gather in shared_, which counts how many of their
 * names were met. bytes() adds a shared one only once all its names were met, so a measure is
 * filled first and read last.
 */
#include "platform/FreeableSpace.h"

#include "platform/FolderBeneath.h"
#include "platform/OpenAt.h"
#include "platform/UniqueFd.h"
#include "support/Saturating.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace qm {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
// The block count may still be missing from the answer, which blocksOf checks through stx_mask.
constexpr unsigned kWanted = STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BLOCKS;

bool look(int at, const char* name, int flags, struct statx* info) {
    // AT_NO_AUTOMOUNT keeps the look from mounting an automount point; AT_STATX_DONT_SYNC takes
    // the cached attributes without asking a remote file system again.
    return ::statx(at, name, flags | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, kWanted, info) == 0;
}

dev_t deviceOf(const struct statx& info) {
    return makedev(info.stx_dev_major, info.stx_dev_minor);
}

std::int64_t blocksOf(const struct statx& info) {
    // stx_blocks counts 512-byte units whatever the file system's block size: 8 of them give 4096
    // bytes.
    return (info.stx_mask & STATX_BLOCKS) ? static_cast<std::int64_t>(info.stx_blocks) * 512 : 0;
}

bool mountRoot(const struct statx& info) {
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

} // namespace

void FreeableSpace::count(dev_t device, ino_t inode, std::uint32_t links, std::int64_t bytes) {
    if (links == 0)
        return; // its last name went already
    if (links == 1) {
        sole_ = saturatingAdd(sole_, bytes);
        return;
    }
    // Each name met raises met, while bytes and links take the latest look: a file with 3 links
    // met twice has met 2, which bytes() does not count.
    Shared& shared = shared_[{device, inode}];
    shared.bytes = bytes;
    shared.links = links;
    ++shared.met;
}

void FreeableSpace::addFolder(int fd, dev_t device) {
    std::vector<QByteArray> names;
    listFolderNames(fd, &names);
    for (const QByteArray& name : names) {
        struct statx info {};
        // A name that vanished or can't be examined counts 0, and anything on another device is
        // neither counted nor entered.
        if (!look(fd, name.constData(), AT_SYMLINK_NOFOLLOW, &info) || deviceOf(info) != device)
            continue;
        if ((info.stx_mode & S_IFMT) != S_IFDIR) {
            count(device, static_cast<ino_t>(info.stx_ino), info.stx_nlink, blocksOf(info));
            continue;
        }
        if (mountRoot(info))
            continue;
        sole_ = saturatingAdd(sole_, blocksOf(info));
        // O_NOFOLLOW: a name swapped for a link since the look is not followed.
        const UniqueFd below(openAt(fd, name.constData(), kFolderFlags));
        if (below.valid())
            addFolder(below.get(), device);
    }
}

void FreeableSpace::addOpen(int fd) {
    struct statx info {};
    if (fd < 0 || !look(fd, "", AT_EMPTY_PATH, &info))
        return;
    const dev_t device = deviceOf(info);
    if ((info.stx_mode & S_IFMT) != S_IFDIR) {
        count(device, static_cast<ino_t>(info.stx_ino), info.stx_nlink, blocksOf(info));
        return;
    }
    if (info.stx_nlink == 0)
        return; // removed while held: nothing below it either
    sole_ = saturatingAdd(sole_, blocksOf(info));
    addFolder(fd, device);
}

void FreeableSpace::addInside(int fd) {
    struct statx info {};
    if (fd < 0 || !look(fd, "", AT_EMPTY_PATH, &info) || (info.stx_mode & S_IFMT) != S_IFDIR ||
        info.stx_nlink == 0)
        return;
    addFolder(fd, deviceOf(info));
}

void FreeableSpace::addAt(int folderFd, const QByteArray& name) {
    if (name.isEmpty() || name.contains('\0'))
        return;
    // Tried as a folder first; a file or a link fails that, and an O_PATH descriptor still lets
    // addOpen examine the name without following it.
    int fd = openAt(folderFd, name.constData(), kFolderFlags);
    if (fd < 0)
        fd = openAt(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const UniqueFd held(fd);
    addOpen(held.get());
}

std::int64_t FreeableSpace::bytes() const {
    std::int64_t total = sole_;
    for (const auto& [id, shared] : shared_)
        if (shared.met >= shared.links)
            total = saturatingAdd(total, shared.bytes);
    return total;
}

std::int64_t FreeableSpace::of(const QString& path) {
    // Only absolute paths are measured, since AT_FDCWD would resolve any other against the working
    // directory.
    if (!path.startsWith(u'/') || path.contains(QChar::ReplacementCharacter))
        return 0;
    FreeableSpace space;
    space.addAt(AT_FDCWD, QFile::encodeName(path));
    return space.bytes();
}

} // namespace qm
