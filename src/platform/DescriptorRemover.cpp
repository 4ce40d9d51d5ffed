#include "platform/DescriptorRemover.h"

#include "support/ErrnoText.h"
#include "support/PathText.h"

#include <QFile>
#include <cerrno>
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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

int openFolderAt(int parentFd, const QByteArray& name) {
    int fd;
    do {
        fd = ::openat(parentFd, name.constData(), kFolderFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the folder `name` of `parentFd` to remove what is inside: 0, or the
// errno that says why not (ENOENT when it went meanwhile, EXDEV when it lies on
// another file system). Never follows a link: if the folder was swapped for
// one since the unlink said it is a folder, the open fails and nothing below
// the link is touched.
int openForRemoval(int parentFd, const QByteArray& name, dev_t device, UniqueFd& folder,
                   struct stat& info) {
    const int fd = openFolderAt(parentFd, name);
    if (fd < 0) {
        // ENOTDIR or ELOOP: not a folder after all, so the unlink's own
        // refusal was the real failure.
        return errno == ENOTDIR || errno == ELOOP ? EPERM : errno;
    }
    folder.reset(fd);
    const FolderFacts facts = factsOf(folder.get());
    if (facts.error != 0)
        return facts.error;
    if (::fstat(folder.get(), &info) != 0)
        return errno;
    if (facts.device != device || facts.mountRoot)
        return EXDEV;
    return 0;
}

// Why `keep` keeps the entry `name`: empty when it may go.
QString keptFor(const DescriptorRemover::Keep& keep, const QByteArray& name) {
    return keep ? keep(name) : QString();
}

// Removes everything inside one folder tree, depth first, holding at most
// `budget` of its folders open. What `keep` keeps stays, with the folders
// that hold it.
class TreeRemoval {
public:
    TreeRemoval(dev_t device, int budget, const DescriptorRemover::Keep& keep,
                RemovalReport& report)
        : device_(device), budget_(budget), keep_(keep), report_(report) {}

    // Empties the open folder `top` (at `path`), which stays.
    void empty(UniqueFd top, const QByteArray& path) {
        path_ = path;
        struct stat info {};
        if (::fstat(top.get(), &info) != 0) {
            fail(report_, errno, path_);
            return;
        }
        push(std::move(top), {}, info);
        while (step()) {
        }
    }

private:
    struct Level {
        QByteArray name; // in the folder above
        dev_t device = 0;
        ino_t inode = 0;
        UniqueFd fd; // closed while the budget is spent deeper down
        std::vector<QByteArray> names;
        std::size_t next = 0;
        int listError = 0;
        qsizetype pathEnd = 0;  // the length of its path in path_
        bool holdsKept = false; // something in it is kept, so it stays
    };

    void push(UniqueFd fd, const QByteArray& name, const struct stat& info) {
        Level level;
        level.name = name;
        level.device = info.st_dev;
        level.inode = info.st_ino;
        // Remove what was listed even when the listing broke off.
        level.listError = listFolderNames(fd.get(), &level.names);
        level.fd = std::move(fd);
        if (!name.isEmpty())
            path_ = joined(path_, name);
        level.pathEnd = path_.size();
        levels_.push_back(std::move(level));
        held_.push_back(levels_.size() - 1);
        keepWithinBudget();
    }

    // Closes folders held (never the top nor the current one) until the
    // budget holds: each time the one whose going leaves the shortest gap
    // between held folders, so those kept spread over the whole depth and a
    // reopening never walks far.
    void keepWithinBudget() {
        while (held_.size() > static_cast<std::size_t>(budget_) && held_.size() > 2) {
            std::size_t closing = 1;
            for (std::size_t p = 2; p + 1 < held_.size(); ++p)
                if (held_[p + 1] - held_[p - 1] < held_[closing + 1] - held_[closing - 1])
                    closing = p;
            levels_[held_[closing]].fd.reset();
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(closing));
        }
    }

    // Makes sure the deepest level is open: reopened by name from the nearest
    // folder held above it, each step checked to be the folder it was. The
    // deepest ones opened on the way stay held, as the budget allows: they
    // come next.
    bool reopenDeepest() {
        const std::size_t target = levels_.size() - 1;
        if (levels_[target].fd.valid())
            return true;
        // The nearest held above: every level below it is gone or closed.
        const std::size_t from = held_.back();
        const std::size_t budget = static_cast<std::size_t>(budget_);
        const std::size_t free = budget > held_.size() ? budget - held_.size() : 1;
        const std::size_t keepFrom = target + 1 > free ? target + 1 - free : 0;
        UniqueFd passing;
        int current = levels_[from].fd.get();
        for (std::size_t k = from + 1; k <= target; ++k) {
            Level& level = levels_[k];
            const int fd = openFolderAt(current, level.name);
            if (fd < 0) {
                // Gone, or no longer a folder: it was moved or swapped meanwhile.
                const int error = errno;
                fail(report_,
                     error == ENOENT || error == ENOTDIR || error == ELOOP ? ESTALE : error,
                     path_.left(level.pathEnd));
                return false;
            }
            UniqueFd opened(fd);
            struct stat info {};
            // Only the very folder it was: never one moved in by name meanwhile.
            if (::fstat(opened.get(), &info) != 0 || info.st_dev != level.device ||
                info.st_ino != level.inode) {
                fail(report_, ESTALE, path_.left(level.pathEnd));
                return false;
            }
            current = opened.get();
            if (k >= keepFrom) {
                level.fd = std::move(opened);
                held_.push_back(k);
            } else {
                passing = std::move(opened);
            }
        }
        return true;
    }

    // One entry removed or one folder entered or finished; false when done.
    bool step() {
        Level& level = levels_.back();
        if (level.next == level.names.size()) {
            if (level.listError != 0)
                fail(report_, level.listError, path_);
            if (levels_.size() == 1)
                return false;
            const QByteArray name = level.name;
            const bool holdsKept = level.holdsKept;
            // The deepest level is always held.
            held_.pop_back();
            levels_.pop_back();
            path_.truncate(levels_.back().pathEnd);
            if (!reopenDeepest())
                return false;
            if (holdsKept) {
                levels_.back().holdsKept = true;
                return true;
            }
            if (::unlinkat(levels_.back().fd.get(), name.constData(), AT_REMOVEDIR) == 0)
                ++report_.removed;
            else if (!goneError(errno))
                fail(report_, errno, joined(path_, name));
            return true;
        }
        const QByteArray name = level.names[level.next++];
        if (QString why = keptFor(keep_, name); !why.isEmpty()) {
            report_.kept.push_back({joined(path_, name), std::move(why)});
            level.holdsKept = true;
            return true;
        }
        const int parentFd = level.fd.get();
        if (::unlinkat(parentFd, name.constData(), 0) == 0) {
            ++report_.removed;
            return true;
        }
        const int error = errno;
        if (goneError(error))
            return true;
        if (error != EISDIR && error != EPERM) {
            fail(report_, error, joined(path_, name));
            return true;
        }
        UniqueFd folder;
        struct stat info {};
        const int refused = openForRemoval(parentFd, name, device_, folder, info);
        if (refused == ENOENT)
            return true;
        if (refused != 0) {
            fail(report_, refused, joined(path_, name));
            return true;
        }
        push(std::move(folder), name, info);
        return true;
    }

    dev_t device_;
    int budget_;
    const DescriptorRemover::Keep& keep_;
    RemovalReport& report_;
    std::vector<Level> levels_;
    std::vector<std::size_t> held_; // the levels held open, shallowest first
    QByteArray path_;
};

// Removes `name` in the open folder `parentFd` (whose path is `parentPath`),
// never leaving `device`.
void removeEntry(int parentFd, const QByteArray& parentPath, const QByteArray& name, dev_t device,
                 int budget, const DescriptorRemover::Keep& keep, RemovalReport& report,
                 bool* gone) {
    const QByteArray path = joined(parentPath, name);
    if (QString why = keptFor(keep, name); !why.isEmpty()) {
        report.kept.push_back({path, std::move(why)});
        return;
    }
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
    // A folder (Linux says EISDIR; some file systems say EPERM).
    UniqueFd folder;
    struct stat info {};
    const int refused = openForRemoval(parentFd, name, device, folder, info);
    if (refused == ENOENT) {
        if (gone)
            *gone = true;
        return;
    }
    if (refused != 0) {
        fail(report, refused, path);
        return;
    }
    const std::size_t keptBefore = report.kept.size();
    TreeRemoval(device, budget, keep, report).empty(std::move(folder), path);
    if (report.kept.size() > keptBefore)
        return; // it holds what is kept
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

bool plainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

} // namespace

QString RemovalReport::errorText() const {
    if (firstError == 0)
        return {};
    const QString path = shortPathText(QFile::decodeName(firstErrorPath));
    if (firstError == EXDEV)
        return QStringLiteral("\u201c%1\u201d is on another file system, so it was left alone.")
            .arg(path);
    if (firstError == ESTALE)
        return QStringLiteral("\u201c%1\u201d changed while it was being removed, so the rest of "
                              "it was left alone.")
            .arg(path);
    return QStringLiteral("\u201c%1\u201d couldn't be removed: %2.")
        .arg(path, QString::fromStdString(errnoText(firstError)));
}

DescriptorRemover::DescriptorRemover(QByteArray base, Resolution resolution)
    : base_(std::move(base)), resolution_(resolution) {}

DescriptorRemover::DescriptorRemover(const QString& base, Resolution resolution)
    : DescriptorRemover(QFile::encodeName(base), resolution) {
    inexact_ = base.contains(QChar::ReplacementCharacter);
}

RemovalReport DescriptorRemover::remove(const QString& path) const {
    if (path.contains(QChar::ReplacementCharacter)) {
        RemovalReport report;
        fail(report, EINVAL, QFile::encodeName(path));
        return report;
    }
    return remove(QFile::encodeName(path));
}

RemovalReport DescriptorRemover::empty(const QString& path) const {
    if (path.contains(QChar::ReplacementCharacter)) {
        RemovalReport report;
        fail(report, EINVAL, QFile::encodeName(path));
        return report;
    }
    return empty(QFile::encodeName(path));
}

RemovalReport DescriptorRemover::remove(const QByteArray& path) const {
    RemovalReport report;
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    QByteArray relative;
    if (inexact_ || !relativeBeneath(base_, trimmed, &relative) || relative.isEmpty()) {
        fail(report, EINVAL, path);
        return report;
    }
    const qsizetype slash = relative.lastIndexOf('/');
    const QByteArray parentRelative = slash < 0 ? QByteArray() : relative.left(slash);
    const QByteArray name = relative.mid(slash + 1);
    if (!plainName(name)) {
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
        // The resolver passed no link when it says ENOENT or ENOTDIR.
        if (goneError(parent.error))
            report.alreadyGone = true;
        else
            fail(report, parent.error, path);
        return report;
    }
    const QByteArray parentPath = trimmed.left(trimmed.size() - name.size() - 1);
    return removeAt(parent.fd.get(), parentPath, name);
}

RemovalReport DescriptorRemover::removeAt(int folderFd, const QByteArray& folderPath,
                                          const QByteArray& name) const {
    RemovalReport report;
    if (!plainName(name)) {
        fail(report, EINVAL, joined(folderPath, name));
        return report;
    }
    const FolderFacts facts = factsOf(folderFd);
    if (facts.error != 0) {
        fail(report, facts.error, joined(folderPath, name));
        return report;
    }
    removeEntry(folderFd, folderPath, name, facts.device, budget_, keep_, report,
                &report.alreadyGone);
    return report;
}

RemovalReport DescriptorRemover::empty(const QByteArray& path) const {
    RemovalReport report;
    QByteArray relative;
    if (inexact_ || !relativeBeneath(base_, path, &relative)) {
        fail(report, EINVAL, path);
        return report;
    }
    const OpenedFolder base = openBaseFolder(base_);
    if (base.error != 0) {
        fail(report, base.error, base_);
        return report;
    }
    OpenedFolder folder = openFolderBeneath(base.fd.get(), relative, resolution_);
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
    TreeRemoval(facts.device, budget_, keep_, report).empty(std::move(folder.fd), trimmed);
    return report;
}

} // namespace qm
