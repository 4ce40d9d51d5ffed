#include "scanning/WalkSpec.h"

#include "support/DecimalText.h"

#include <algorithm>
#include <unordered_map>

namespace qm {

namespace {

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
        spec.bigFileBytes = parseDecimal(value);
    } else if (name == "deep-min-kb") {
        if (const auto kb = parseDecimal(value))
            spec.deepMinKB = *kb;
    }
}

// `seen`: the index of each root path so far, the paths pointing into the text.
void applyRootLine(std::string_view line, WalkSpec& spec,
                   std::unordered_map<std::string_view, std::size_t>& seen) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return;
    const std::string_view path = line.substr(tab + 1);
    const auto depth = parseDecimal(line.substr(0, tab));
    // The system reads a path with a NUL as the shorter path before it: a
    // root of "/" (and a walk that lists its root without end) where the script
    // meant something else.
    if (!depth || *depth < 0 || path.empty() || path.front() != '/' ||
        path.find('\0') != std::string_view::npos)
        return;
    const int capped = static_cast<int>(std::min<std::int64_t>(*depth, WalkSpec::kMaxDepth));
    // A root named twice is walked once, in its first place, as deep as the
    // deeper of the two asks.
    const auto [found, added] = seen.try_emplace(path, spec.roots.size());
    if (!added) {
        WalkSpec::Root& root = spec.roots[found->second];
        root.depth = std::max(root.depth, capped);
        return;
    }
    spec.roots.push_back({capped, std::string(path)});
}

} // namespace

WalkSpec WalkSpec::parse(std::string_view text) {
    WalkSpec spec;
    std::unordered_map<std::string_view, std::size_t> seen;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (line.front() == '#')
            applyDirective(line, spec);
        else
            applyRootLine(line, spec, seen);
    }
    return spec;
}

bool hasLineBreakOrTab(std::string_view path) {
    return path.find_first_of("\t\n\r") != std::string_view::npos;
}

} // namespace qm
