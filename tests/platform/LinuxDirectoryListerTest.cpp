#include "platform/LinuxDirectoryLister.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qm {
namespace {

class LinuxDirectoryListerTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/qm-lister-XXXXXX";
        ASSERT_TRUE(::mkdtemp(name));
        root_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Every entry of a listing by name, copied out of the callback.
    std::map<std::string, DirectoryLister::Entry> list(const std::string& folder,
                                                       DirectoryLister::Outcome* outcome = nullptr,
                                                       int* count = nullptr) {
        std::map<std::string, DirectoryLister::Entry> entries;
        int seen = 0;
        const auto result = lister_.list(folder, [&](const DirectoryLister::Entry& entry) {
            ++seen;
            EXPECT_TRUE(entries.emplace(std::string(entry.name), entry).second)
                << "listed twice: " << entry.name;
        });
        if (outcome)
            *outcome = result;
        if (count)
            *count = seen;
        return entries;
    }

    std::string root_;
    LinuxDirectoryLister lister_;
};

TEST_F(LinuxDirectoryListerTest, ReportsEveryKindOfEntryWithoutFollowingLinks) {
    std::filesystem::create_directory(path("sub"));
    std::ofstream(path("file")) << std::string(10'000, 'x');
    std::filesystem::create_hard_link(path("file"), path("second"));
    std::filesystem::create_symlink("sub", path("link"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);

    DirectoryLister::Outcome outcome;
    const auto entries = list(root_, &outcome);
    EXPECT_EQ(outcome.stage, DirectoryLister::Outcome::Stage::Complete);
    ASSERT_EQ(entries.size(), 5u) << "\".\" and \"..\" are not reported";

    struct stat info {};
    ASSERT_EQ(::lstat(path("file").c_str(), &info), 0);
    const DirectoryLister::Entry& file = entries.at("file");
    EXPECT_EQ(file.error, 0);
    EXPECT_EQ(file.type, DirectoryLister::Type::RegularFile);
    EXPECT_EQ(file.linkCount, 2u);
    EXPECT_EQ(file.id, info.st_ino);
    EXPECT_EQ(file.device, info.st_dev);
    EXPECT_EQ(file.dataLength, 10'000);
    EXPECT_EQ(file.allocatedBytes, info.st_blocks * 512);
    EXPECT_EQ(entries.at("second").id, info.st_ino);

    EXPECT_EQ(entries.at("sub").type, DirectoryLister::Type::Folder);
    EXPECT_FALSE(entries.at("sub").mountPoint);
    EXPECT_FALSE(entries.at("sub").dataless);
    EXPECT_EQ(entries.at("link").type, DirectoryLister::Type::Other);
    EXPECT_EQ(entries.at("link").dataLength, 3) << "the link itself, not its target";
    EXPECT_EQ(entries.at("pipe").type, DirectoryLister::Type::Other);
}

// More entries than one 128 KiB read holds: every one comes exactly once.
TEST_F(LinuxDirectoryListerTest, ListsFoldersLargerThanOneRead) {
    const std::string longName(120, 'n');
    for (int i = 0; i < 3000; ++i)
        std::ofstream(path(longName + std::to_string(i)));
    int count = 0;
    const auto entries = list(root_, nullptr, &count);
    EXPECT_EQ(count, 3000);
    EXPECT_EQ(entries.size(), 3000u);
}

TEST_F(LinuxDirectoryListerTest, FoldersThatCannotBeOpened) {
    std::ofstream(path("file"));
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_symlink("sub", path("link"));
    const struct {
        const char* name;
        std::string path;
        std::set<int> errors;
    } cases[] = {
        {"missing", path("missing"), {ENOENT}},
        {"a file", path("file"), {ENOTDIR}},
        // Never followed; kernels differ in which of the two they answer.
        {"a link to a folder", path("link"), {ELOOP, ENOTDIR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryLister::Outcome outcome;
        int count = 0;
        list(c.path, &outcome, &count);
        EXPECT_EQ(outcome.stage, DirectoryLister::Outcome::Stage::OpenFailed);
        EXPECT_TRUE(c.errors.count(outcome.error)) << outcome.error;
        EXPECT_FALSE(outcome.dataless);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(LinuxDirectoryListerTest, ExaminesAPathWithoutFollowingIt) {
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_symlink("sub", path("link"));
    EXPECT_EQ(lister_.examine(path("sub")).type, DirectoryLister::Type::Folder);
    EXPECT_EQ(lister_.examine(path("link")).type, DirectoryLister::Type::Other);
    EXPECT_EQ(lister_.examine(path("missing")).error, ENOENT);
}

} // namespace
} // namespace qm
