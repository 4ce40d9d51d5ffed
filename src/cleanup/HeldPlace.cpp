/*
 * Holds what lies at a path open by descriptor and measures its freeable bytes through
 * FreeableSpace, before and after something acts on it. Inside the home, the path is reached from
 * the home folder through openBaseFolder and openFolderBeneath, and a link on the way is reported
 * as Link and holds nothing. Outside the home, the parent is opened by path only for measuring.
 * The held device and inode let left() tell whether the path still names the same thing; if it
 * doesn't, the new thing's bytes are added to what the held one still keeps.
 */
#include "cleanup/HeldPlace.h"

#include "cleanup/HomePaths.h"
#include "platform/FolderBeneath.h"
#include "platform/FreeableSpace.h"
#include "platform/OpenAt.h"
#include "support/Saturating.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace qm {

namespace {

// O_NOFOLLOW makes a final link fail with ELOOP, and O_DIRECTORY makes a non-folder fail with
// ENOTDIR. Both cases are retried in open() with O_PATH.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

} // namespace

HeldPlace::HeldPlace(const QString& home, const QString& path)
    : home_(home), path_(path), held_(open(home, path)), before_(bytesOf(held_)) {
    struct stat info {};
    // Only a folder's own blocks are kept apart, so that bytesInsideBefore can leave them out.
    // st_blocks counts 512-byte units. For a file, ownBefore_ stays 0.
    if (held_.kind == Kind::Folder && ::fstat(held_.fd.get(), &info) == 0)
        ownBefore_ = static_cast<qint64>(info.st_blocks) * 512;
}

// before_ stays 0 here, so bytesLeft and bytesFreed both give 0; only bytesHeld measures the thing
// held.
HeldPlace::HeldPlace(Unmeasured, const QString& home, const QString& path)
    : home_(home), path_(path), held_(open(home, path)) {}

HeldPlace HeldPlace::unmeasured(const QString& home, const QString& path) {
    return HeldPlace(Unmeasured{}, home, path);
}

qint64 HeldPlace::bytesHeld() const {
    return bytesOf(held_);
}

HeldPlace::Opened HeldPlace::open(const QString& home, const QString& path) {
    Opened opened;
    // A replacement character stands for a byte that wasn't UTF-8: written
    // back it names another file.
    for (const QString* text : {&home, &path})
        if (text->contains(QChar::ReplacementCharacter) || text->contains(QChar(0)))
            return opened;
    QByteArray native = QFile::encodeName(path);
    // Trailing slashes are dropped so that the last component is the name: "/a/b//" becomes
    // "/a/b", while "/" alone stays as it is.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (!native.startsWith('/'))
        return opened;
    UniqueFd parent;
    QByteArray name;
    if (insideHome(path, home)) {
        QByteArray relative;
        // An empty relative path stands for the home itself, which is never held.
        if (!relativeBeneath(QFile::encodeName(home), native, &relative) || relative.isEmpty())
            return opened;
        const qsizetype slash = relative.lastIndexOf('/');
        const OpenedFolder base = openBaseFolder(QFile::encodeName(home));
        if (base.error != 0)
            return opened;
        OpenedFolder folder =
            openFolderBeneath(base.fd.get(), slash < 0 ? QByteArray() : relative.left(slash));
        // ELOOP means a link among the folders on the way. It is reported as Link so that left()
        // counts everything as still there.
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
        // A name directly under the root gets "/" as its parent.
        const QByteArray folder = slash == 0 ? QByteArray("/") : native.left(slash);
        parent.reset(openAt(AT_FDCWD, folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid() || name.isEmpty())
            return opened;
    }
    int fd = openAt(parent.get(), name.constData(), kFolderFlags);
    // If the path is not a folder or is a link, it is reopened with O_PATH and O_NOFOLLOW to hold
    // the file or the link itself. fstat then tells the two apart.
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
    FreeableSpace space;
    space.addOpen(opened.fd.get());
    return space.bytes();
}

qint64 HeldPlace::bytesLeft() const {
    return left(false);
}

qint64 HeldPlace::bytesLeftInside() const {
    return left(true);
}

qint64 HeldPlace::bytesInsideBefore() const {
    return std::max<qint64>(0, saturatingSub(before_, ownBefore_));
}

qint64 HeldPlace::left(bool inside) const {
    if (before_ <= 0)
        return 0;
    const Opened now = open(home_, path_);
    // A link at the path means the bytes only moved somewhere else, so nothing counts as freed.
    if (now.kind == Kind::Link)
        return before_;
    const bool same = now.fd.valid() && held_.fd.valid() && now.device == held_.device &&
                      now.inode == held_.inode;
    // Take a folder that measured 1,000 bytes before. If it is still at the path, only its own
    // remaining bytes count. If it moved and a 200-byte file now takes the path, what the moved
    // folder still holds plus those 200 bytes count as left.
    qint64 left = same && inside ? insideOf(held_) : bytesOf(held_);
    if (!same)
        left = saturatingAdd(left, inside ? insideOf(now) : bytesOf(now));
    return left;
}

qint64 HeldPlace::bytesFreed() const {
    return std::max<qint64>(0, saturatingSub(before_, bytesLeft()));
}

qint64 HeldPlace::insideOf(const Opened& opened) {
    if (opened.kind != Kind::Folder)
        return bytesOf(opened);
    FreeableSpace space;
    space.addInside(opened.fd.get());
    return space.bytes();
}

qint64 HeldPlace::measure(const QString& home, const QString& path) {
    return insideOf(open(home, path));
}

} // namespace qm
