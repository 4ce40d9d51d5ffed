#pragma once

#include "cleanup/CleanupItem.h"
#include "cleanup/RiskGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qm {

// What the cleanup lists show. Empty while there is no report.
struct CleanupPlan {
    // The items of the six risk-group lists, largest first.
    QList<CleanupItem> items;
    // The items of the large-files list, largest first.
    QList<CleanupItem> largeFiles;

    // The first item of `items` with this id, else the first of `largeFiles`.
    std::optional<CleanupItem> item(QStringView id) const;
    // The items of `items` (never of `largeFiles`) in this group, in list order.
    QList<CleanupItem> itemsIn(RiskGroup group) const;
    // The sum of `bytes` over itemsIn(group).
    qint64 bytesIn(RiskGroup group) const;
    // Removes every item of both lists whose id is in `ids`; the rest keep their order.
    void removeItems(const QSet<QString>& ids);
    // Gives the item of `items` with this id a new size and moves it to its
    // place among the largest first (after the items of equal size).
    void resize(QStringView id, qint64 bytes);

    bool operator==(const CleanupPlan&) const = default;
};

} // namespace qm
