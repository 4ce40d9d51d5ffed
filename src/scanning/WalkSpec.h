#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What the scanner script asks the disk walker to measure: the roots, how
// deep to report below each, and how to count. Paths are raw bytes, exactly as
// the script printed them.
struct WalkSpec {
    struct Root {
        // Folders down to this many levels below the root get a line in the
        // root's own result file (0 to 64).
        int depth = 0;
        // Absolute; kept unchanged (blanks, tabs, a trailing carriage return).
        std::string path;

        bool operator==(const Root&) const = default;
    };

    static constexpr int kMaxDepth = 64;

    std::vector<Root> roots;
    // Count logical sizes instead of allocated sizes.
    bool apparent = false;
    // Regular files larger than this many bytes are listed in "big.txt";
    // none when absent.
    std::optional<std::int64_t> bigFileBytes;
    // Folders deeper than their root's depth are reported from this size on.
    std::int64_t deepMinKB = 1024;

    // What "listed.tsv" names, so the script need not walk these folders
    // again to look for files by name: below each folder of `listBelow` (as
    // the walk reaches it, never through a link), every regular file whose
    // name matches one of `fileNames` or whose size is a whole multiple of
    // `sizeMultiple` (from that size on), and every folder named as one of
    // `folderNames`. In a file name pattern "*" matches any run of bytes and
    // every other byte itself in either ASCII letter case; folder names too
    // are compared in either case. The script judges each listed name again.
    struct Listing {
        std::vector<std::string> listBelow;   // absolute paths
        std::vector<std::string> fileNames;   // patterns
        std::vector<std::string> folderNames; // exact names
        std::optional<std::int64_t> sizeMultiple;

        bool operator==(const Listing&) const = default;
    };
    Listing listing;

    // The listing directives that could not be used, one text each ("line
    // 3: ..."). Skipping one would list fewer files than the script counts
    // on, so a spec with problems is not walked at all.
    std::vector<std::string> problems;

    bool operator==(const WalkSpec&) const = default;

    // Reads the text the script prints for "--walk-spec". Never fails: lines
    // it cannot use are skipped (a root path holding a NUL among them), so a
    // text without a usable root line gives a spec without roots. A path named
    // twice gives one root, in its first place, with the larger depth. A bad
    // listing directive is kept in `problems`.
    static WalkSpec parse(std::string_view text);
};

// True when the path holds a tab, a line feed or a carriage return: such a
// path would break the line formats of the result files.
bool hasLineBreakOrTab(std::string_view path);

} // namespace qm
