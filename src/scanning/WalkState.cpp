#include "scanning/WalkState.h"

#include "scanning/ValidUtf8.h"
#include "support/ErrnoText.h"
#include "support/NamePattern.h"

#include <algorithm>
#include <cerrno>

namespace qm {

namespace {

constexpr std::size_t kReservedRecords = 65536;
// A worker takes up to kMaxBatch folders at once, one for every kBatchShare
// waiting.
constexpr std::size_t kMaxBatch = 8;
constexpr std::size_t kBatchShare = 16;

std::string errorLine(std::string_view path, int error) {
    std::string line = "du: ";
    // Error lines must be UTF-8 even when a name is not.
    line += validUtf8(path);
    line += ": ";
    line += errnoText(error);
    return line;
}

// Sets `prefix` to the path of the entries in the folder at `path`, keeping
// its capacity.
void setPathPrefix(std::string& prefix, std::string_view path) {
    prefix.assign(path);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
}

} // namespace

namespace {

// `name` with its ASCII letters in lower case, in `buffer`.
std::string_view asciiLower(std::string_view name, std::string& buffer) {
    buffer.assign(name);
    for (char& c : buffer)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return buffer;
}

} // namespace

WalkState::NameLookup::NameLookup(const WalkSpec::Listing& listing)
    : below(listing.listBelow.begin(), listing.listBelow.end()),
      sizeMultiple(listing.sizeMultiple.value_or(0)) {
    std::string buffer;
    for (const std::string& name : listing.folderNames)
        folders.emplace(asciiLower(name, buffer));
    for (const std::string& given : listing.fileNames) {
        const std::string pattern(asciiLower(given, buffer));
        const std::size_t stars =
            static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*'));
        if (stars == 0) {
            exact.insert(pattern);
        } else if (stars == 1 && pattern.front() == '*') {
            suffixes.insert(pattern.substr(1));
            if (std::find(suffixLengths.begin(), suffixLengths.end(), pattern.size() - 1) ==
                suffixLengths.end())
                suffixLengths.push_back(pattern.size() - 1);
        } else {
            globs.push_back(pattern);
        }
    }
}

bool WalkState::NameLookup::wantsFile(std::string_view given, std::int64_t size) const {
    if (sizeMultiple > 0 && size >= sizeMultiple && size % sizeMultiple == 0)
        return true;
    thread_local std::string buffer;
    const std::string_view name = asciiLower(given, buffer);
    if (exact.find(name) != exact.end())
        return true;
    for (const std::size_t length : suffixLengths) {
        if (length <= name.size() &&
            suffixes.find(name.substr(name.size() - length)) != suffixes.end())
            return true;
    }
    return std::any_of(globs.begin(), globs.end(), [name](const std::string& pattern) {
        return namePatternMatches(std::string_view(pattern), name);
    });
}

bool WalkState::NameLookup::wantsFolder(std::string_view given) const {
    if (folders.empty())
        return false;
    thread_local std::string buffer;
    return folders.find(asciiLower(given, buffer)) != folders.end();
}

// A listed folder kept open, for the folders beneath it to be opened from.
struct WalkState::Anchor {
    std::unique_ptr<DirectoryLister::Folder> folder;
    std::atomic<int>* held = nullptr; // counts it while it lives; none for a root
    ~Anchor() {
        if (held)
            held->fetch_sub(1, std::memory_order_relaxed);
    }
};

namespace {

enum class Listed : std::uint8_t {
    No,
    Inside, // below a folder of the listing
    Below,  // one of the folders of the listing itself
};

// Names the result files' lines can't carry; the script leaves them out with
// all below them.
bool isAwkwardName(std::string_view name) {
    return hasLineBreakOrTab(name);
}

} // namespace

// One folder waiting to be listed.
struct WalkState::Work {
    std::int32_t record;
    std::int32_t root;
    std::int32_t depth;
    std::uint64_t device; // the device the folder must stay on
    // The nearest held folder above; none for a root, opened by its path.
    std::shared_ptr<const Anchor> anchor;
    // Where the part of `path` below the anchor begins.
    std::size_t relative;
    std::string path;
    // Where the folder lies for the walk spec's listing.
    Listed listed = Listed::No;
};

// What one worker's listing of one folder found; reused folder after folder
// so its lists keep their capacity.
struct WalkState::Listing {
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
    std::uint64_t device = 0; // the device the listed folder is on
    std::string prefix;       // the listed folder's path and a "/"
    std::vector<Child> children;
    std::string names;
    std::vector<Linked> linked;
    std::vector<std::string> bigFiles;
    std::vector<std::string> errors;
    std::vector<std::string> listed; // lines of "listed.tsv"
    bool unreadable = false;
    // The listed folder, kept open when folders beneath it are to be listed.
    std::unique_ptr<DirectoryLister::Folder> folder;
    // The descending children's work, made outside the lock (record unset).
    std::vector<Work> work;

