#pragma once

#include <cerrno>
#include <fcntl.h>

namespace qm {

// openat(2), tried again when a signal interrupts it: the descriptor, or -1
// with errno set.
inline int openAt(int at, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(at, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace qm
