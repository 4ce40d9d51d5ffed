#pragma once

#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupRecord.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qm {

// What the cleanups recorded since a scan began took away for good: a plan
// built again from that scan (after a restart, an exclusion, a setting)
// leaves it out, so nothing already cleaned comes back with its old size.
// Only entries that were done or already gone count; a partly cleaned item
// still holds something.
class CleanedSince {
public:
    // `scanDate`: when the scan began; without one nothing counts, as it
    // can't be told what came after.
    CleanedSince(const QList<CleanupRecord>& history, const std::optional<QDateTime>& scanDate);

    // The ids of the cleaned entries ("trash" for an emptied Trash).
    const QSet<QString>& ids() const { return ids_; }
    // The paths they named: the path after an item id's prefix ("known:",
    // "large:", "artifact:", "library:", "uninstall:").
    const QSet<QString>& paths() const { return paths_; }

    // Paths cleaned in another way (a plan action's) count too.
    void addPaths(const QSet<QString>& paths);

    // The item's id was cleaned, or every one of its paths was.
    bool covers(const CleanupItem& item) const;
    // `path` was cleaned, or a folder it lies in was.
    bool took(const QString& path) const;
    // Removes the covered items from both lists, except the one with `keepId`.
    void removeFrom(CleanupPlan& plan, const QString& keepId = {}) const;

private:
    QSet<QString> ids_;
    QSet<QString> paths_;
};

} // namespace qm