    void reset() {
        blocks = 0;
        files = 0;
        device = 0;
        children.clear();
        names.clear();
        linked.clear();
        bigFiles.clear();
        errors.clear();
        listed.clear();
        unreadable = false;
        folder.reset();
        work.clear();
    }
    std::string_view childName(const Child& child) const {
        return std::string_view(names).substr(child.nameOffset, child.nameLength);
    }
};

WalkState::WalkState(WalkSpec spec, std::size_t recordLimit, int descriptorBudget)
    : spec_(std::move(spec)), lookup_(spec_.listing), recordLimit_(recordLimit),
      descriptorBudget_(descriptorBudget), results_(spec_), links_(spec_.roots.size()) {
    results_.records.reserve(kReservedRecords);
}

WalkState::~WalkState() = default;

std::int64_t WalkState::blocksOf(const DirectoryLister::Entry& entry) const {
    const std::int64_t bytes = spec_.apparent ? entry.dataLength : entry.allocatedBytes;
    if (bytes <= 0)
        return 0;
    return bytes / 512 + (bytes % 512 != 0 ? 1 : 0);
}

void WalkState::seedRoots(DirectoryLister& lister) {
    for (std::size_t i = 0; i < spec_.roots.size(); ++i) {
        const std::string& path = spec_.roots[i].path;
        const DirectoryLister::Entry entry = lister.examine(path);
        if (entry.error != 0) {
            results_.errors.push_back(errorLine(path, entry.error));
            continue;
        }
        // An automount point (a dataless folder on a Mac) is skipped silently:
        // opening it would mount another disk or a network share.
        if (entry.dataless)
            continue;
        const std::int64_t blocks = blocksOf(entry);
        const auto root = static_cast<std::int32_t>(i);
        if (entry.type == DirectoryLister::Type::Folder) {
            const auto index = static_cast<std::int32_t>(results_.records.size());
            results_.records.push_back({-1, root, 0, 0, blocks, results_.names.store(path),
                                        static_cast<std::uint32_t>(path.size()), false});
            results_.rootRecord[i] = index;
            const Listed listed =
                lookup_.below.find(path) != lookup_.below.end() ? Listed::Below : Listed::No;
            stack_.push_back({index, root, 0, entry.device, nullptr, 0, path, listed});
        } else {
            results_.rootBlocks[i] = blocks;
            totalBlocks_ += blocks;
            results_.files += 1;
            if (entry.type == DirectoryLister::Type::RegularFile && spec_.bigFileBytes &&
                entry.dataLength > *spec_.bigFileBytes)
                results_.bigFiles.push_back(path);
        }
    }
    std::reverse(stack_.begin(), stack_.end());
}

void WalkState::listFolder(DirectoryLister& lister, Work& work, Listing& listing) const {
    DirectoryLister::Opened opened =
        work.anchor ? lister.openBeneath(*work.anchor->folder,
                                         std::string_view(work.path).substr(work.relative))
                    : lister.openRoot(work.path);
    if (!opened.folder) {
        listing.unreadable = true;
        if (!opened.dataless)
            listing.errors.push_back(errorLine(work.path, opened.error));
        return;
    }
    // A root stays on the device it is on when opened (a link there is
    // followed); a folder below on the device it was listed on.
    listing.device = work.anchor ? work.device : opened.folder->device;

    setPathPrefix(listing.prefix, work.path);
    const std::string& prefix = listing.prefix;
    // Lines for "listed.tsv": "F<TAB>bytes<TAB>path" for a file, "D<TAB>0<TAB>path"
    // for a folder by its name, "X<TAB>0<TAB>path" for a folder the walk doesn't
    // enter, "L<TAB>0<TAB>path" for a folder of the listing that was listed.
    const bool listingWanted = work.listed != Listed::No;
    const auto listLine = [&](char kind, std::int64_t bytes, std::string_view name) {
        std::string line(1, kind);
        line += '\t';
        line += std::to_string(bytes);
        line += '\t';
        line += prefix;
        line += name;
        listing.listed.push_back(std::move(line));
    };
    std::int32_t ordinal = 0;
    const auto sink = [&](const DirectoryLister::Entry& entry) {
        ++ordinal;
        if (entry.name.empty())
            return;
        if (entry.error != 0) {
            listing.errors.push_back(errorLine(prefix + std::string(entry.name), entry.error));
            return;
        }
        const std::int64_t blocks = blocksOf(entry);
        if (entry.type != DirectoryLister::Type::Folder) {
            listing.files += 1;
            if (entry.linkCount < 2)
                listing.blocks += blocks;
            else
                listing.linked.push_back({entry.id, blocks, ordinal});
            if (entry.type == DirectoryLister::Type::RegularFile && spec_.bigFileBytes &&
                entry.dataLength > *spec_.bigFileBytes)
                listing.bigFiles.push_back(prefix + std::string(entry.name));
            if (listingWanted && entry.type == DirectoryLister::Type::RegularFile &&
                !isAwkwardName(entry.name) && lookup_.wantsFile(entry.name, entry.dataLength))
                listLine('F', entry.dataLength, entry.name);
            return;
        }
        const bool descend = !entry.mountPoint && !entry.dataless && entry.device == listing.device;
        if (listingWanted && !isAwkwardName(entry.name)) {
            if (lookup_.wantsFolder(entry.name))
                listLine('D', 0, entry.name);
            if (!descend)
                listLine('X', 0, entry.name);
        }
        listing.children.push_back({static_cast<std::uint32_t>(listing.names.size()),
                                    static_cast<std::uint32_t>(entry.name.size()), ordinal, blocks,
                                    descend});
        listing.names += entry.name;
    };

    const DirectoryLister::Outcome outcome = lister.list(*opened.folder, sink);
    switch (outcome.stage) {
    case DirectoryLister::Outcome::Stage::Complete:
        break;
    case DirectoryLister::Outcome::Stage::OpenFailed:
        listing.unreadable = true;
        if (!outcome.dataless)
            listing.errors.push_back(errorLine(work.path, outcome.error));
        break;
    case DirectoryLister::Outcome::Stage::ReadFailed:
        if (listing.children.empty() && listing.files == 0)
            listing.unreadable = true;
        if (!outcome.dataless)
            listing.errors.push_back(errorLine(work.path, outcome.error));
        break;
    case DirectoryLister::Outcome::Stage::Malformed:
        listing.errors.push_back(errorLine(work.path, EIO));
        break;
    }
    if (work.listed == Listed::Below && !listing.unreadable)
        listing.listed.push_back("L\t0\t" + work.path);
    listing.folder = std::move(opened.folder);
}

// Outside the lock: the work of the folders to list beneath this one, opened
// from this folder while the budget allows holding it, else from the anchor
// this folder was opened from.
void WalkState::prepareChildren(const Work& work, Listing& listing) {
    const bool anyDescends = std::any_of(listing.children.begin(), listing.children.end(),
                                         [](const Listing::Child& child) { return child.descend; });
    if (!anyDescends || !listing.folder) {
        listing.folder.reset();
        return;
    }
    std::shared_ptr<const Anchor> anchor = work.anchor;
    const std::string& prefix = listing.prefix;
    std::size_t relative = work.relative;
    const bool isRoot = !work.anchor;
    if (isRoot || held_.fetch_add(1, std::memory_order_relaxed) < descriptorBudget_) {
        auto kept = std::make_shared<Anchor>();
        kept->folder = std::move(listing.folder);
        kept->held = isRoot ? nullptr : &held_;
        anchor = std::move(kept);
        relative = prefix.size();
    } else {
        held_.fetch_sub(1, std::memory_order_relaxed);
        listing.folder.reset();
    }
    for (const Listing::Child& child : listing.children) {
        if (!child.descend)
            continue;
        const std::string_view name = listing.childName(child);
        std::string path;
        path.reserve(prefix.size() + name.size());
        path += prefix;
        path += name;
        Listed listed = Listed::No;
        if (!lookup_.below.empty() && lookup_.below.find(path) != lookup_.below.end())
            listed = Listed::Below;
        else if (work.listed != Listed::No && !isAwkwardName(name))
            listed = Listed::Inside;
        listing.work.push_back({-1, work.root, work.depth + 1, listing.device, anchor, relative,
                                std::move(path), listed});
    }
}

// With the lock held. Returns how many folders it queued.
std::size_t WalkState::merge(const Work& work, Listing& listing) {
    auto& rootLinks = links_[static_cast<std::size_t>(work.root)];
    for (const Listing::Linked& link : listing.linked) {
        results_.linkedFiles.push_back(
            {work.root, work.record, link.ordinal, link.blocks, link.id});
        if (rootLinks.insert(link.id).second)
            totalBlocks_ += link.blocks;
    }
    WalkResults::Record& record = results_.records[static_cast<std::size_t>(work.record)];
    if (listing.unreadable) {
        record.unreadable = true;
        record.blocks = 0;
    } else {
        record.blocks += listing.blocks;
    }
    totalBlocks_ += listing.blocks;
    results_.files += listing.files;
    results_.folders += 1;
    for (std::string& path : listing.bigFiles)
        results_.bigFiles.push_back(std::move(path));
    for (std::string& line : listing.errors)
        results_.errors.push_back(std::move(line));
    for (std::string& line : listing.listed)
        results_.listed.push_back(std::move(line));

    if (stopped_.isCancelled() || listing.children.empty())
        return 0;
    if (results_.records.size() + listing.children.size() > recordLimit_) {
        tooBig_ = true;
        stopped_.cancel();
        return 0;
    }
    auto next = listing.work.begin();
    for (const Listing::Child& child : listing.children) {
        const auto index = static_cast<std::int32_t>(results_.records.size());
        results_.records.push_back({work.record, work.root, work.depth + 1, child.ordinal,
                                    child.blocks, results_.names.store(listing.childName(child)),
                                    child.nameLength, false});
        totalBlocks_ += child.blocks;
        if (child.descend && next != listing.work.end()) {
            next->record = index;
            stack_.push_back(std::move(*next));
            ++next;
        }
    }
    return listing.work.size();
}

void WalkState::workerLoop(DirectoryLister& lister) {
    // Several folders per turn when plenty wait, the lock taken once for all
    // of them: a worker preempted while holding it stalls every other, so
    // taking it less often matters more than holding it briefly.
    std::vector<Work> batch;
    std::vector<Listing> listings(kMaxBatch);
    std::vector<Work> done;
    std::unique_lock lock(mutex_);
    try {
        for (;;) {
            while (stack_.empty() && busy_ > 0 && !stopped_.isCancelled()) {
                ++waiting_;
                condition_.wait(lock);
                --waiting_;
            }
            if (stack_.empty() || stopped_.isCancelled())
                break;
            const std::size_t take =
                std::clamp<std::size_t>(stack_.size() / kBatchShare, 1, kMaxBatch);
            for (std::size_t i = 0; i < take; ++i) {
                batch.push_back(std::move(stack_.back()));
                stack_.pop_back();
            }
            busy_ += 1;
            lock.unlock();

            for (std::size_t i = 0; i < batch.size(); ++i) {
                Work& work = batch[i];
                listings[i].reset();
                listFolder(lister, work, listings[i]);
                prepareChildren(work, listings[i]);
                done.push_back(
                    {work.record, work.root, work.depth, work.device, nullptr, 0, {}, Listed::No});
            }
            batch.clear(); // lets go of the anchors and the paths outside the lock

            lock.lock();
            std::size_t queued = 0;
            for (std::size_t i = 0; i < done.size(); ++i)
                queued += merge(done[i], listings[i]);
            done.clear();
            busy_ -= 1;
            if (busy_ == 0 && stack_.empty()) {
                condition_.notify_all(); // everyone leaves
            } else if (queued > 0 && waiting_ > 0) {
                if (queued >= static_cast<std::size_t>(waiting_))
                    condition_.notify_all();
                else
                    for (std::size_t i = 0; i < queued; ++i)
                        condition_.notify_one();
            }
        }
    } catch (...) {
        // Out of memory: stop everyone; the run reports the walk as failed.
        if (!lock.owns_lock())
            lock.lock();
        workerFailed_ = true;
        stopped_.cancel();
    }
    condition_.notify_all();
}

void WalkState::stop() {
    stopped_.cancel();
    // A worker between its check and its wait holds the lock: once it is
    // taken here, every worker either saw the flag or is waiting.
    { const std::lock_guard lock(mutex_); }
    condition_.notify_all();
}

WalkState::Tally WalkState::tally() const {
    const std::lock_guard lock(mutex_);
    return {totalBlocks_, results_.files, results_.folders};
}

bool WalkState::waitForWorkerEnd(std::chrono::nanoseconds limit) {
    return workersEnded_.try_acquire_for(limit);
}

bool WalkState::tooBig() const {
    const std::lock_guard lock(mutex_);
    return tooBig_;
}

bool WalkState::workerFailed() const {
    const std::lock_guard lock(mutex_);
    return workerFailed_;
}

WalkResults WalkState::takeResults() {
    const std::lock_guard lock(mutex_);
    stack_.clear();
    return std::move(results_);
}

} // namespace qm
