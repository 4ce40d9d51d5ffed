#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// A whole text read as a signed 64-bit decimal integer: an optional "+" or
// "-", then one or more ASCII digits (leading zeros allowed), nothing else.
// Nothing for an empty text, a lone sign, any other character (blanks
// included) or a value outside the 64-bit range.
std::optional<std::int64_t> parseDecimal(std::string_view text);

} // namespace qm
