/*
 * Three small queries of the running system: used space from statvfs, the CPU count from the
 * thread's affinity mask, and the executable's folder from /proc/self/exe.
 */
#include "platform/SystemFacts.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <sched.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace qm {

std::optional<std::int64_t> volumeUsedBytes(const QString& path) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // A free count above the total is inconsistent, and the unsigned subtraction below would wrap.
    if (info.f_bfree > info.f_blocks)
        return std::nullopt;
    // Example: 1000 blocks with 200 free and 4096-byte fragments give 800 x 4096 = 3276800 bytes.
    const unsigned long long blocks = info.f_blocks - info.f_bfree;
    unsigned long long bytes = 0;
    if (__builtin_mul_overflow(blocks, static_cast<unsigned long long>(info.f_frsize), &bytes) ||
        bytes == 0 ||
        bytes > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

int usableCoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    // hardware_concurrency may itself return 0, hence the floor of 1 below.
    if (cores <= 0)
        cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(cores, 1);
}

QString programFolder() {
    char buffer[4096];
    // readlink adds no terminating zero, so only `length` bytes are used; "/opt/q/bin/q" gives
    // "/opt/q/bin".
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(buffer, length))).path();
}

} // namespace qm
