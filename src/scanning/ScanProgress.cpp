/*
 * Turns measured bytes into a percent: 60 of 100 GB used gives 0.6 × 80 = 48, and 120 GB caps at
 * 0.97, giving 77.
 */
#include "scanning/ScanProgress.h"

#include "support/ByteCount.h"

#include <algorithm>

namespace qm {

ScanProgress ScanProgress::measured(std::int64_t bytes, std::optional<std::int64_t> usedBytes) {
    int percent = 0;
    if (usedBytes && *usedBytes > 0) {
        const double share =
            static_cast<double>(std::max<std::int64_t>(bytes, 0)) / static_cast<double>(*usedBytes);
        percent = static_cast<int>(std::min(share, 0.97) * 80.0);
    }
    return {percent, QStringLiteral("Measured %1 so far").arg(formatByteCount(bytes))};
}

} // namespace qm
