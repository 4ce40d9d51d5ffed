#include "platform/Platform.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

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
    const char* xdgDataHome; // nullptr: unset
    const char* dataFolder;
    const char* trashFolder;
};

class LinuxFolders : public testing::TestWithParam<XdgCase> {};

TEST_P(LinuxFolders, FollowXdgDataHome) {
    const XdgCase& c = GetParam();
    ScopedEnv env("XDG_DATA_HOME", c.xdgDataHome ? QByteArray(c.xdgDataHome) : QByteArray());
    const Platform& linux_ = Platform::forLinux();
    EXPECT_EQ(linux_.dataFolder("/home/a").toStdString(), c.dataFolder);
    EXPECT_EQ(linux_.trashFolder("/home/a").toStdString(), c.trashFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxFolders,
    testing::Values(
        XdgCase{"Unset", nullptr, "/home/a/.local/share/Quillmoor", "/home/a/.local/share/Trash"},
        XdgCase{"Empty", "", "/home/a/.local/share/Quillmoor", "/home/a/.local/share/Trash"},
        XdgCase{"Relative", "data", "/home/a/.local/share/Quillmoor", "/home/a/.local/share/Trash"},
        XdgCase{"Absolute", "/srv/data", "/srv/data/Quillmoor", "/srv/data/Trash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Platform, CurrentIsTheRunningSystem) {
    EXPECT_EQ(&Platform::current(), &Platform::forLinux());
}

} // namespace
