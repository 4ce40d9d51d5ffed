/*
 * Moves one item from inside the home folder into the Trash in a fixed order: the path is checked
 * as text, the item's parent is opened from the home folder and the item is looked at without
 * following links, the Trash and its files/ and info/ folders are opened or made, and then names
 * are tried one by one. For each free name the record is created exclusively and synced before the
 * item is renamed without replacing, and a failed rename removes that record again. Every failure
 * leaves by throwing through refuse().
 */
#include "platform/TrashMover.h"

#include "support/ErrnoText.h"
#include "support/Error.h"
#include "support/PathText.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Enough for any Trash that isn't being filled by a hostile process.
constexpr qint64 kMaxAttempts = 100000;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString systemText(int error) {
    return QString::fromStdString(errnoText(error));
}

// Every failure path ends here, throwing Error with the short, native form of the item's path.
[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw Error(QStringLiteral("\u201c%1\u201d couldn't be moved to the Trash: %2")
                    .arg(shortPathText(QDir::toNativeSeparators(path)), why));
}

[[noreturn]] void refuseWithErrno(const QString& path, int error) {
    refuse(path, systemText(error) + u'.');
}

// Opens (making it 0700 when missing) the folder `name` inside `parentFd`
// (AT_FDCWD for an absolute `name`) without following a link there: a Trash,
// files/ or info/ that is a link is not the user's Trash.
UniqueFd openOrMake(int parentFd, const QByteArray& name, const QString& path,
                    const QString& folder) {
    // EEXIST is accepted: the folder may already be there, and the open below checks what it is.
    if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST)
        refuse(path, QStringLiteral("the Trash folder \u201c%1\u201d couldn't be made: %2.")
                         .arg(folder, systemText(errno)));
    const int fd = ::openat(parentFd, name.constData(), kFolderFlags);
    if (fd >= 0)
        return UniqueFd(fd);
    // errno is saved before fstatat can overwrite it; the link check only picks a clearer message.
    const int error = errno;
    struct stat info {};
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode))
        refuse(path,
               QStringLiteral("\u201c%1\u201d is a link, so it isn't your Trash.").arg(folder));
    refuse(path, QStringLiteral("the Trash folder \u201c%1\u201d couldn't be opened: %2.")
                     .arg(folder, systemText(error)));
}

// Loops over short writes and EINTR; on any other error it returns false with errno left for the
// caller to read.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

TrashMover::TrashMover(QString home, QString trash, const Clock& clock, Resolution resolution)
    : home_(std::move(home)), trash_(std::move(trash)), resolution_(resolution), clock_(clock) {}

QByteArray TrashMover::trashInfo(const QString& path, const QDateTime& deletedAt) {
    // Unreserved characters and "/" stay; every other byte is %XX.
    const QByteArray encoded = QUrl::toPercentEncoding(QFile::encodeName(path), "/");
    // For "/home/u/a b.txt" the line written is "Path=/home/u/a%20b.txt".
    return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" +
           deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           '\n';
}

