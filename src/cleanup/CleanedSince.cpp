/*
 * Gathers, from the cleanups recorded at or after a scan began, the ids and the single paths of
 * entries that ended done or already gone, so a plan rebuilt from that scan can drop what they
 * cover. The constructor fills both sets, addPaths only adds to them, and covers, took and
 * removeFrom only read them.
 */
#include "cleanup/CleanedSince.h"

#include <algorithm>

namespace qm {

namespace {

// The item id prefixes that are followed by the item's one path.
const QString kPathPrefixes[] = {QStringLiteral("known:"), QStringLiteral("large:"),
                                 QStringLiteral("artifact:"), QStringLiteral("library:"),
                                 QStringLiteral("uninstall:")};

} // namespace

CleanedSince::CleanedSince(const QList<CleanupRecord>& history,
                           const std::optional<QDateTime>& scanDate) {
    if (!scanDate)
        return;
    using Kind = CleanupRecord::Outcome::Kind;
    for (const CleanupRecord& record : history) {
        // Both dates have whole seconds: a cleanup in the scan's first second
        // may have gone before the walk reached it.
        if (record.date < *scanDate)
            continue;
        for (const CleanupRecord::Entry& entry : record.entries) {
            if (entry.outcome.kind != Kind::Done && entry.outcome.kind != Kind::AlreadyGone)
                continue;
            ids_.insert(entry.itemID);
            // For example "large:/home/u/a.iso" adds "/home/u/a.iso"; an id that is just a prefix
            // adds no path.
            for (const QString& prefix : kPathPrefixes)
                if (entry.itemID.startsWith(prefix) && entry.itemID.size() > prefix.size())
                    paths_.insert(entry.itemID.mid(prefix.size()));
        }
    }
}

void CleanedSince::addPaths(const QSet<QString>& paths) {
    paths_.unite(paths);
}

// An item without paths is covered only by its id, since all_of over an empty list would be true.
bool CleanedSince::covers(const CleanupItem& item) const {
    if (ids_.contains(item.id))
        return true;
    return !item.paths.isEmpty() &&
           std::all_of(item.paths.begin(), item.paths.end(),
                       [&](const QString& path) { return paths_.contains(path); });
}

bool CleanedSince::took(const QString& path) const {
    // Walks up through the parents: "/h/a/b" checks "/h/a/b", then "/h/a", then "/h", and stops at
    // the leading slash, so "/" itself is never checked.
    for (QStringView at = path; !at.isEmpty();) {
        if (paths_.contains(at.toString()))
            return true;
        const qsizetype slash = at.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        at = at.left(slash);
    }
    return false;
}

void CleanedSince::removeFrom(CleanupPlan& plan, const QString& keepId) const {
    const auto cleaned = [&](const CleanupItem& item) { return item.id != keepId && covers(item); };
    plan.items.removeIf(cleaned);
    plan.largeFiles.removeIf(cleaned);
}

} // namespace qm
