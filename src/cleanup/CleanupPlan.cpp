/*
 * Looks up, filters, sums, removes and re-sorts the items of a plan's two lists. Lookup by id
 * searches `items` before `largeFiles`, while the per-group queries and resizing touch only
 * `items`.
 */
#include "cleanup/CleanupPlan.h"

#include "support/Saturating.h"

#include <algorithm>

namespace qm {

std::optional<CleanupItem> CleanupPlan::item(QStringView id) const {
    for (const QList<CleanupItem>* list : {&items, &largeFiles}) {
        for (const CleanupItem& candidate : *list) {
            if (candidate.id == id)
                return candidate;
        }
    }
    return std::nullopt;
}

QList<CleanupItem> CleanupPlan::itemsIn(RiskGroup group) const {
    QList<CleanupItem> result;
    for (const CleanupItem& candidate : items) {
        if (candidate.group == group)
            result.append(candidate);
    }
    return result;
}

qint64 CleanupPlan::bytesIn(RiskGroup group) const {
    qint64 total = 0;
    for (const CleanupItem& candidate : items) {
        if (candidate.group == group)
            total = saturatingAdd(total, candidate.bytes);
    }
    return total;
}

void CleanupPlan::removeItems(const QSet<QString>& ids) {
    // An empty set skips both passes.
    if (ids.isEmpty())
        return;
    auto listed = [&ids](const CleanupItem& candidate) { return ids.contains(candidate.id); };
    items.removeIf(listed);
    largeFiles.removeIf(listed);
}

void CleanupPlan::resize(QStringView id, qint64 bytes) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const CleanupItem& candidate) {
        return candidate.id == id;
    });
    // An unknown id, or one only in `largeFiles`, leaves the plan unchanged.
    if (found == items.end())
        return;
    // Taken out before erasing, since erasing invalidates `found`.
    CleanupItem moved = std::move(*found);
    items.erase(found);
    moved.bytes = bytes;
    // The first strictly smaller item marks the place, so equal sizes come first: in 50,30,30 a
    // new 30 lands after both 30s.
    const auto place = std::find_if(items.begin(), items.end(), [&](const CleanupItem& candidate) {
        return candidate.bytes < bytes;
    });
    items.insert(place, std::move(moved));
}

} // namespace qm
