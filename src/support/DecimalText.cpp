/*
 * Accumulates the magnitude in unsigned 64 bits against a limit chosen by the sign, so overflow is
 * caught before it happens.
 */
#include "support/DecimalText.h"

#include <limits>

namespace qm {

std::optional<std::int64_t> parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A negative magnitude may be one past INT64_MAX, which only INT64_MIN can hold.
    const std::uint64_t limit = negative ? kMax + 1 : kMax;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests value*10+digit <= limit without overflowing. With the positive limit
        // 9223372036854775807 and value 922337203685477580, digit 7 passes but digit 8 fails,
        // since (limit-8)/10 is 922337203685477579.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(value);
    return value == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                             : -static_cast<std::int64_t>(value);
}

} // namespace qm
