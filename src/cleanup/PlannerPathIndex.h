#pragma once

#include "scanning/ScanReport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

// The planner's lookups over paths. Keys are views into texts that outlive
// the tables (the report, the ignored set).

// A text with its hash. FNV-1a over the UTF-16 units: Qt's own string hash
// costs more than the lookups themselves on the planner's many short keys,
// and running from the start, one pass gives the hash of every folder above
// a path as well.
struct PathKey {
    QStringView path;
    std::uint64_t hash;
    bool operator==(const PathKey& other) const { return path == other.path; }
};

inline constexpr std::uint64_t kPathHashStart = 14695981039346656037ull;
inline std::uint64_t pathHashStep(std::uint64_t hash, QChar c) {
    return (hash ^ c.unicode()) * 1099511628211ull;
}
std::uint64_t pathHash(QStringView path);
PathKey keyOf(QStringView text);
// The table mixes in its seed; the path's own hash is already spread.
inline size_t qHash(const PathKey& key, size_t seed = 0) noexcept {
    return static_cast<size_t>(key.hash) ^ seed;
}

// The non-empty components of a path, one at a time.
class Components {
public:
    explicit Components(QStringView path) : path_(path) {}
    // The next component, or a null view after the last.
    QStringView next();

private:
    QStringView path_;
    qsizetype at_ = 0;
};

// The component at `index` (from 0), or a null view when there are fewer.
QStringView componentAt(QStringView path, qsizetype index);

// What the known entries say about a path; ignored entries count too.
struct PathFacts {
    bool known = false;      // a known entry's path
    bool holdsKnown = false; // a folder that holds a known entry's path
    bool hasParts = false;   // named as `inside` by a known entry
    qint64 partsBytes = 0;   // the bytes of the entries inside it (saturating)
};

// The known paths and the ignored paths, for the overlap test: a path
// overlaps when it equals a known path, lies inside one or holds one.
class KnownPathIndex {
public:
    // `overlaps(path)` tells whether a known path takes part in the overlap
    // test; facts about parts inside are kept for every entry.
    template <class Overlaps>
    KnownPathIndex(const std::vector<ScanReport::KnownItem>& known, const QSet<QString>& ignored,
                   const Overlaps& overlaps) {
        ignored_.reserve(ignored.size());
        for (const QString& path : ignored)
            ignored_.insert(keyOf(path));
        facts_.reserve(static_cast<qsizetype>(known.size() * 2));
        for (const auto& entry : known)
            add(entry, overlaps(entry.path));
    }

    // The facts about exactly this path (all false when none).
    PathFacts facts(QStringView path) const { return facts_.value(keyOf(path)); }
    bool isIgnored(QStringView path) const { return ignored_.contains(keyOf(path)); }
    // Ignored, or equal to a known path, inside one, or holding one.
    bool excluded(QStringView path) const;

private:
    void add(const ScanReport::KnownItem& entry, bool overlaps);

    QSet<PathKey> ignored_;
    // One table for every path fact: the overlap test costs a few lookups per
    // path, whatever the number of known paths.
    QHash<PathKey, PathFacts> facts_;
    std::vector<bool> knownLengths_; // which lengths known paths have, to skip most lookups
};

// Sizes of the App caches parts, by path (sizes of a path listed twice are
// added), for the inner caches of a Library folder.
class PartSizes {
public:
    void add(QStringView path, qint64 bytes);
    // Call once after the last add().
    void finish();
    // The sum of the sizes of the parts inside `folder` (below folder + "/")
    // and of those only, saturating at the 64-bit limits.
    qint64 insideFolder(const QString& folder) const;

private:
    QHash<PathKey, qint64> sizes_;
    std::vector<std::pair<QStringView, qint64>> byPath_; // sorted by path
};

} // namespace qm
