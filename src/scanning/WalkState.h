#pragma once

#include "platform/DirectoryLister.h"
#include "scanning/WalkResults.h"
#include "scanning/WalkSpec.h"
#include "support/CancelFlag.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

// The state one walk shares between the thread that runs it and its workers.
// It is held through a shared_ptr by the run and by every worker, because a
// worker may still be inside a listing when the run gives up (cancel, stall).
// The queue of folders and the tallies are guarded by one lock, kept inside.
class WalkState {
public:
    // What the run reads at each tick.
    struct Tally {
        std::int64_t blocks = 0;
        std::int64_t files = 0;
        std::int64_t folders = 0;
    };

    // `descriptorBudget`: how many listed folders below the roots may stay
    // open at once for the folders beneath them to be opened from; past it
    // a folder is opened again from the nearest one held.
    WalkState(WalkSpec spec, std::size_t recordLimit, int descriptorBudget);
    ~WalkState();
    WalkState(const WalkState&) = delete;
    WalkState& operator=(const WalkState&) = delete;

    // Single-threaded, before any worker starts.
    void seedRoots(DirectoryLister& lister);
    // The body of one worker thread; tells workerEnded when it leaves.
    void workerLoop(DirectoryLister& lister);

    // Makes the workers stop taking work. Any thread; idempotent.
    void stop();
    Tally tally() const;
    // Waits up to `limit` for a worker to end; true when one did.
    bool waitForWorkerEnd(std::chrono::nanoseconds limit);
    // Counts a worker that has ended (workerLoop's caller, once per worker).
    void workerEnded() { workersEnded_.release(); }

    // After every worker ended.
    bool tooBig() const;
    bool workerFailed() const;
    // Hands over what the walk found, for writing.
    WalkResults takeResults();

private:
    struct Anchor;
    struct Work;
    struct Listing;

    // The walk spec's listing, built into lookups once.
    struct NameLookup {
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const {
                return std::hash<std::string_view>{}(text);
            }
        };
        using Set = std::unordered_set<std::string, Hash, std::equal_to<>>;

        explicit NameLookup(const WalkSpec::Listing& listing);
        // Names are compared in any ASCII letter case: the script judges
        // every name it is given again, and asks for each name only once.
        bool wantsFile(std::string_view name, std::int64_t size) const;
        bool wantsFolder(std::string_view name) const;

        Set below;
        Set exact;
        Set suffixes;
        std::vector<std::size_t> suffixLengths;
        std::vector<std::string> globs;
        Set folders;
        std::int64_t sizeMultiple = 0; // 0: none
    };

    std::int64_t blocksOf(const DirectoryLister::Entry& entry) const;
    void listFolder(DirectoryLister& lister, Work& work, Listing& listing) const;
    void prepareChildren(const Work& work, Listing& listing);
    std::size_t merge(const Work& work, Listing& listing);

    const WalkSpec spec_;
    const NameLookup lookup_;
    const std::size_t recordLimit_;
    const int descriptorBudget_;
    // Folders below the roots held open now.
    mutable std::atomic<int> held_{0};
    // Set to stop the workers: by the run (cancel, stall, leaving early) or
    // by a merge (too big).
    CancelFlag stopped_;
    std::counting_semaphore<> workersEnded_{0};

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    // Everything below: with mutex_ held once workers run.
    WalkResults results_;
    std::vector<Work> stack_; // taken from the end
    int busy_ = 0;
    int waiting_ = 0;
    std::vector<std::unordered_set<std::uint64_t>> links_; // per root
    std::int64_t totalBlocks_ = 0;
    bool tooBig_ = false;
    // A worker hit an exception (out of memory): the walk can't be trusted.
    bool workerFailed_ = false;
};

} // namespace qm
