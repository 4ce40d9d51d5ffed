/*
 * Path lookups for the planner, keyed by a text view plus its FNV-1a hash. KnownPathIndex fills
 * one hash table with facts about known paths, their folders and the folders they name as inside,
 * so excluded() answers with a few lookups per path. PartSizes sums the sizes per path while
 * adding. After finish() sorts them, a folder's total is one binary-searched run.
 */
#include "cleanup/PlannerPathIndex.h"

#include "support/Saturating.h"

#include <algorithm>

namespace qm {

std::uint64_t pathHash(QStringView path) {
    std::uint64_t hash = kPathHashStart;
    for (QChar c : path)
        hash = pathHashStep(hash, c);
    return hash;
}

PathKey keyOf(QStringView text) {
    return {text, pathHash(text)};
}

QStringView Components::next() {
    // Leading and repeated slashes are skipped, so "//a///b" yields "a" and then "b".
    while (at_ < path_.size() && path_[at_] == u'/')
        ++at_;
    if (at_ >= path_.size())
        return {};
    const qsizetype start = at_;
    while (at_ < path_.size() && path_[at_] != u'/')
        ++at_;
    return path_.sliced(start, at_ - start);
}

QStringView componentAt(QStringView path, qsizetype index) {
    Components components(path);
    QStringView part = components.next();
    for (qsizetype i = 0; i < index; ++i)
        part = components.next();
    return part;
}

void KnownPathIndex::add(const ScanReport::KnownItem& entry, bool overlaps) {
    if (entry.inside) {
        PathFacts& inside = facts_[keyOf(*entry.inside)];
        inside.hasParts = true;
        inside.partsBytes = saturatingAdd(inside.partsBytes, entry.bytes.value_or(0));
    }
    if (!overlaps)
        return;
    const QStringView path = entry.path;
    // Recording the running hash at each slash gives every folder's key without hashing again. For
    // "/a/b", the slashes at 0 and 2 give the keys of "" and "/a".
    std::vector<std::pair<qsizetype, std::uint64_t>> folders; // slash position, hash before it
    std::uint64_t hash = kPathHashStart;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'/')
            folders.emplace_back(i, hash);
        hash = pathHashStep(hash, path[i]);
    }
    PathFacts& facts = facts_[{path, hash}];
    // Only the overlap facts are skipped for a repeat; its parts bytes above were already added.
    if (facts.known)
        return; // listed twice
    facts.known = true;
    if (static_cast<size_t>(path.size()) >= knownLengths_.size())
        knownLengths_.resize(static_cast<size_t>(path.size()) + 1);
    knownLengths_[static_cast<size_t>(path.size())] = true;
    // Its folders, nearest first: once one holds a known path, so do the rest.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        PathFacts& above = facts_[{path.left(folder->first), folder->second}];
        // Stopping here is sound because every folder above an already marked folder was marked
        // along with it.
        if (above.holdsKnown)
            break;
        above.holdsKnown = true;
    }
}

bool KnownPathIndex::excluded(QStringView path) const {
    // One pass gives the hashes of the path and of every folder above it.
    std::uint64_t hash = kPathHashStart;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A folder i units long can only be a known path if some known path has that length, so
        // most slashes cost no lookup.
        if (path[i] == u'/' && static_cast<size_t>(i) < knownLengths_.size() &&
            knownLengths_[static_cast<size_t>(i)]) {
            const auto folder = facts_.constFind({path.left(i), hash});
            if (folder != facts_.cend() && folder->known)
                return true;
        }
        hash = pathHashStep(hash, path[i]);
    }
    const PathKey key = {path, hash};
    // An ignored path excludes only itself; the folders above it are checked against known paths
    // alone.
    if (ignored_.contains(key))
        return true;
    const auto facts = facts_.constFind(key);
    return facts != facts_.cend() && (facts->known || facts->holdsKnown);
}

void PartSizes::add(QStringView path, qint64 bytes) {
    qint64& size = sizes_[keyOf(path)];
    size = saturatingAdd(size, bytes);
}

void PartSizes::finish() {
    byPath_.reserve(static_cast<size_t>(sizes_.size()));
    for (auto size = sizes_.cbegin(); size != sizes_.cend(); ++size)
        byPath_.emplace_back(size.key().path, size.value());
    std::sort(byPath_.begin(), byPath_.end());
}

qint64 PartSizes::insideFolder(const QString& folder) const {
    const auto byKey = [](const std::pair<QStringView, qint64>& part, QStringView key) {
        return part.first < key;
    };
    // The parts inside are one run of the sorted list: every path that begins
    // with folder + "/" sorts before folder + "0". Summed on their own, so a
    // huge part elsewhere cannot change the result.
    const QString children = folder + u'/';
    // '0' is the unit right after '/'. For "/a" the run goes from "/a/" up to "/a0": "/a/b" falls
    // inside, "/a-b" sorts before it and "/ab" after it.
    const QString pastChildren = folder + u'0';
    const auto first = std::lower_bound(byPath_.begin(), byPath_.end(), children, byKey);
    const auto last = std::lower_bound(first, byPath_.end(), pastChildren, byKey);
    qint64 sum = 0;
    for (auto part = first; part != last; ++part)
        sum = saturatingAdd(sum, part->second);
    return sum;
}

} // namespace qm
