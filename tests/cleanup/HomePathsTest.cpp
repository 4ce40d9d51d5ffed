/*
 * Table test for homeRelative, which writes a path inside the given home in "~" form and returns
 * any other path unchanged.
 */
#include "cleanup/HomePaths.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Every screen and item shortens a path this one way, so the rows cover what
// menus, settings, inspectors and item details each showed.
TEST(HomePaths, HomeRelativeTable) {
    struct Row {
        const char* name;
        const char* path;
        const char* home;
        const char* want;
    };
    // The home must match whole leading path components, so /Users/mee lies outside /Users/me. A
    // final slash on the home is ignored, but one on the path is kept. An empty home changes
    // nothing, and "/" as the home leaves /x whole.
    const Row rows[] = {
        {"the home itself", "/Users/me", "/Users/me", "~"},
        {"below the home", "/Users/me/Library/Caches", "/Users/me", "~/Library/Caches"},
        {"a sibling that extends the home's name", "/Users/mee/x", "/Users/me", "/Users/mee/x"},
        {"a final slash on the path stays", "/Users/me/", "/Users/me", "~/"},
        {"a Linux home", "/home/ana/.cache", "/home/ana", "~/.cache"},
        {"outside the home", "/opt/tool", "/home/ana", "/opt/tool"},
        {"a file system top", "/srv/data", "/home/me", "/srv/data"},
        {"a final slash on the home does not count", "/home/ann/x", "/home/ann/", "~/x"},
        {"the home written with a final slash", "/home/ann", "/home/ann/", "~"},
        {"no home known: a path below is shown whole", "/home/ana/x", "", "/home/ana/x"},
        {"no home known: the root is shown whole", "/", "", "/"},
        {"no home known: an empty path stays empty", "", "", ""},
        {"the root as home shortens only itself", "/x", "/", "/x"},
    };
    for (const Row& row : rows) {
        // Names the failing row in the output, since all rows run inside one test.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(homeRelative(QString::fromUtf8(row.path), QString::fromUtf8(row.home)),
                  QString::fromUtf8(row.want));
    }
}

} // namespace
