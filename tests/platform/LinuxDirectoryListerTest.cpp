/*
 * Tests the Linux directory lister on real files in a new folder under /tmp for each test. Listing
 * reports each entry's kind, identity and sizes without following links, including in a folder too
 * large for one read. Opening beneath a folder goes one name at a time and refuses links, a step
 * up and empty names, while a path given as a root is followed through a link. The list helper
 * opens a root, collects each entry handed to the callback into a map by name, and fails the test
 * if a name appears twice.
 */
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
        // mkdtemp replaces the X characters in place, so the template has to be a writable array,
        // not a string literal.
        char name[] = "/tmp/qm-lister-XXXXXX";
        ASSERT_TRUE(::mkdtemp(name));
        root_ = name;
    }
    // remove_all deletes the whole tree, so files left by a test that failed midway are removed
    // too.
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Every entry of a listing by name, copied out of the callback.
    std::map<std::string, DirectoryLister::Entry> list(const std::string& folder,
                                                       DirectoryLister::Outcome* outcome = nullptr,
                                                       int* count = nullptr) {
        std::map<std::string, DirectoryLister::Entry> entries;
        int seen = 0;
        // Listing works on an opened folder, so a root has to be opened first; Opened carries
        // either a folder or an error number.
        const DirectoryLister::Opened opened = lister_.openRoot(folder);
        EXPECT_TRUE(opened.folder) << folder << ": " << opened.error;
        if (!opened.folder)
            return entries;
        const auto result = lister_.list(*opened.folder, [&](const DirectoryLister::Entry& entry) {
            ++seen;
            // emplace returns false in second when the name is already in the map, which is how a
            // duplicate is caught.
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
    // A hard link makes the file's link count 2 and gives a second name with the same id.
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
    // st_blocks counts 512-byte units, so for example 24 blocks give 12,288 allocated bytes.
    EXPECT_EQ(file.allocatedBytes, info.st_blocks * 512);
    EXPECT_EQ(entries.at("second").id, info.st_ino);

    EXPECT_EQ(entries.at("sub").type, DirectoryLister::Type::Folder);
    EXPECT_FALSE(entries.at("sub").mountPoint);
    EXPECT_FALSE(entries.at("sub").dataless);
    EXPECT_EQ(entries.at("link").type, DirectoryLister::Type::Other);
    // The link's target is "sub", three bytes long, so a length of 3 shows the link itself was
    // measured.
    EXPECT_EQ(entries.at("link").dataLength, 3) << "the link itself, not its target";
    EXPECT_EQ(entries.at("pipe").type, DirectoryLister::Type::Other);
}

// More entries than one 128 KiB read holds: every one comes exactly once.
TEST_F(LinuxDirectoryListerTest, ListsFoldersLargerThanOneRead) {
    const std::string longName(120, 'n');
    // 3000 names of 121 to 124 characters make over 360,000 bytes of names alone, well past 128
    // KiB.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(path(longName + std::to_string(i)));
    int count = 0;
    const auto entries = list(root_, nullptr, &count);
    EXPECT_EQ(count, 3000);
    EXPECT_EQ(entries.size(), 3000u);
}

TEST_F(LinuxDirectoryListerTest, OpensBeneathOneNameAtATimeWithoutFollowingLinks) {
    std::ofstream(path("file"));
    std::filesystem::create_directories(path("sub/inner"));
    std::filesystem::create_symlink("sub", path("link"));
    const DirectoryLister::Opened top = lister_.openRoot(root_);
    ASSERT_TRUE(top.folder);
    const struct {
        const char* name;
        std::string relative;
        // Several listed errors mean any one of them is accepted.
        std::set<int> errors; // empty: it opens
    } cases[] = {
        {"a folder", "sub", {}},
        {"two names down", "sub/inner", {}},
        {"missing", "missing", {ENOENT}},
        {"a file", "file", {ENOTDIR}},
        // Never followed; kernels differ in which of the two they answer.
        {"a link to a folder", "link", {ELOOP, ENOTDIR}},
        {"a link on the way", "link/inner", {ELOOP, ENOTDIR}},
        {"a step up", "sub/..", {EINVAL}},
        {"an empty name", "sub//inner", {EINVAL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DirectoryLister::Opened opened = lister_.openBeneath(*top.folder, c.relative);
        if (c.errors.empty()) {
            ASSERT_TRUE(opened.folder) << opened.error;
            // A folder opened beneath another is checked to be on the same device as the top
            // folder.
            EXPECT_EQ(opened.folder->device, top.folder->device);
            int count = 0;
            lister_.list(*opened.folder, [&](const DirectoryLister::Entry&) { ++count; });
            // sub holds only inner, and inner is empty, so the counts show the right folder was
            // opened.
            EXPECT_EQ(count, c.relative == "sub" ? 1 : 0);
        } else {
            EXPECT_FALSE(opened.folder);
            EXPECT_TRUE(c.errors.count(opened.error)) << opened.error;
            // A failed open is never marked dataless.
            EXPECT_FALSE(opened.dataless);
        }
    }
}

// A root is what its path names: a link there is followed, by examine() and
// openRoot() alike.
TEST_F(LinuxDirectoryListerTest, FollowsALinkNamedAsARoot) {
    std::filesystem::create_directory(path("sub"));
    std::ofstream(path("sub/x"));
    std::filesystem::create_symlink("sub", path("link"));
    std::filesystem::create_symlink("missing", path("dangling"));
    EXPECT_EQ(lister_.examine(path("sub")).type, DirectoryLister::Type::Folder);
    EXPECT_EQ(lister_.examine(path("link")).type, DirectoryLister::Type::Folder);
    // Both paths must report the same id, which shows examine followed the link to the folder.
    EXPECT_EQ(lister_.examine(path("link")).id, lister_.examine(path("sub")).id);
    EXPECT_EQ(lister_.examine(path("dangling")).error, ENOENT);
    EXPECT_EQ(lister_.examine(path("missing")).error, ENOENT);
    EXPECT_EQ(list(path("link")).count("x"), 1u);
    // A dangling link named as a root fails like a missing path, with ENOENT.
    EXPECT_EQ(lister_.openRoot(path("dangling")).error, ENOENT);
}

} // namespace
} // namespace qm
