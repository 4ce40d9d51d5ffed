// The walker's control flow with a scripted lister: cancellation, the stall
// limit, the record cap, and how listing failures show in the result files.
// Only these need a fake: a real disk cannot be made to hang or fail on cue.

#include "WalkTestSupport.h"
#include "platform/DirectoryLister.h"
#include "scanning/DiskWalker.h"
#include "scanning/WalkError.h"

#include <QFile>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>

namespace qm {
namespace {

using namespace walktest;
using Entry = DirectoryLister::Entry;
using Outcome = DirectoryLister::Outcome;
using Type = DirectoryLister::Type;

constexpr std::uint64_t kDevice = 1;

Entry file(const char* name, std::int64_t bytes, std::uint32_t links = 1, std::uint64_t id = 0) {
    Entry entry;
    entry.name = name;
    entry.type = Type::RegularFile;
    entry.device = kDevice;
    entry.allocatedBytes = bytes;
    entry.dataLength = bytes;
    entry.linkCount = links;
    entry.id = id;
    return entry;
}

Entry folder(const char* name, std::int64_t bytes = 4096) {
    Entry entry = file(name, bytes);
    entry.type = Type::Folder;
    return entry;
}

Entry failed(const char* name, int error) {
    Entry entry;
    entry.name = name;
    entry.error = error;
    return entry;
}

// A scripted disk shared by the listers of one walk.
struct FakeDisk {
    struct Folder {
        std::vector<Entry> entries;
        Outcome outcome;
        bool hangs = false; // blocks until released
    };
    std::map<std::string, Folder> folders;
    Entry rootEntry = folder("");
    std::set<std::string> automounts; // roots that examine as automount points
    std::vector<std::string> openedRoots;

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int hanging = 0;
    int listingsDone = 0;
    std::vector<std::string> listed;
    std::vector<std::string> openedBeneath; // the relative paths asked for
    CancelFlag* cancelOnHang = nullptr;     // set when a listing starts to hang
    int heldNow = 0;                        // folders still open after their listing
    int mostHeld = 0;

    void release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Waits until no lister is inside a hanging listing any more.
    void waitUntilNoneHangs() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return hanging == 0; });
    }
    bool isHanging() {
        const std::lock_guard lock(mutex);
        return hanging > 0;
    }
};

class FakeLister : public DirectoryLister {
public:
    explicit FakeLister(std::shared_ptr<FakeDisk> disk) : disk_(std::move(disk)) {}

    // A folder of the scripted disk, known by its path.
    // A folder of the scripted disk, known by its path. One still open after
    // its listing is held for the folders beneath it.
    struct FakeFolder : Folder {
        FakeFolder(std::string folderPath, std::shared_ptr<FakeDisk> onDisk)
            : path(std::move(folderPath)), disk(std::move(onDisk)) {
            device = kDevice;
        }
        ~FakeFolder() override {
            if (listed) {
                const std::lock_guard lock(disk->mutex);
                --disk->heldNow;
            }
        }
        std::string path;
        std::shared_ptr<FakeDisk> disk;
        mutable bool listed = false;
    };

    Entry examine(const std::string& path) override {
        if (disk_->automounts.count(path)) {
            Entry entry = disk_->rootEntry;
            entry.dataless = true;
            return entry;
        }
        if (disk_->folders.count(path))
            return disk_->rootEntry;
        return failed("", ENOENT);
    }

    Opened openRoot(const std::string& path) override {
        {
            const std::lock_guard lock(disk_->mutex);
            disk_->openedRoots.push_back(path);
        }
        return open(path);
    }

    Opened openBeneath(const Folder& from, std::string_view relative) override {
        {
            const std::lock_guard lock(disk_->mutex);
            disk_->openedBeneath.emplace_back(relative);
        }
        return open(static_cast<const FakeFolder&>(from).path + "/" + std::string(relative));
    }

