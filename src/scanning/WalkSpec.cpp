#include "scanning/WalkSpec.h"

#include <algorithm>
#include <charconv>

namespace qm {

namespace {

// A whole text as a signed 64-bit decimal: an optional sign, then digits.
std::optional<std::int64_t> readInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

void applyDirective(std::string_view line, WalkSpec& spec) {
    line.remove_prefix(1);
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return;
    const std::string_view name = line.substr(0, blank);
    const std::string_view value = line.substr(blank + 1);
    if (value.empty())
        return;
    if (name == "apparent") {
        spec.apparent = value == "1";
    } else if (name == "big-files") {
        spec.bigFileBytes = readInteger(value);
    } else if (name == "deep-min-kb") {
        if (const auto kb = readInteger(value))
            spec.deepMinKB = *kb;
    }
}

void applyRootLine(std::string_view line, WalkSpec& spec) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return;
    const std::string_view path = line.substr(tab + 1);
    const auto depth = readInteger(line.substr(0, tab));
    if (!depth || *depth < 0 || path.empty() || path.front() != '/')
        return;
    spec.roots.push_back(
        {static_cast<int>(std::min<std::int64_t>(*depth, WalkSpec::kMaxDepth)), std::string(path)});
}

} // namespace

WalkSpec WalkSpec::parse(std::string_view text) {
    WalkSpec spec;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (line.front() == '#')
            applyDirective(line, spec);
        else
            applyRootLine(line, spec);
    }
    return spec;
}

bool hasLineBreakOrTab(std::string_view path) {
    return path.find_first_of("\t\n\r") != std::string_view::npos;
}

} // namespace qm
