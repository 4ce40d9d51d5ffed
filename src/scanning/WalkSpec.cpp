/*
 * Parses the walk spec text line by line into a WalkSpec. A line starting with "#" is a directive,
 * and any other non-empty line is a root given as a depth, a tab and an absolute path. Listing
 * directives are checked, and each problem is kept with its line number. Other directives and
 * unusable root lines are dropped without a trace. A map from path to root index, whose keys view
 * the input text, merges repeated roots.
 */
#include "scanning/WalkSpec.h"

#include "support/DecimalText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace qm {

namespace {

// A listing directive's value, or why it can't be used.
std::optional<std::string> listingProblem(std::string_view name, std::string_view value) {
    if (name == "list-below") {
        if (value.empty() || value.front() != '/')
            return "#list-below needs an absolute path";
        if (value.find('\0') != std::string_view::npos || hasLineBreakOrTab(value))
            return "#list-below path holds a NUL, a tab or a line break";
        return std::nullopt;
    }
    if (name == "list-size-multiple") {
        const auto size = parseDecimal(value);
        if (!size || *size < 1)
            return "#list-size-multiple needs a whole number of bytes from 1 on";
        return std::nullopt;
    }
    // The remaining directives, list-file and list-folder, take a single name. The two-byte view
    // is needed because a plain literal would end at its NUL and never search for one.
    const std::string directive = "#" + std::string(name);
    if (value.empty())
        return directive + " needs a name";
    if (value.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return directive + " name holds a \"/\" or a NUL";
    if (name == "list-folder" && (value == "." || value == ".."))
        return "#list-folder can't name \".\" or \"..\"";
    return std::nullopt;
}

bool isListingDirective(std::string_view name) {
    return name == "list-below" || name == "list-file" || name == "list-folder" ||
           name == "list-size-multiple";
}

void applyListing(std::string_view name, std::string_view value, std::size_t lineNumber,
                  WalkSpec& spec) {
    // A bad directive is recorded with its line and not applied.
    if (const auto problem = listingProblem(name, value)) {
        spec.problems.push_back("line " + std::to_string(lineNumber) + ": " + *problem);
        return;
    }
    WalkSpec::Listing& listing = spec.listing;
    if (name == "list-below")
        listing.listBelow.emplace_back(value);
    else if (name == "list-file")
        listing.fileNames.emplace_back(value);
    else if (name == "list-folder")
        listing.folderNames.emplace_back(value);
    else
        listing.sizeMultiple = parseDecimal(value);
}

// The name runs to the first blank after the "#" and any blanks behind it. Everything after that
// one blank is the value, blanks included: "#  deep-min-kb 2048" gives deep-min-kb and 2048.
void applyDirective(std::string_view line, std::size_t lineNumber, WalkSpec& spec) {
    line.remove_prefix(1);
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    const std::size_t blank = line.find(' ');
    const std::string_view name = line.substr(0, blank);
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (isListingDirective(name)) {
        applyListing(name, value, lineNumber, spec);
        return;
    }
    // Other directives without a value, and unknown names, are ignored.
    if (value.empty())
        return;
    if (name == "apparent") {
        // Any value but "1" turns apparent sizes off again.
        spec.apparent = value == "1";
    } else if (name == "big-files") {
        // A value that isn't a number clears the limit, so no big files are listed.
        spec.bigFileBytes = parseDecimal(value);
    } else if (name == "deep-min-kb") {
        // An unreadable value keeps the previous or default minimum.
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
    // Only the first tab splits the line, so the path may hold more tabs.
    const auto depth = parseDecimal(line.substr(0, tab));
    // The system reads a path with a NUL as the shorter path before it: a
    // root of "/" (and a walk that lists its root without end) where the script
    // meant something else.
    if (!depth || *depth < 0 || path.empty() || path.front() != '/' ||
        path.find('\0') != std::string_view::npos)
        return;
    // Depths above 64 are cut to 64: "100<TAB>/data" becomes depth 64.
    const int capped = static_cast<int>(std::min<std::int64_t>(*depth, WalkSpec::kMaxDepth));
    // A root named twice is walked once, in its first place, as deep as the
    // deeper of the two asks.
    const auto [found, added] = seen.try_emplace(path, spec.roots.size());
    if (!added) {
        WalkSpec::Root& root = spec.roots[found->second];
        root.depth = std::max(root.depth, capped);
        return;
    }
    // The map key views the input text, which stays alive for the whole parse, while the root
    // keeps its own copy.
    spec.roots.push_back({capped, std::string(path)});
}

} // namespace

WalkSpec WalkSpec::parse(std::string_view text) {
    WalkSpec spec;
    std::unordered_map<std::string_view, std::size_t> seen;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Only line feeds end a line. A carriage return stays in the line, and the last line needs
        // no line feed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Empty lines are counted too, so problems name the line as the script printed it.
        ++lineNumber;
        if (line.empty())
            continue;
        if (line.front() == '#')
            applyDirective(line, lineNumber, spec);
        else
            applyRootLine(line, spec, seen);
    }
    return spec;
}

bool hasLineBreakOrTab(std::string_view path) {
    return path.find_first_of("\t\n\r") != std::string_view::npos;
}

} // namespace qm