QString TrashMover::moveToTrash(const QString& path) const {
    if (!home_.startsWith(u'/') || !trash_.startsWith(u'/'))
        refuse(path, QStringLiteral("the home and Trash folders must be absolute paths."));
    // A replacement character stands for a byte that wasn't UTF-8; written
    // back it is other bytes, so the text names another file.
    for (const QString* text : {&path, &home_, &trash_})
        if (text->contains(QChar::ReplacementCharacter) || text->contains(QChar(0)))
            refuse(path, QStringLiteral("its path isn't exact, so Quillmoor won't touch it."));
    // This trimmed form is what gets compared with home, written into the record and checked
    // against the Trash.
    const QString trimmed = withoutTrailingSlashes(path).toString();
    QByteArray relative;
    if (!relativeBeneath(QFile::encodeName(home_), QFile::encodeName(trimmed), &relative) ||
        relative.isEmpty())
        refuse(path, QStringLiteral("it isn't inside your home folder."));
    // Example: relative "docs/a.txt" gives parent "docs" and leaf "a.txt"; "a.txt" has no slash,
    // so the parent is empty and the leaf is all of it.
    const qsizetype slash = relative.lastIndexOf('/');
    const QByteArray parentRelative = slash < 0 ? QByteArray() : relative.left(slash);
    const QByteArray leaf = relative.mid(slash + 1);
    if (leaf.isEmpty() || relative.split('/').contains("..") || leaf == ".")
        refuse(path, QStringLiteral("it isn't a plain path."));
    const QString trashTrimmed = withoutTrailingSlashes(trash_).toString();
    if (trashTrimmed == trimmed || trashTrimmed.startsWith(trimmed + u'/'))
        refuse(path, QStringLiteral("it holds the Trash itself."));

    const OpenedFolder home = openBaseFolder(QFile::encodeName(home_));
    if (home.error != 0)
        refuseWithErrno(path, home.error);
    const OpenedFolder parent = openFolderBeneath(home.fd.get(), parentRelative, resolution_);
    if (parent.error == ELOOP)
        refuse(path, QStringLiteral("a folder on the way to it is a link."));
    if (parent.error != 0)
        refuseWithErrno(path, parent.error);
    // Not following links, so a link is trashed as itself; the device read here is compared with
    // files/ below.
    struct stat item {};
    if (::fstatat(parent.fd.get(), leaf.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        refuseWithErrno(path, errno);

    const QByteArray trashPath = QFile::encodeName(trashTrimmed);
    // Only the folders above the Trash are made here; the Trash itself is made by openOrMake so a
    // link in its place is caught.
    if (!QDir().mkpath(QFile::decodeName(trashPath.left(trashPath.lastIndexOf('/') + 1))))
        refuse(path,
               QStringLiteral("the Trash folder \u201c%1\u201d couldn't be made.").arg(trash_));
    const UniqueFd trash = openOrMake(AT_FDCWD, trashPath, path, trashTrimmed);
    const UniqueFd files =
        openOrMake(trash.get(), "files", path, trashTrimmed + QStringLiteral("/files"));
    const UniqueFd info =
        openOrMake(trash.get(), "info", path, trashTrimmed + QStringLiteral("/info"));

    struct stat filesInfo {};
    if (::fstat(files.get(), &filesInfo) != 0)
        refuseWithErrno(path, errno);
    const QString onOtherDisk = QStringLiteral(
        "it is on another file system than the Trash, and Quillmoor doesn't copy files "
        "into the Trash.");
    // renameat2 cannot move across file systems, so this refuses before any record is written.
    if (filesInfo.st_dev != item.st_dev)
        refuse(path, onOtherDisk);

    const QByteArray record = trashInfo(trimmed, clock_.now());
    const QString name = QFile::decodeName(leaf);
    for (qint64 attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const QByteArray candidate =
            attempt == 1 ? leaf : QFile::encodeName(numberedName(name, attempt));
        struct stat taken {};
        // Anything at the name, a dangling link included, makes it taken.
        if (::fstatat(files.get(), candidate.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        // Any error other than a missing name, such as a permission error, stops the whole move.
        if (errno != ENOENT)
            refuseWithErrno(path, errno);
        const QByteArray infoName = candidate + ".trashinfo";
        // O_EXCL claims the name: a record already there, even one made a moment ago by another
        // process, sends the loop to the next name.
        const int fd = ::openat(info.get(), infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            refuseWithErrno(path, errno);
        }
        const UniqueFd infoFile(fd);
        // The record is synced before the item moves, so the item never sits in files/ without its
        // record on disk; a failed write removes the partial record.
        if (!writeAll(infoFile.get(), record) || ::fsync(infoFile.get()) != 0) {
            const int error = errno;
            ::unlinkat(info.get(), infoName.constData(), 0);
            refuseWithErrno(path, error);
        }
        // RENAME_NOREPLACE fails with EEXIST rather than overwrite something that appeared at the
        // name since the check above.
        if (::renameat2(parent.fd.get(), leaf.constData(), files.get(), candidate.constData(),
                        RENAME_NOREPLACE) == 0)
            return QFile::decodeName(candidate);
        // errno is saved before unlinkat, which drops the record made for this name on every
        // failed rename.
        const int error = errno;
        ::unlinkat(info.get(), infoName.constData(), 0);
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            refuse(path, onOtherDisk);
        // EINVAL comes from a file system lacking the no-replace flag or from moving a folder into
        // itself.
        if (error == EINVAL)
            refuse(path, QStringLiteral("this file system can't move it without the risk of "
                                        "replacing something in the Trash, or it holds the "
                                        "Trash."));
        refuseWithErrno(path, error);
    }
    refuse(path, QStringLiteral("the Trash has no free name for it."));
}

} // namespace qm
