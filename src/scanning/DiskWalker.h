#pragma once

#include "platform/DirectoryLister.h"
#include "scanning/WalkSpec.h"
#include "support/CancelFlag.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qm {

// Measures the roots of a walk spec with a pool of worker threads and writes
// the walk result files into a folder for the scanner script.
//
// Never enters another device, a mount point or an automount point; follows
// a symbolic link only where the walk spec names it as a root (its target is
// measured, and written under the root's own path); counts a file with
// several hard links once per root. Each folder is opened from its parent's
// descriptor, so no path length limits the walk and a folder swapped for a
// link is never followed out of its root.
class DiskWalker {
public:
    // Receives the bytes measured so far (allocated or apparent, as the walk
    // spec asks), on the thread that called run().
    using Progress = std::function<void(std::int64_t measuredBytes)>;

    static constexpr std::size_t kRecordLimit = 30'000'000;
    // Time between progress reports, cancel checks and stall checks.
    static constexpr double kTickSeconds = 0.2;
    // Listed folders below the roots kept open at once, for the folders
    // beneath them to be opened from.
    static constexpr int kDescriptorBudget = 256;

    // `stallLimit`: seconds without a newly listed folder before the walk
    // gives up (the scan passes 600). `makeLister` makes one lister per
    // worker thread; by default the system's own.
    explicit DiskWalker(WalkSpec spec, double stallLimit = 600.0,
                        DirectoryLister::Factory makeLister = {});

    const WalkSpec& spec() const { return spec_; }
    double stallLimit() const { return stallLimit_; }

    // The most folders one walk records before it fails as too big.
    void setRecordLimit(std::size_t limit) { recordLimit_ = limit; }
    // Past this many open folders, a folder is opened again from the nearest
    // one held (0: every folder from its root).
    void setDescriptorBudget(int budget) { descriptorBudget_ = budget; }

    // Walks every root with max(threads, 1) workers and writes the result
    // files into `walkFolder` (created 0700 with missing parents when
    // needed). Blocks the calling thread until the walk ends. `progress` gets
    // the tally about every 0.2 s and once more before the files are written.
    //
    // Throws WalkError: BadSpec before anything is walked when the walk spec has
    // problems, Cancelled within about one tick of `cancel` being set,
    // Stalled, TooBig (no file written in these four), or CannotWrite. On Cancelled and Stalled a
    // worker may still be inside a listing; it ends on its own and touches nothing of the caller's.
    void run(const QString& walkFolder, int threads, const Progress& progress = {},
             const CancelFlag* cancel = nullptr);

private:
    WalkSpec spec_;
    double stallLimit_;
    DirectoryLister::Factory makeLister_;
    std::size_t recordLimit_ = kRecordLimit;
    int descriptorBudget_ = kDescriptorBudget;
};

} // namespace qm
