#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// How far a scan has come: a percent (0 to 100) and what it is doing.
struct ScanProgress {
    int percent = 0;
    QString message;

    bool operator==(const ScanProgress&) const = default;

    // The walk's progress: the share of the volume's used bytes measured so
    // far, mapped onto 0 to 80 percent but capped at 97 % of the way (77), so
    // the bar never fills before the scanner's own work; 0 without a positive
    // used figure. Message: "Measured <size> so far".
    static ScanProgress measured(std::int64_t bytes, std::optional<std::int64_t> usedBytes);
};

} // namespace qm
