#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// The whole content of the file at `path` (links followed) when it is a
// regular file of at most `limit` bytes; nothing otherwise. Opened without
// blocking, so a FIFO or device in its place never hangs the caller. For
// small files named by outside input (desktop entries, their icons).
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit);

} // namespace qm
