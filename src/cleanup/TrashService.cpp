#include "cleanup/TrashService.h"

#include "platform/DescriptorRemover.h"
#include "platform/LinuxDirectoryLister.h"
#include "support/AtomicFile.h"
#include "support/Error.h"
#include "support/Saturating.h"

#include <QFile>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

const std::string kFinderFile = ".DS_Store";

// The entry names of the folder: nothing when it can't be listed, none when
// it (or the Trash above it) doesn't exist.
std::optional<std::vector<std::string>> entryNames(const QString& folder) {
    std::vector<std::string> names;
    const QByteArray path = QFile::encodeName(folder);
    // A Trash that is a link is not the user's Trash folder: the lister's
    // roots would follow it.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? std::optional(names) : std::nullopt;
    if (S_ISLNK(info.st_mode))
        return std::nullopt;
    LinuxDirectoryLister lister;
    const DirectoryLister::Opened opened = lister.openRoot(path.toStdString());
    if (!opened.folder)
        return opened.error == ENOENT ? std::optional(names) : std::nullopt;
    const DirectoryLister::Outcome outcome =
        lister.list(*opened.folder, [&](const DirectoryLister::Entry& e) {
            if (e.name != kFinderFile)
                names.emplace_back(e.name);
        });
    if (outcome.stage == DirectoryLister::Outcome::Stage::Complete)
        return names;
    return std::nullopt;
}

std::int64_t treeSize(DirectoryLister& lister, const DirectoryLister::Folder& folder,
                      std::uint64_t device) {
    std::int64_t total = 0;
    std::vector<std::string> subfolders;
    lister.list(folder, [&](const DirectoryLister::Entry& entry) {
        if (entry.error != 0)
            return;
        if (entry.type == DirectoryLister::Type::RegularFile)
            total = saturatingAdd(total, entry.allocatedBytes);
        else if (entry.type == DirectoryLister::Type::Folder && entry.device == device &&
                 !entry.mountPoint && !entry.dataless)
            subfolders.emplace_back(entry.name);
    });
    for (const std::string& name : subfolders) {
        const DirectoryLister::Opened sub = lister.openBeneath(folder, name);
        if (sub.folder)
            total = saturatingAdd(total, treeSize(lister, *sub.folder, device));
    }
    return total;
}

// Drops the lines of the folder-size cache whose folder is no longer in the
// Trash. The file is left alone when it is missing or can't be read.
void pruneDirectorySizes(const QString& trash, const QString& files) {
    const QString cachePath = trash + QStringLiteral("/directorysizes");
    QFile cache(cachePath);
    if (!cache.open(QIODevice::ReadOnly))
        return;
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
            const QByteArray path = QFile::encodeName(files) + '/' + name;
            if (name.isEmpty() || name.contains('/') ||
                (::lstat(path.constData(), &info) != 0 && errno == ENOENT))
                continue;
        }
        after += line + '\n';
    }
    if (after != before && after + '\n' != before) {
        try {
            writeFileAtomically(cachePath, after);
        } catch (const Error&) {
            // A stale line only makes a file manager guess a size wrongly.
        }
    }
}

} // namespace

TrashService::TrashService(const Platform& platform, QString trash)
    : platform_(&platform), trash_(std::move(trash)) {}

QString TrashService::entriesFolder() const {
    if (platform_->kind == Platform::Kind::MacOS)
        return trash_;
    return trash_ + QStringLiteral("/files");
}

std::int64_t TrashService::allocatedSize(const QString& path) {
    const std::string name = QFile::encodeName(path).toStdString();
    // A link never counts what it points to; the lister's roots would follow it.
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return 0;
    LinuxDirectoryLister lister;
    const DirectoryLister::Entry top = lister.examine(name);
    if (top.error != 0)
        return 0;
    switch (top.type) {
    case DirectoryLister::Type::RegularFile:
        return top.allocatedBytes;
    case DirectoryLister::Type::Folder: {
        if (top.dataless)
            return 0;
        const DirectoryLister::Opened opened = lister.openRoot(name);
        return opened.folder ? treeSize(lister, *opened.folder, top.device) : 0;
    }
    case DirectoryLister::Type::Other:
        break;
    }
    return 0;
}

std::optional<TrashService::Contents> TrashService::contents() const {
    const QString folder = entriesFolder();
    const std::optional<std::vector<std::string>> names = entryNames(folder);
    if (!names)
        return std::nullopt;
    Contents result;
    result.items = static_cast<std::int64_t>(names->size());
    for (const std::string& name : *names)
        result.bytes = saturatingAdd(
            result.bytes,
            allocatedSize(folder + u'/' + QFile::decodeName(QByteArray::fromStdString(name))));
    return result;
}

std::optional<TrashService::EmptyResult> TrashService::empty() const {
    const std::optional<Contents> before = contents();
    if (!before)
        return std::nullopt;
    const QString folder = entriesFolder();
    const std::optional<std::vector<std::string>> names = entryNames(folder);
    if (!names)
        return std::nullopt;

    const bool withRecords = platform_->kind == Platform::Kind::Linux;
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray infoFolder = QFile::encodeName(trash_) + "/info/";
    const DescriptorRemover remover(folderBytes);
    EmptyResult result;
    for (const std::string& raw : *names) {
        const QByteArray name = QByteArray::fromStdString(raw);
        const RemovalReport report = remover.remove(folderBytes + '/' + name);
        if (!report.succeeded()) {
            ++result.failed;
            continue;
        }
        ++result.removed;
        if (withRecords) {
            // Its record goes with it, so no file manager lists a ghost.
            const QByteArray record = infoFolder + name + ".trashinfo";
            ::unlink(record.constData());
        }
    }
    if (withRecords)
        pruneDirectorySizes(trash_, folder);

    const std::optional<Contents> after = contents();
    const std::int64_t freed = saturatingSub(before->bytes, after ? after->bytes : 0);
    result.bytes = freed > 0 ? freed : 0;
    return result;
}

} // namespace qm