    Outcome list(const Folder& folder, const EntrySink& sink) override {
        const std::string& path = static_cast<const FakeFolder&>(folder).path;
        const auto found = disk_->folders.find(path);
        {
            std::unique_lock lock(disk_->mutex);
            disk_->listed.push_back(path);
            if (found->second.hangs) {
                ++disk_->hanging;
                if (disk_->cancelOnHang)
                    disk_->cancelOnHang->cancel();
                disk_->changed.notify_all();
                disk_->changed.wait(lock, [&] { return disk_->released; });
                --disk_->hanging;
                disk_->changed.notify_all();
            }
        }
        for (const Entry& entry : found->second.entries)
            sink(entry);
        {
            const std::lock_guard lock(disk_->mutex);
            static_cast<const FakeFolder&>(folder).listed = true;
            disk_->mostHeld = std::max(disk_->mostHeld, ++disk_->heldNow);
        }
        return found->second.outcome;
    }

private:
    Opened open(const std::string& path) {
        if (!disk_->folders.count(path))
            return {nullptr, ENOENT, false};
        return {std::make_unique<FakeFolder>(path, disk_), 0, false};
    }

    std::shared_ptr<FakeDisk> disk_;
};

struct Walk {
    std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
    TempFolder temp;
    std::string out = temp / "walk";
    std::deque<std::string> names; // keeps entry names alive

    DiskWalker walker(const std::vector<WalkSpec::Root>& roots, double stallLimit = 600,
                      WalkSpec::Listing listing = {}) {
        WalkSpec spec;
        spec.roots = roots;
        spec.listing = std::move(listing);
        spec.deepMinKB = 0;
        auto shared = disk;
        return DiskWalker(spec, stallLimit,
                          [shared] { return std::make_unique<FakeLister>(shared); });
    }
    void run(DiskWalker& walker, int threads = 4, const CancelFlag* cancel = nullptr,
             const DiskWalker::Progress& progress = {}) {
        walker.run(QFile::decodeName(out.c_str()), threads, progress, cancel);
    }
    std::vector<std::string> lines(const char* file) { return readLines(out + "/" + file); }
};

WalkError::Kind errorKind(const std::function<void()>& action) {
    try {
        action();
    } catch (const WalkError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the walk did not fail";
    return WalkError::Kind::CannotWrite;
}

// The run gives up at its next tick while a worker is still inside a listing:
// it does not wait for the worker, and writes nothing.
TEST(DiskWalkerControl, CancelAndStallReturnWhileAListingHangs) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "stall");
        Walk walk;
        walk.disk->folders["/r"].entries = {folder("slow"), folder("quick")};
        walk.disk->folders["/r/slow"].hangs = true;
        walk.disk->folders["/r/quick"];
        DiskWalker walker = walk.walker({{1, "/r"}}, cancel ? 600 : 0.3);
        CancelFlag flag;
        if (cancel)
            walk.disk->cancelOnHang = &flag;
        const WalkError::Kind kind = errorKind([&] { walk.run(walker, 4, &flag); });
        EXPECT_EQ(kind, cancel ? WalkError::Kind::Cancelled : WalkError::Kind::Stalled);
        EXPECT_TRUE(walk.disk->isHanging());
        EXPECT_FALSE(fileExists(walk.out));
        walk.disk->release();
        walk.disk->waitUntilNoneHangs();
    }
}

// A root that is an automount point is never opened (that would mount it):
// it is left out silently, and the other roots are walked as usual.
TEST(DiskWalkerControl, AutomountRootIsNeitherOpenedNorMeasured) {
    Walk walk;
    walk.disk->folders["/r"].entries = {file("x", 1024)};
    walk.disk->folders["/auto"].entries = {file("y", 4096)};
    walk.disk->automounts = {"/auto"};
    DiskWalker walker = walk.walker({{1, "/r"}, {1, "/auto"}});
    walk.run(walker);
    EXPECT_EQ(walk.disk->openedRoots, std::vector<std::string>{"/r"});
    EXPECT_EQ(walk.disk->listed, std::vector<std::string>{"/r"});
    EXPECT_EQ(walk.lines("0.tsv"), std::vector<std::string>{"5\t/r"});
    EXPECT_EQ(walk.lines("1.tsv"), std::vector<std::string>{});
    EXPECT_EQ(walk.lines("errors.txt"), std::vector<std::string>{});
    EXPECT_EQ(walk.lines("done"), std::vector<std::string>{"walked 1 folders, 1 files"});
}

TEST(DiskWalkerControl, ZeroThreadsStillWalk) {
    Walk walk;
    walk.disk->folders["/r"].entries = {folder("a"), file("x", 1024)};
    walk.disk->folders["/r/a"].entries = {file("y", 2048)};
    DiskWalker walker = walk.walker({{1, "/r"}});
    std::vector<std::int64_t> progress;
    walk.run(walker, 0, nullptr, [&](std::int64_t bytes) { progress.push_back(bytes); });
    EXPECT_EQ(walk.lines("0.tsv"), (std::vector<std::string>{"6\t/r/a", "11\t/r"}));
    EXPECT_EQ(walk.lines("done"), std::vector<std::string>{"walked 2 folders, 2 files"});
    // The tally once more before writing: everything found below the root.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (8 + 2 + 4) * 512);
}

