#pragma once

#include <QStringView>
#include <string_view>

namespace qm {

// The one wildcard of the program's tables of names and of the walker's
// listing: in a pattern "*" stands for any run of characters (none too) and
// every other character for itself ("?" and brackets too). Characters are
// compared as they are: a caller that wants any letter case folds both sides
// first. Greedy with one point to come back to (the last "*" seen takes one
// more character whenever the rest fails), so a name costs at most its
// length times the pattern's, with nothing allocated.
template <typename Char>
constexpr bool namePatternMatches(std::basic_string_view<Char> pattern,
                                  std::basic_string_view<Char> name) noexcept {
    constexpr Char kStar = Char('*');
    constexpr auto kNone = std::basic_string_view<Char>::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = kNone;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == kStar) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != kNone) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kStar)
        ++p;
    return p == pattern.size();
}

// Bytes, as the walker reads names from the disk.
constexpr bool namePatternMatches(std::string_view pattern, std::string_view name) noexcept {
    return namePatternMatches<char>(pattern, name);
}

// UTF-16 text, compared unit for unit.
inline bool namePatternMatches(QStringView pattern, QStringView name) noexcept {
    return namePatternMatches<char16_t>(
        std::u16string_view(pattern.utf16(), static_cast<std::size_t>(pattern.size())),
        std::u16string_view(name.utf16(), static_cast<std::size_t>(name.size())));
}

} // namespace qm
