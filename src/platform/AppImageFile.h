#pragma once

#include <QString>
#include <optional>

namespace qm {

// Whether a file is an AppImage by what it holds, not by its name: an ELF
// executable carrying the AppImage type bytes ("AI" and 1 or 2 at offset 8),
// or an ELF that is also an ISO 9660 image (the older form).
class AppImageFile {
public:
    // Reads the signature of the open regular file `fd` (its offset is left
    // alone). False for anything unreadable or too short.
    static bool hasSignature(int fd);

    // The file at `path`, which lies below `home`: reached from the home
    // without passing a link (the file itself no link either), a regular
    // file, with the signature. Never blocks on a FIFO.
    static bool isAppImage(const QString& home, const QString& path);

    // The device and inode of the file at `path` when isAppImage() holds
    // for it; nothing otherwise.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identity(const QString& home, const QString& path);
};

} // namespace qm
