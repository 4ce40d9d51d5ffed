#include "platform/DescriptorRemover.h"

#include "support/ErrnoText.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

bool goneError(int error) {
    return error == ENOENT || error == ENOTDIR;
}

void fail(RemovalReport& report, int error, const QByteArray& path) {
    if (report.firstError == 0) {
        report.firstError = error;
        report.firstErrorPath = path;
    }
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The device of an open folder and whether it is the root of a mount.
struct FolderFacts {
    int error = 0;
    dev_t device = 0;
    bool mountRoot = false;
};

FolderFacts factsOf(int fd) {
    FolderFacts facts;
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) !=
        0) {
        facts.error = errno;
        return facts;
    }
    facts.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    facts.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                      (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return facts;
}

// The names in an open folder, in listing order; an errno on failure.
int listNames(int fd, std::vector<QByteArray>* names) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return errno;
    DIR* folder = ::fdopendir(copy);
    if (!folder) {
        const int error = errno;
        ::close(copy);
        return error;
    }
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

void emptyOpenFolder(int fd, dev_t device, const QByteArray& path, RemovalReport& report);

// Removes `name` in the open folder `parentFd` (whose path is `parentPath`),
// never leaving `device`.
void removeEntry(int parentFd, const QByteArray& parentPath, const QByteArray& name, dev_t device,
                 RemovalReport& report, bool* gone) {
    const QByteArray path = joined(parentPath, name);
    if (::unlinkat(parentFd, name.constData(), 0) == 0) {
        ++report.removed;
        return;
    }
    int error = errno;
    if (goneError(error)) {
        if (gone)
            *gone = true;
        return;
    }
    if (error != EISDIR && error != EPERM) {
        fail(report, error, path);
        return;
    }
    // A folder (Linux says EISDIR; some file systems say EPERM). Open it
    // without following a link: if it was swapped for one meanwhile, the open
    // fails and nothing below the link is touched.
    int fd;
    do {
        fd = ::openat(parentFd, name.constData(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        if (error == ENOENT) {
            if (gone)
                *gone = true;
        } else {
            // ENOTDIR or ELOOP: not a folder after all, so the unlink's own
            // refusal was the real failure.
            fail(report, error == ENOTDIR || error == ELOOP ? EPERM : error, path);
        }
        return;
    }
    const UniqueFd folder(fd);
    const FolderFacts facts = factsOf(folder.get());
    if (facts.error != 0) {
        fail(report, facts.error, path);
        return;
    }
    if (facts.device != device || facts.mountRoot) {
        fail(report, EXDEV, path);
        return;
    }
    emptyOpenFolder(folder.get(), device, path, report);
    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0) {
        ++report.removed;
        return;
    }
    error = errno;
    if (goneError(error)) {
        if (gone)
            *gone = true;
        return;
    }
    fail(report, error, path);
}

void emptyOpenFolder(int fd, dev_t device, const QByteArray& path, RemovalReport& report) {
    std::vector<QByteArray> names;
    const int listError = listNames(fd, &names);
    // Remove what was listed even when the listing broke off.
    for (const QByteArray& name : names)
        removeEntry(fd, path, name, device, report, nullptr);
    if (listError != 0)
        fail(report, listError, path);
}

} // namespace

QString RemovalReport::errorText() const {
    if (firstError == 0)
        return {};
    const QString path = QFile::decodeName(firstErrorPath);
    if (firstError == EXDEV)
        return QStringLiteral("\u201c%1\u201d is on another file system, so it was left alone.")
            .arg(path);
    return QStringLiteral("\u201c%1\u201d couldn't be removed: %2.")
        .arg(path, QString::fromStdString(errnoText(firstError)));
}

DescriptorRemover::DescriptorRemover(QByteArray base, Resolution resolution)
    : base_(std::move(base)), resolution_(resolution) {}

DescriptorRemover::DescriptorRemover(const QString& base, Resolution resolution)
    : DescriptorRemover(QFile::encodeName(base), resolution) {}

RemovalReport DescriptorRemover::remove(const QString& path) const {
    return remove(QFile::encodeName(path));
}

RemovalReport DescriptorRemover::empty(const QString& path) const {
    return empty(QFile::encodeName(path));
}

RemovalReport DescriptorRemover::remove(const QByteArray& path) const {
    RemovalReport report;
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    QByteArray relative;
    if (!relativeBeneath(base_, trimmed, &relative) || relative.isEmpty()) {
        fail(report, EINVAL, path);
        return report;
    }
    const qsizetype slash = relative.lastIndexOf('/');
    const QByteArray parentRelative = slash < 0 ? QByteArray() : relative.left(slash);
    const QByteArray name = relative.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        fail(report, EINVAL, path);
        return report;
    }
    const OpenedFolder base = openBaseFolder(base_);
    if (base.error != 0) {
        fail(report, base.error, base_);
        return report;
    }
    const OpenedFolder parent = openFolderBeneath(base.fd.get(), parentRelative, resolution_);
    if (parent.error != 0) {
        if (goneError(parent.error))
            report.alreadyGone = true;
        else
            fail(report, parent.error, path);
        return report;
    }
    const FolderFacts facts = factsOf(parent.fd.get());
    if (facts.error != 0) {
        fail(report, facts.error, path);
        return report;
    }
    const QByteArray parentPath = trimmed.left(trimmed.size() - name.size() - 1);
    removeEntry(parent.fd.get(), parentPath, name, facts.device, report, &report.alreadyGone);
    return report;
}

RemovalReport DescriptorRemover::empty(const QByteArray& path) const {
    RemovalReport report;
    QByteArray relative;
    if (!relativeBeneath(base_, path, &relative)) {
        fail(report, EINVAL, path);
        return report;
    }
    const OpenedFolder base = openBaseFolder(base_);
    if (base.error != 0) {
        fail(report, base.error, base_);
        return report;
    }
    const OpenedFolder folder = openFolderBeneath(base.fd.get(), relative, resolution_);
    if (folder.error != 0) {
        fail(report, folder.error, path);
        return report;
    }
    const FolderFacts facts = factsOf(folder.fd.get());
    if (facts.error != 0) {
        fail(report, facts.error, path);
        return report;
    }
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    emptyOpenFolder(folder.fd.get(), facts.device, trimmed, report);
    return report;
}

} // namespace qm
