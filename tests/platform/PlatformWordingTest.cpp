/*
 * Checks each profile's user-facing names for desktop things against one table. It also checks
 * that the running profile uses the Linux wording, and that of the two profiles only macOS has the
 * Full Disk Access permission.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

struct WordingRow {
    const char* field;
    // A pointer to member lets one loop read the same QString field from either profile.
    QString Platform::*member;
    const char* macOS;
    const char* linux_;
};

const WordingRow kRows[] = {
    {"systemName", &Platform::systemName, "macOS", "Linux"},
    {"machineName", &Platform::machineName, "Mac", "computer"},
    {"fileManagerName", &Platform::fileManagerName, "Finder", "file manager"},
    {"showInFileManagerTitle", &Platform::showInFileManagerTitle, "Show in Finder",
     "Show in File Manager"},
    {"textEditorName", &Platform::textEditorName, "TextEdit", "text editor"},
    {"settingsAppName", &Platform::settingsAppName, "System Settings", "Settings"},
};

TEST(PlatformWording, EachProfileNamesItsOwnDesktopThings) {
    for (const WordingRow& row : kRows) {
        // Labels any failure with the field's name.
        SCOPED_TRACE(row.field);
        EXPECT_EQ(Platform::forMacOS().*row.member, QString::fromUtf8(row.macOS));
        EXPECT_EQ(Platform::forLinux().*row.member, QString::fromUtf8(row.linux_));
    }
}

TEST(PlatformWording, RunningProfileIsTheLinuxOneAndFullDiskAccessAdviceIsMacOnly) {
    EXPECT_EQ(Platform::current().showInFileManagerTitle,
              Platform::forLinux().showInFileManagerTitle);
    EXPECT_TRUE(Platform::forMacOS().hasFullDiskAccessPermission);
    EXPECT_FALSE(Platform::forLinux().hasFullDiskAccessPermission);
}

} // namespace
