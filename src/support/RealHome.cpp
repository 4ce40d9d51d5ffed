#include "support/RealHome.h"

#include <QDir>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace detail {
QString lookUpHomePath(const char* passwordHome, const QString& fallback) {
    if (passwordHome != nullptr && passwordHome[0] != '\0')
        return QString::fromLocal8Bit(passwordHome);
    return fallback;
}
} // namespace detail

const QString& realHomePath() {
    // A function-local static is initialised once, under the compiler's guard.
    static const QString home = [] {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // The suggested size is only a hint: a long entry needs a larger buffer.
        while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (size_t{1} << 20))
            buffer.resize(buffer.size() * 2);
        return detail::lookUpHomePath(found ? found->pw_dir : nullptr, QDir::homePath());
    }();
    return home;
}

} // namespace qm
