#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// Used bytes of the volume holding `path`: (f_blocks - f_bfree) x f_frsize,
// the free count rather than what unprivileged users may take. Nothing when
// the figures cannot be read, are not positive or do not fit in 64 bits.
std::optional<std::int64_t> volumeUsedBytes(const QString& path);

// The CPUs the calling thread may run on (a taskset pin lowers it); at least 1.
int usableCoreCount();

// The folder holding the running program's executable; empty when the system
// does not say.
QString programFolder();

} // namespace qm
