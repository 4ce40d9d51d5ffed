/*
 * Lists folders through raw Linux calls. A Folder is a LinuxFolder that owns one descriptor.
 * openRoot opens one by path, and openBeneath walks down from an open folder one name at a time
 * without following links. list reads a folder's descriptor with getdents64 into the lister's
 * single buffer and describes each name with statx relative to that descriptor. Every name handed
 * to the sink points into that buffer, so a name is valid only during its sink call, and two lists
 * running at once on one lister would share the buffer.
 */
#include "platform/LinuxDirectoryLister.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::size_t kBufferSize = 128 * 1024;

// A link entry is described as the link itself, so it comes out as Type::Other. No automount is
// set off, and cached attributes are taken instead of asking a network filesystem to refresh them.
constexpr int kStatFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
// A root is what its path names: a link there is followed.
constexpr int kRootStatFlags = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
constexpr unsigned kStatFields = STATX_TYPE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS;

// The layout getdents64 fills in; glibc does not declare it.
struct RawEntry {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    // The name starts at byte 19 (8 + 8 + 2 + 1) and runs to its zero byte, inside reclen, which
    // counts the header, the name and any padding.
    char name[1];
};

DirectoryLister::Entry entryFrom(const struct statx& info) {
    DirectoryLister::Entry entry;
    switch (info.stx_mode & S_IFMT) {
    case S_IFREG:
        entry.type = DirectoryLister::Type::RegularFile;
        break;
    case S_IFDIR:
        entry.type = DirectoryLister::Type::Folder;
        break;
    default:
        entry.type = DirectoryLister::Type::Other;
    }
    entry.id = info.stx_ino;
    entry.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    const auto attribute = [&](std::uint64_t bit) {
        // A bit counts only when stx_attributes_mask says the filesystem reports it; otherwise its
        // value bit means nothing.
        return (info.stx_attributes_mask & bit) && (info.stx_attributes & bit);
    };
    entry.mountPoint = attribute(STATX_ATTR_MOUNT_ROOT);
    entry.dataless = attribute(STATX_ATTR_AUTOMOUNT);
    entry.linkCount = (info.stx_mask & STATX_NLINK) ? info.stx_nlink : 1;
    if (info.stx_mask & STATX_BLOCKS)
        entry.allocatedBytes = static_cast<std::int64_t>(info.stx_blocks) * 512;
    if (info.stx_mask & STATX_SIZE)
        entry.dataLength = static_cast<std::int64_t>(info.stx_size);
    return entry;
}

// A folder held by its descriptor.
class LinuxFolder final : public DirectoryLister::Folder {
public:
    LinuxFolder(int fd, std::uint64_t onDevice) : fd(fd) { device = onDevice; }
    ~LinuxFolder() override { ::close(fd); }
    LinuxFolder(const LinuxFolder&) = delete;
    LinuxFolder& operator=(const LinuxFolder&) = delete;

    const int fd;
};

int openFolder(int at, const char* name, int flags) {
    int fd;
    do {
        // The call is retried when a signal interrupts it. O_DIRECTORY makes anything but a folder
        // fail with ENOTDIR, and O_CLOEXEC keeps the descriptor from child processes.
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

LinuxDirectoryLister::LinuxDirectoryLister() : buffer_(new char[kBufferSize]) {}

LinuxDirectoryLister::~LinuxDirectoryLister() = default;

DirectoryLister::Factory LinuxDirectoryLister::factory() {
    return [] { return std::make_unique<LinuxDirectoryLister>(); };
}

DirectoryLister::Entry LinuxDirectoryLister::examine(const std::string& path) {
    struct statx info {};
    // Unlike list, this follows a link at `path`, so the entry describes its target; on failure
    // only `error` is set.
    if (::statx(AT_FDCWD, path.c_str(), kRootStatFlags, kStatFields, &info) != 0) {
        Entry failed;
        failed.error = errno;
        return failed;
    }
    return entryFrom(info);
}

DirectoryLister::Opened LinuxDirectoryLister::openRoot(const std::string& path) {
    const int fd = openFolder(AT_FDCWD, path.c_str(), 0);
    if (fd < 0)
        return {nullptr, errno, false};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, error, false};
    }
    return {std::make_unique<LinuxFolder>(fd, info.st_dev), 0, false};
}

DirectoryLister::Opened LinuxDirectoryLister::openBeneath(const Folder& from,
                                                          std::string_view relative) {
    const int start = static_cast<const LinuxFolder&>(from).fd;
    int at = start;
    // Closes the folder opened at the previous step, never `from`.
    const auto leave = [&](int fd) {
        if (fd != start)
            ::close(fd);
    };
    char name[NAME_MAX + 1];
    for (;;) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        // Empty parts ("a//b", a trailing "/"), "." and ".." are refused with EINVAL, so the walk
        // cannot climb above `from` by name.
        if (part.empty() || part.size() > NAME_MAX || part == "." || part == "..") {
            leave(at);
            return {nullptr, part.size() > NAME_MAX ? ENAMETOOLONG : EINVAL, false};
        }
        std::memcpy(name, part.data(), part.size());
        name[part.size()] = '\0';
        // O_NOFOLLOW makes a link at any part fail instead of being followed. errno is saved
        // before leave(), because its close may change it.
        const int fd = openFolder(at, name, O_NOFOLLOW);
        const int error = errno;
        leave(at);
        if (fd < 0)
            return {nullptr, error, false};
        // A folder reached without following anything stays on `from`'s device
        // but for a mount point, which the listing above it has already told.
        if (slash == std::string_view::npos)
            return {std::make_unique<LinuxFolder>(fd, from.device), 0, false};
        at = fd;
        relative.remove_prefix(slash + 1);
    }
}

DirectoryLister::Outcome LinuxDirectoryLister::list(const Folder& folder, const EntrySink& sink) {
    const int fd = static_cast<const LinuxFolder&>(folder).fd;
    Outcome outcome;
    for (;;) {
        // Reads from the descriptor's current position, which each call advances; a result of 0
        // means every name has been read.
        const ssize_t filled = ::getdents64(fd, buffer_.get(), kBufferSize);
        if (filled == 0)
            break;
        if (filled < 0) {
            if (errno == EINTR)
                continue;
            // Entries already passed to the sink stay delivered; the failure only ends the
            // listing.
            outcome = {Outcome::Stage::ReadFailed, errno, false};
            break;
        }
        bool malformed = false;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(filled);) {
            const auto* raw = reinterpret_cast<const RawEntry*>(buffer_.get() + offset);
            const std::size_t nameOffset = offsetof(RawEntry, name);
            // A record must be longer than its header and must end within the filled bytes;
            // otherwise the offset could not advance, or the read would run past the data.
            if (raw->reclen <= nameOffset ||
                offset + raw->reclen > static_cast<std::size_t>(filled)) {
                malformed = true;
                break;
            }
            offset += raw->reclen;
            const char* name = raw->name;
            if (isDotOrDotDot(name))
                continue;
            // Bounded by the record, so a name without a zero byte cannot run past it.
            const std::size_t length = ::strnlen(name, raw->reclen - nameOffset);
            struct statx info {};
            Entry entry;
            // A name that statx cannot describe is still reported, with only its name and error
            // set.
            if (::statx(fd, name, kStatFlags, kStatFields, &info) == 0)
                entry = entryFrom(info);
            else
                entry.error = errno;
            entry.name = std::string_view(name, length);
            sink(entry);
        }
        if (malformed) {
            outcome = {Outcome::Stage::Malformed, EIO, false};
            break;
        }
    }
    return outcome;
}

} // namespace qm
