#include "cleanup/TrashService.h"

#include "platform/DescriptorRemover.h"
#include "platform/FolderBeneath.h"
#include "platform/FreeableSpace.h"
#include "support/AtomicFile.h"
#include "support/Error.h"
#include "support/Saturating.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

const QByteArray kFinderFile = ".DS_Store";

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString linkRefusal(const QString& folder) {
    return QStringLiteral("\u201c%1\u201d is a link, so it isn't your Trash. Quillmoor left it "
                          "alone.")
        .arg(folder);
}

// A folder of the Trash opened without following a link: the descriptor, or
// ENOENT (nothing there: nothing in it) or another errno (it can't be read).
// A link there is not the user's Trash: throws qm::Error naming it.
struct TrashFolder {
    UniqueFd fd;
    int error = 0;
};

TrashFolder openTrashFolder(int parentFd, const QByteArray& name, const QString& shown) {
    int fd;
    do {
        fd = ::openat(parentFd, name.constData(), kFolderFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return {UniqueFd(fd), 0};
    const int error = errno;
    // The open met a link (ENOTDIR is what a link gives with O_DIRECTORY).
    // A folder found there when asking again was swapped in meanwhile, so
    // that counts as the link too: only a plain file is no link.
    struct stat info {};
    if (error == ELOOP || (error == ENOTDIR &&
                           ::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode))))
        throw Error(linkRefusal(shown));
    return {UniqueFd(), error};
}

// The entry names of an open folder, ".DS_Store" left out; nothing when it
// can't be listed whole.
std::optional<std::vector<QByteArray>> entryNames(int folderFd) {
    std::vector<QByteArray> names;
    if (listFolderNames(folderFd, &names) != 0)
        return std::nullopt;
    std::erase(names, kFinderFile);
    return names;
}

// Drops the lines of the folder-size cache whose folder is no longer in the
// Trash, all inside the Trash folder held open. The file is left alone when
// it is missing or can't be read.
void pruneDirectorySizes(int trashFd, int entriesFd, const QString& trash) {
    const int fd = ::openat(trashFd, "directorysizes", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    QFile cache;
    if (!cache.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const QByteArray before = cache.readAll();
    cache.close();
    QByteArray after;
    for (const QByteArray& line : before.split('\n')) {
        if (line.isEmpty())
            continue;
        // "size mtime percent-encoded-name"
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3) {
            const QByteArray name = QByteArray::fromPercentEncoding(fields[2]);
            struct stat info {};
            if (name.isEmpty() || name.contains('/') || name.contains('\0') ||
                (::fstatat(entriesFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
                 errno == ENOENT))
                continue;
        }
        after += line + '\n';
    }
    if (after != before && after + '\n' != before) {
        try {
            writeFileAtomicallyIn(trashFd, "directorysizes", after,
                                  trash + QStringLiteral("/directorysizes"));
        } catch (const Error&) {
            // A stale line only makes a file manager guess a size wrongly.
        }
    }
}

} // namespace

// The Trash's folders, each opened once without following a link; every
// entry and record is reached through them.
struct TrashService::Opened {
    UniqueFd trash;   // invalid when there is no Trash
    UniqueFd entries; // invalid when there is no entries folder: nothing in it
    UniqueFd records; // Linux: info/; invalid when there is none
};

TrashService::TrashService(const Platform& platform, QString trash)
    : platform_(&platform), trash_(std::move(trash)) {
    while (trash_.size() > 1 && trash_.endsWith(u'/'))
        trash_.chop(1);
}

QString TrashService::entriesFolder() const {
    if (platform_->kind == Platform::Kind::MacOS)
        return trash_;
    return trash_ + QStringLiteral("/files");
}

std::int64_t TrashService::allocatedSize(const QString& path) {
    return FreeableSpace::of(path);
}

std::optional<TrashService::Opened> TrashService::open() const {
    // A replacement character stands for a byte that wasn't UTF-8 (in the
    // home's name, say): written back it names another folder.
    if (trash_.contains(QChar::ReplacementCharacter) || trash_.contains(QChar(0)))
        throw Error(QStringLiteral("The Trash folder\u2019s path \u201c%1\u201d isn\u2019t valid "
                                   "UTF-8, so Quillmoor won\u2019t touch it.")
                        .arg(trash_));
    if (!trash_.startsWith(u'/'))
        return std::nullopt;
    Opened opened;
    TrashFolder trash = openTrashFolder(AT_FDCWD, QFile::encodeName(trash_), trash_);
    if (trash.error == ENOENT)
        return opened;
    if (trash.error != 0)
        return std::nullopt;
    opened.trash = std::move(trash.fd);
    if (platform_->kind == Platform::Kind::MacOS) {
        opened.entries = UniqueFd(::fcntl(opened.trash.get(), F_DUPFD_CLOEXEC, 3));
        if (!opened.entries.valid())
            return std::nullopt;
        return opened;
    }
    TrashFolder entries = openTrashFolder(opened.trash.get(), "files", entriesFolder());
    TrashFolder records =
        openTrashFolder(opened.trash.get(), "info", trash_ + QStringLiteral("/info"));
    if ((entries.error != 0 && entries.error != ENOENT) ||
        (records.error != 0 && records.error != ENOENT))
        return std::nullopt;
    opened.entries = std::move(entries.fd);
    opened.records = std::move(records.fd);
    return opened;
}

std::optional<TrashService::Contents> TrashService::measure(const Opened& opened) const {
    if (!opened.entries.valid())
        return Contents{};
    const std::optional<std::vector<QByteArray>> names = entryNames(opened.entries.get());
    if (!names)
        return std::nullopt;
    Contents result;
    result.items = static_cast<std::int64_t>(names->size());
    // All entries in one measure: a file with two names in the Trash goes
    // when it is emptied, one with a name outside stays.
    FreeableSpace space;
    for (const QByteArray& name : *names)
        space.addAt(opened.entries.get(), name);
    result.bytes = space.bytes();
    return result;
}

std::optional<TrashService::Contents> TrashService::contents() const {
    try {
        const std::optional<Opened> opened = open();
        return opened ? measure(*opened) : std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<TrashService::EmptyResult> TrashService::empty() const {
    const std::optional<Opened> opened = open();
    if (!opened)
        return std::nullopt;
    const std::optional<Contents> before = measure(*opened);
    if (!before)
        return std::nullopt;
    EmptyResult result;
    if (!opened->entries.valid())
        return result;
    const std::optional<std::vector<QByteArray>> names = entryNames(opened->entries.get());
    if (!names)
        return std::nullopt;

    const bool withRecords = platform_->kind == Platform::Kind::Linux;
    const QByteArray folder = QFile::encodeName(entriesFolder());
    const DescriptorRemover remover(folder);
    for (const QByteArray& name : *names) {
        const RemovalReport report = remover.removeAt(opened->entries.get(), folder, name);
        if (!report.succeeded()) {
            ++result.failed;
            continue;
        }
        ++result.removed;
        if (withRecords && opened->records.valid()) {
            // Its record goes with it, so no file manager lists a ghost.
            const QByteArray record = name + ".trashinfo";
            ::unlinkat(opened->records.get(), record.constData(), 0);
        }
    }
    if (withRecords)
        pruneDirectorySizes(opened->trash.get(), opened->entries.get(), trash_);

    const std::optional<Contents> after = measure(*opened);
    const std::int64_t freed = saturatingSub(before->bytes, after ? after->bytes : 0);
    result.bytes = freed > 0 ? freed : 0;
    return result;
}

} // namespace qm