// Within the budget every folder is opened from its parent by its own name;
// past it, from the nearest folder held (the root at worst) by the names on
// the way.
TEST(DiskWalkerControl, PastTheBudgetFoldersOpenFromTheNearestHeld) {
    const struct {
        int budget;
        std::set<std::string> opened;
    } cases[] = {{DiskWalker::kDescriptorBudget, {"a", "b", "c"}}, {0, {"a", "a/b", "a/b/c"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        Walk walk;
        walk.disk->folders["/r"].entries = {folder("a")};
        walk.disk->folders["/r/a"].entries = {folder("b")};
        walk.disk->folders["/r/a/b"].entries = {folder("c")};
        walk.disk->folders["/r/a/b/c"].entries = {file("x", 1024)};
        DiskWalker walker = walk.walker({{3, "/r"}});
        walker.setDescriptorBudget(c.budget);
        walk.run(walker, 2);
        EXPECT_EQ(
            std::set<std::string>(walk.disk->openedBeneath.begin(), walk.disk->openedBeneath.end()),
            c.opened);
        EXPECT_EQ(walk.lines("done"), std::vector<std::string>{"walked 4 folders, 1 files"});
    }
}

// Many folders listed in one turn, each with a folder beneath it: no more of
// them stay open than the budget allows (beyond the root and the one just
// listed).
TEST(DiskWalkerControl, OpenFoldersStayWithinTheBudget) {
    Walk walk;
    auto& root = walk.disk->folders["/r"].entries;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "s" + std::to_string(i);
        root.push_back(folder(walk.names.emplace_back(name).c_str()));
        walk.disk->folders["/r/" + name].entries = {folder("inner")};
        walk.disk->folders["/r/" + name + "/inner"].entries = {folder("deeper")};
        walk.disk->folders["/r/" + name + "/inner/deeper"].entries = {file("x", 1024)};
    }
    const int budget = 3;
    DiskWalker walker = walk.walker({{1, "/r"}});
    walker.setDescriptorBudget(budget);
    walk.run(walker, 1);
    EXPECT_EQ(walk.lines("done"), std::vector<std::string>{"walked 1201 folders, 400 files"});
    EXPECT_LE(walk.disk->mostHeld, budget + 2);
    EXPECT_EQ(walk.disk->heldNow, 0);
}

// The record cap: exactly the limit is allowed, one more fails the walk.
TEST(DiskWalkerControl, RecordCap) {
    const struct {
        std::size_t limit;
        bool tooBig;
    } cases[] = {{10, false}, {9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Walk walk;
        // 1 root + 3 folders + 6 folders = 10 records.
        walk.disk->folders["/r"].entries = {folder("a"), folder("b"), folder("c")};
        for (const char* name : {"/r/a", "/r/b", "/r/c"}) {
            walk.disk->folders[name].entries = {folder("1"), folder("2")};
            for (const char* sub : {"/1", "/2"})
                walk.disk->folders[std::string(name) + sub];
        }
        DiskWalker walker = walk.walker({{1, "/r"}});
        walker.setRecordLimit(c.limit);
        if (c.tooBig) {
            EXPECT_EQ(errorKind([&] { walk.run(walker); }), WalkError::Kind::TooBig);
            EXPECT_FALSE(fileExists(walk.out));
        } else {
            walk.run(walker);
            EXPECT_EQ(walk.lines("done"), std::vector<std::string>{"walked 10 folders, 0 files"});
        }
    }
}

struct ListingCase {
    const char* name;
    std::vector<Entry> entries;
    Outcome outcome;
    std::vector<std::string> rootLines; // depth 1
    std::vector<std::string> errors;
    std::string done;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

class DiskWalkerListing : public testing::TestWithParam<ListingCase> {};

// How one folder's listing ends decides its line, its size and its error line.
// The folder "/r/f" holds what the case lists; its own entry is 4 KiB.
TEST_P(DiskWalkerListing, ShowsInTheResultFiles) {
    const ListingCase& c = GetParam();
    Walk walk;
    walk.disk->folders["/r"].entries = {folder("f"), file("other", 1024)};
    walk.disk->folders["/r/f"] = {c.entries, c.outcome, false};
    walk.disk->folders["/r/f/sub"];
    DiskWalker walker = walk.walker({{2, "/r"}});
    walk.run(walker);
    EXPECT_EQ(walk.lines("0.tsv"), c.rootLines);
    EXPECT_EQ(walk.lines("errors.txt"), c.errors);
    EXPECT_EQ(walk.lines("done"), std::vector<std::string>{c.done});
}

Entry otherDevice(const char* name) {
    Entry entry = folder(name);
    entry.device = kDevice + 1;
    return entry;
}

Entry mountPoint(const char* name) {
    Entry entry = folder(name);
    entry.mountPoint = true;
    return entry;
}

Entry dataless(const char* name) {
    Entry entry = folder(name);
    entry.dataless = true;
    return entry;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskWalkerListing,
    testing::Values(ListingCase{"Complete",
                                {file("a", 2048), folder("sub")},
                                {},
                                {"4\t/r/f/sub", "10\t/r/f", "15\t/r"},
                                {},
                                "walked 3 folders, 2 files"},
                    ListingCase{"OpenFailed",
                                {},
                                {Outcome::Stage::OpenFailed, EACCES, false},
                                {"5\t/r"},
                                {"du: /r/f: Permission denied"},
                                "walked 2 folders, 1 files"},
                    ListingCase{"OpenFailedDataless",
                                {},
                                {Outcome::Stage::OpenFailed, EDEADLK, true},
                                {"5\t/r"},
                                {},
                                "walked 2 folders, 1 files"},
                    ListingCase{"ReadFailedAtOnce",
                                {},
                                {Outcome::Stage::ReadFailed, EIO, false},
                                {"5\t/r"},
                                {"du: /r/f: Input/output error"},
                                "walked 2 folders, 1 files"},
                    ListingCase{"ReadFailedPartWay",
                                {file("a", 2048)},
                                {Outcome::Stage::ReadFailed, EIO, false},
                                {"6\t/r/f", "11\t/r"},
                                {"du: /r/f: Input/output error"},
                                "walked 2 folders, 2 files"},
                    ListingCase{"Malformed",
                                {file("a", 2048)},
                                {Outcome::Stage::Malformed, 0, false},
                                {"6\t/r/f", "11\t/r"},
                                {"du: /r/f: Input/output error"},
                                "walked 2 folders, 2 files"},
                    ListingCase{"EntryWithItsOwnError",
                                {failed("gone", ENOENT), file("a", 2048)},
                                {},
                                {"6\t/r/f", "11\t/r"},
                                {"du: /r/f/gone: No such file or directory"},
                                "walked 2 folders, 2 files"},
                    ListingCase{"EntryWithoutName",
                                {file("", 2048)},
                                {},
                                {"4\t/r/f", "9\t/r"},
                                {},
                                "walked 2 folders, 1 files"},
                    // Folders that are not entered keep their own size and get a line.
                    ListingCase{"NotEntered",
                                {otherDevice("sub"), mountPoint("m"), dataless("d")},
                                {},
                                {"4\t/r/f/d", "4\t/r/f/m", "4\t/r/f/sub", "16\t/r/f", "21\t/r"},
                                {},
                                "walked 2 folders, 1 files"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

// Below a folder of the listing, each folder the walk doesn't enter gets a
// line of its own, so the script can look into it itself; a folder of the
// listing that can't be read gets no line saying it was listed.
TEST(DiskWalkerControl, ListingNamesFoldersNotEnteredAndOnlyFoldersListed) {
    Walk walk;
    walk.disk->folders["/r"].entries = {folder("a"), folder("b")};
    walk.disk->folders["/r/a"].entries = {otherDevice("sub"), mountPoint("m"), dataless("d"),
                                          folder("User"), file("User", 10)};
    walk.disk->folders["/r/a/User"];
    walk.disk->folders["/r/b"] = {{}, {Outcome::Stage::OpenFailed, EACCES, false}, false};
    DiskWalker walker = walk.walker({{1, "/r"}}, 600, {{"/r/a", "/r/b"}, {}, {"User"}, 512});
    walk.run(walker);
    const std::vector<std::string> lines = walk.lines("listed.tsv");
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{"L\t0\t/r/a", "X\t0\t/r/a/sub", "X\t0\t/r/a/m", "X\t0\t/r/a/d",
                                     "D\t0\t/r/a/User"}));
}

} // namespace
} // namespace qm
