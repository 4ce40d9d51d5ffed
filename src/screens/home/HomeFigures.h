#pragma once

#include "app/SidebarItem.h"
#include "cleanup/CleanupItem.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/RiskGroup.h"
#include "scanning/DiskSummary.h"
#include "scanning/ScanReport.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

struct Platform;

// "<free> free of <total>." and, when more than 90 % is used, the warning
// that the system needs room.
QString freeSpaceText(std::int64_t total, std::int64_t free, const Platform& platform);
// How full the disk is, 0 to 100, halves rounded away from zero.
int fullnessBadge(std::int64_t total, std::int64_t free);

// The group totals of a plan, by RiskGroup case, and the judgment total
// (your data, personal and unknown together). Sums saturate.
std::array<std::int64_t, 6> groupTotals(const CleanupPlan& plan);
std::int64_t judgmentBytes(const std::array<std::int64_t, 6>& totals);
// What every risk meter is drawn against: the largest total, never below 1.
std::int64_t meterScale(const std::array<std::int64_t, 6>& totals);

// The apps of `apps` not opened for more than 179 days, in their order.
QList<ScanReport::AppEntry> unusedApps(const QList<ScanReport::AppEntry>& apps);
QString unusedAppsText(qsizetype count);

// One risk row or card of the home screen.
struct HomeRow {
    QString title;
    QString subtitle;
    std::int64_t bytes = 0;
    std::optional<RiskGroup> group; // risk rows: glyph and meter colour
    QString link;                   // cards: the link word
    SidebarItem selects = SidebarItem::home();
};

// The four risk rows, in their fixed order.
QList<HomeRow> riskRows(const std::array<std::int64_t, 6>& totals, const Platform& platform);
// The three "Worth a look" cards; `apps` are the apps still installed
// (the model's visible apps).
QList<HomeRow> worthALookCards(const DiskSummary& summary, const QList<ScanReport::AppEntry>& apps,
                               const CleanupPlan& plan, const Platform& platform);

// The usually-safe items the start-here column lists: at most four, in
// plan order.
QList<CleanupItem> startHereItems(const CleanupPlan& plan);

} // namespace qm
