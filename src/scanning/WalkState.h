#pragma once

#include "platform/DirectoryLister.h"
#include "scanning/WalkSpec.h"

#include <QString>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

// The state one walk shares between the thread that runs it and its workers.
// It is held through a shared_ptr by the run and by every worker, because a
// worker may still be inside a listing when the run gives up (cancel, stall).
// Once workers run, every field but `spec` is used only with `mutex` held.
class WalkState {
public:
    // One measured folder. A record's parent always has a smaller index.
    struct Record {
        std::int32_t parent; // -1 for a root
        std::int32_t root;
        std::int32_t depth;   // 0 for a root
        std::int32_t ordinal; // position in the parent's listing, from 1; 0 for a root
        std::int64_t blocks;  // own entry, then what the listing and link attribution add
        const char* name;     // the whole path for a root; in `names_`
        std::uint32_t nameLength;
        bool unreadable;

        std::string_view nameView() const { return {name, nameLength}; }
    };

    // One folder waiting to be listed.
    struct Work {
        std::int32_t record;
        std::int32_t root;
        std::int32_t depth;
        std::uint64_t device; // the device the folder must stay on
        std::string path;
    };

    // One link of a file with two or more links, attributed at write time.
    struct LinkedFile {
        std::int32_t root;
        std::int32_t parent;
        std::int32_t ordinal;
        std::int64_t blocks;
        std::uint64_t id;
    };

    // What one worker's listing of one folder found; reused folder after
    // folder so its lists keep their capacity.
    struct Listing {
        struct Child {
            std::uint32_t nameOffset; // into `names`
            std::uint32_t nameLength;
            std::int32_t ordinal;
            std::int64_t blocks;
            bool descend;
        };
        struct Linked {
            std::uint64_t id;
            std::int64_t blocks;
            std::int32_t ordinal;
        };

        std::int64_t blocks = 0; // single-link non-folder entries
        std::int64_t files = 0;
        std::vector<Child> children;
        std::string names;
        std::vector<Linked> linked;
        std::vector<std::string> bigFiles;
        std::vector<std::string> errors;
        bool unreadable = false;

        void reset();
        std::string_view childName(const Child& child) const {
            return std::string_view(names).substr(child.nameOffset, child.nameLength);
        }
    };

    WalkState(WalkSpec spec, std::size_t recordLimit);
    ~WalkState();
    WalkState(const WalkState&) = delete;
    WalkState& operator=(const WalkState&) = delete;

    // Single-threaded, before any worker starts.
    void seedRoots(DirectoryLister& lister);
    // The body of one worker thread.
    void workerLoop(DirectoryLister& lister);
    // Without the lock.
    void listFolder(DirectoryLister& lister, const Work& work, Listing& listing) const;
    // With the lock held.
    void merge(const Work& work, Listing& listing);
    void attributeHardLinks();
    // With the lock held, after every worker ended. Throws WalkError::CannotWrite.
    void writeResults(const QString& walkFolder);

    const WalkSpec spec;

    std::mutex mutex;
    std::condition_variable condition;
    // Counts the workers that have ended; the run waits on it between ticks.
    std::counting_semaphore<> workersEnded{0};

    std::vector<Record> records;
    std::vector<Work> stack;
    int busy = 0;
    bool cancelled = false;
    std::vector<std::unordered_set<std::uint64_t>> links; // per root
    std::vector<LinkedFile> linkedFiles;
    std::vector<std::string> bigFiles; // raw paths
    std::vector<std::string> errors;   // lines, valid UTF-8
    std::vector<std::optional<std::int64_t>> rootBlocks;
    std::vector<std::optional<std::int32_t>> rootRecord;
    std::int64_t totalBlocks = 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    bool tooBig = false;
    // A worker hit an exception (out of memory): the walk can't be trusted.
    bool workerFailed = false;

private:
    std::int64_t blocksOf(const DirectoryLister::Entry& entry) const;
    const char* storeName(std::string_view name);

    std::size_t recordLimit_;
    std::vector<std::unique_ptr<char[]>> nameChunks_;
    std::vector<std::unique_ptr<char[]>> longNames_;
    std::size_t chunkUsed_ = 0;
};

} // namespace qm
