#include "support/RealHome.h"

#include <QDir>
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
        getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        return detail::lookUpHomePath(found ? found->pw_dir : nullptr, QDir::homePath());
    }();
    return home;
}

} // namespace qm
