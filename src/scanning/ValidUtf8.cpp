#include "scanning/ValidUtf8.h"

namespace qm {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid sequence at the start of `text`, or 0 when it is
// invalid; `consumed` then tells how many bytes form its maximal subpart.
std::size_t validSequence(std::string_view text, std::size_t& consumed) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        consumed = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const bool fits = i < text.size() && byte(i) >= (i == 1 ? low : 0x80) &&
                          byte(i) <= (i == 1 ? high : 0xBF);
        if (!fits) {
            consumed = i;
            return 0;
        }
    }
    return length;
}

} // namespace

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        std::size_t consumed = 0;
        if (const std::size_t length = validSequence(text, consumed)) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            out.append(kReplacement);
            text.remove_prefix(consumed);
        }
    }
    return out;
}

} // namespace qm
