/*
 * Reads the whole file in one pass: the open descriptor is checked with fstat before any read,
 * then bytes are read in 16 KiB chunks until end of file, with the limit checked again as they
 * arrive.
 */
#include "platform/SmallFile.h"

#include "platform/UniqueFd.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    const UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    struct stat info {};
    // Checked on the open descriptor, so the file judged is the file read; a size equal to the
    // limit passes, one byte more fails.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit)
        return std::nullopt;
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        // It grew while being read.
        if (bytes.size() > limit)
            return std::nullopt;
    }
}

} // namespace qm
