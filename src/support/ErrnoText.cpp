#include "support/ErrnoText.h"

#include <cstring>

namespace qm {

std::string errnoText(int error) {
    char buffer[256];
    // GNU strerror_r: may return a static text instead of filling the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace qm
