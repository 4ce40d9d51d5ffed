#pragma once

#include <QString>
#include <cstdint>

namespace qm {

// A byte count as people read file sizes: decimal units, "Zero KB", "1 byte",
// "N bytes" below 1,000, KB with no decimals, MB with one, GB and above with
// two, trailing zeros dropped ("840 MB", "1.5 MB", "2.34 GB"). A figure that
// rounds to 1,000 of a unit is shown in the next unit. Rounds half up on
// the exact decimal value.
QString formatByteCount(std::int64_t bytes);

} // namespace qm
