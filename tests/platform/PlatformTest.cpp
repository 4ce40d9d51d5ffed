/*
 * Checks the fixed macOS and Linux profiles and the running one. The tests cover where the data
 * and Trash folders go for a given home, and how Linux follows XDG_DATA_HOME. They also check that
 * the running profile is Linux with its environment's data home, and that each Linux path-rule
 * list starts with the macOS list.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(Platform, MacOSFoldersFollowTheHome) {
    const Platform& mac = Platform::forMacOS();
    EXPECT_EQ(mac.dataFolder("/Users/a"),
              QStringLiteral("/Users/a/Library/Application Support/Quillmoor"));
    EXPECT_EQ(mac.trashFolder("/Users/a"), QStringLiteral("/Users/a/.Trash"));
    EXPECT_EQ(mac.systemName, QStringLiteral("macOS"));
    EXPECT_EQ(mac.volumeNameFallback, QStringLiteral("Macintosh HD"));
}

struct XdgCase {
    const char* name;
    const char* xdgDataHome; // "" also when unset
    const char* dataFolder;
    const char* trashFolder;
};

class LinuxFolders : public testing::TestWithParam<XdgCase> {};

// The Linux data folder is Quillmoor inside the data home, with Trash beside it. A relative
// XDG_DATA_HOME is ignored like an unset one, falling back to ~/.local/share.
TEST_P(LinuxFolders, FollowXdgDataHome) {
    const XdgCase& c = GetParam();
    const Platform linux_ = Platform::forLinux().withXdgDataHome(QString::fromUtf8(c.xdgDataHome));
    EXPECT_EQ(linux_.dataFolder("/home/a").toStdString(), c.dataFolder);
    EXPECT_EQ(linux_.trashFolder("/home/a").toStdString(), c.trashFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxFolders,
    testing::Values(
        XdgCase{"Unset", "", "/home/a/.local/share/Quillmoor", "/home/a/.local/share/Trash"},
        XdgCase{"Relative", "data", "/home/a/.local/share/Quillmoor", "/home/a/.local/share/Trash"},
        XdgCase{"Absolute", "/srv/data", "/srv/data/Quillmoor", "/srv/data/Trash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Platform, CurrentIsTheRunningSystemWithItsEnvironment) {
    const Platform& current = Platform::current();
    // Expects the tests to run on Linux.
    EXPECT_EQ(current.kind, Platform::Kind::Linux);
    EXPECT_EQ(current.xdgDataHome, qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(current.systemTops, Platform::forLinux().systemTops);
    // The fixed profiles never read the environment.
    EXPECT_TRUE(Platform::forLinux().xdgDataHome.isEmpty());
}

// The Linux path-rule lists are the macOS lists plus additions, so Linux
// refuses at least what macOS refuses.
TEST(Platform, LinuxPathRuleListsExtendTheMacOSLists) {
    const Platform& mac = Platform::forMacOS();
    const Platform& linux_ = Platform::forLinux();
    const std::pair<const QStringList*, const QStringList*> lists[] = {
        {&mac.homesTops, &linux_.homesTops},
        {&mac.singleHomeTops, &linux_.singleHomeTops},
        {&mac.systemTops, &linux_.systemTops},
        {&mac.privateSystemFolders, &linux_.privateSystemFolders},
        {&mac.mainTops, &linux_.mainTops},
        {&mac.libraryAppManaged, &linux_.libraryAppManaged},
        {&mac.homeAppManaged, &linux_.homeAppManaged},
        {&mac.homeBroadFolders, &linux_.homeBroadFolders},
    };
    for (const auto& [macList, linuxList] : lists)
        EXPECT_EQ(linuxList->mid(0, macList->size()), *macList);
    // These single values are the same in both profiles.
    EXPECT_EQ(linux_.sharedHome, mac.sharedHome);
    EXPECT_EQ(linux_.photosLibrarySuffix, mac.photosLibrarySuffix);
    EXPECT_EQ(linux_.dockerDiskImage, mac.dockerDiskImage);
    EXPECT_EQ(linux_.dockerVmFolder, mac.dockerVmFolder);
}

} // namespace
