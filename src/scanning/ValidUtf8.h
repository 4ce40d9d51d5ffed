#pragma once

#include <string>
#include <string_view>

namespace qm {

// `text` with every invalid UTF-8 sequence replaced by one U+FFFD, by the
// maximal-subpart rule: a sequence cut short is one replacement, a byte that
// can start nothing is one each. Valid text comes back unchanged.
std::string validUtf8(std::string_view text);

} // namespace qm
