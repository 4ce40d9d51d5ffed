#include "cleanup/CleanupPlan.h"

#include <limits>

namespace qm {

namespace {

// Sizes come from the scanner's report: a sum must not overflow.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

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
    if (ids.isEmpty())
        return;
    auto listed = [&ids](const CleanupItem& candidate) { return ids.contains(candidate.id); };
    items.removeIf(listed);
    largeFiles.removeIf(listed);
}

} // namespace qm
