/*
 * Table tests for the path helpers behind the reveal button: removing duplicate paths, taking a
 * path's parent folder as text, and deciding whether paths share one folder.
 */
#include "screens/controls/RevealPaths.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(RevealPaths, UniquePathsTable) {
    struct Row {
        const char* name;
        QStringList in;
        QStringList want;
    };
    // Empty strings are dropped and the first occurrence wins, in input order. Comparison is on
    // the exact text.
    const Row rows[] = {
        {"first occurrence, input order", {"/a/y", "/a/x", "/a/y", "", "/a/x"}, {"/a/y", "/a/x"}},
        {"exact text: slashes and case are not folded",
         {"/a/x", "/a/x/", "/A/x"},
         {"/a/x", "/a/x/", "/A/x"}},
        {"only empty strings", {"", ""}, {}},
        {"nothing", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(uniquePaths(row.in), row.want);
    }
}

TEST(RevealPaths, ParentFolderTable) {
    struct Row {
        const char* path;
        const char* parent;
    };
    // Trailing slashes are stripped before the last part is removed. The root stays "/", and a
    // bare name or an empty path gives the empty string.
    const Row rows[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"/a/b/c//", "/a/b"}, {"/a", "/"},
        {"/", "/"},         {"name", ""},        {"a/b", "a"},         {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(parentFolderText(QString::fromUtf8(row.path)), QString::fromUtf8(row.parent));
    }
}

TEST(RevealPaths, SharesOneFolderTable) {
    struct Row {
        const char* name;
        QStringList paths;
        bool want;
    };
    // An empty list is false. Nested paths fail because the parent of /a/x/y is /a/x, not /a.
    const Row rows[] = {
        {"no paths", {}, false},
        {"one path", {"/a/x"}, true},
        {"same folder", {"/a/x", "/a/y"}, true},
        {"trailing slash, same folder", {"/a/x/", "/a/y"}, true},
        {"two folders", {"/a/x", "/b/y"}, false},
        {"nested", {"/a/x", "/a/x/y"}, false},
        {"bare names share the empty folder", {"x", "y"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sharesOneFolder(row.paths), row.want);
    }
}

} // namespace
