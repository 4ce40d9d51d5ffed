/*
 * Stateless helpers that turn disk, plan and app figures into the numbers and texts that Home
 * shows. Byte sums use saturatingAdd and used space uses saturatingSub, so very large values clamp
 * instead of wrapping. riskRows() and worthALookCards() return HomeRow lists in a fixed order.
 * HomeView matches these lists by index to widgets it creates once, so their length and order must
 * stay stable between calls.
 */
#include "screens/home/HomeFigures.h"

#include "platform/Platform.h"
#include "support/ByteCount.h"
#include "support/CountedText.h"
#include "support/Saturating.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// This local tr() translates under the "HomeView" context, so these strings share that view's
// translations.
QString tr(const char* text) {
    return QCoreApplication::translate("HomeView", text);
}

std::int64_t usedBytes(std::int64_t total, std::int64_t free) {
    // Used space is total minus free, floored at 0. If free is larger than total, used comes out
    // as 0 rather than negative.
    return std::max<std::int64_t>(saturatingSub(total, free), 0);
}

} // namespace

QString freeSpaceText(std::int64_t total, std::int64_t free, const Platform& platform) {
    QString text = formatByteCount(free) + QStringLiteral(" free of ") + formatByteCount(total) +
                   QLatin1Char('.');
    // A total of 0 or less skips the ratio, which avoids dividing by zero; the text then has no
    // warning.
    if (total > 0) {
        const double share =
            static_cast<double>(usedBytes(total, free)) / static_cast<double>(total);
        // The warning needs strictly more than 90 percent used. With a 100 GB total, 8 GB free
        // means 0.92 used and shows the warning; exactly 10 GB free means 0.9 and does not.
        if (share > 0.9)
            text += QStringLiteral(" That's tight: ") + platform.systemName +
                    QStringLiteral(" needs room for updates, swap and its own temporary files.");
    }
    return text;
}

int fullnessBadge(std::int64_t total, std::int64_t free) {
    if (total < 1)
        return 0;
    // Example: 455 GB used of 1000 GB gives 45.5, and std::round moves the half away from zero to
    // 46. The clamp keeps the result between 0 and 100.
    const double percent =
        static_cast<double>(usedBytes(total, free)) / static_cast<double>(total) * 100.0;
    return static_cast<int>(std::clamp(std::round(percent), 0.0, 100.0));
}

std::array<std::int64_t, 6> groupTotals(const CleanupPlan& plan) {
    // The array is value-initialised, so any index that no RiskGroup case fills stays at 0. Each
    // case writes to the slot at its enum value.
    std::array<std::int64_t, 6> totals{};
    for (RiskGroup group : RiskGroup::allCases())
        totals[static_cast<size_t>(group)] = plan.bytesIn(group);
    return totals;
}

std::int64_t judgmentBytes(const std::array<std::int64_t, 6>& totals) {
    // The judgment figure adds your data, personal and unknown, clamping at the int64 limit
    // instead of overflowing.
    return saturatingAdd(saturatingAdd(totals[RiskGroup::YourData], totals[RiskGroup::Personal]),
                         totals[RiskGroup::Unknown]);
}

std::int64_t meterScale(const std::array<std::int64_t, 6>& totals) {
    // The scale starts from the combined judgment figure because the judgment row shows that sum,
    // which can be larger than any single group. The floor of 1 keeps meter fractions from
    // dividing by zero.
    std::int64_t scale = std::max<std::int64_t>(judgmentBytes(totals), 1);
    for (std::int64_t total : totals)
        scale = std::max(scale, total);
    return scale;
}

QList<ScanReport::AppEntry> unusedApps(const QList<ScanReport::AppEntry>& apps) {
    QList<ScanReport::AppEntry> idle;
    // An app with no last-used value is never counted. 180 days or more counts as unused; 179 days
    // does not.
    for (const ScanReport::AppEntry& app : apps)
        if (app.lastUsedDaysAgo && *app.lastUsedDaysAgo > 179)
            idle.append(app);
    return idle;
}

QString unusedAppsText(qsizetype count) {
    // Zero gets the reassuring sentence. Any other count gives, for example, "3 not opened in 6
    // months".
    if (count == 0)
        return tr("Every app was opened in the last 6 months");
    return QString::number(count) + QStringLiteral(" not opened in 6 months");
}

// The third row shows the combined judgment bytes but uses the YourData group for its glyph, its
// colour and its sidebar target.
QList<HomeRow> riskRows(const std::array<std::int64_t, 6>& totals, const Platform& platform) {
    return {
        {tr("Usually safe"), tr("Caches, logs and build files"), totals[RiskGroup::UsuallySafe],
         RiskGroup::UsuallySafe, QString(), SidebarItem::group(RiskGroup::UsuallySafe)},
        {tr("Re-downloadable"), tr("SDKs, simulators, AI models and installers"),
         totals[RiskGroup::Redownload], RiskGroup::Redownload, QString(),
         SidebarItem::group(RiskGroup::Redownload)},
        {tr("Needs your judgment"), tr("Could hold your data, likely personal, or not recognized"),
         judgmentBytes(totals), RiskGroup::YourData, QString(),
         SidebarItem::group(RiskGroup::YourData)},
        {tr("Protected"),
         QStringLiteral("Needed by ") + platform.systemName + QStringLiteral(" and your apps"),
         totals[RiskGroup::Protected], RiskGroup::Protected, QString(),
         SidebarItem::group(RiskGroup::Protected)},
    };
}

QList<HomeRow> worthALookCards(const DiskSummary& summary, const QList<ScanReport::AppEntry>& apps,
                               const CleanupPlan& plan, const Platform& platform) {
    const QList<ScanReport::AppEntry> idle = unusedApps(apps);
    std::int64_t idleBytes = 0;
    for (const ScanReport::AppEntry& app : idle)
        idleBytes = saturatingAdd(idleBytes, std::max<std::int64_t>(app.bytes.value_or(0), 0));
    std::int64_t largeBytes = 0;
    for (const CleanupItem& item : plan.largeFiles)
        largeBytes = saturatingAdd(largeBytes, item.bytes);
    // The cards have no group, so HomeView draws them without a glyph or meter and shows their
    // link word instead.
    return {
        {tr("System Data"),
         QStringLiteral("Space ") + platform.systemName +
             QStringLiteral(" and apps use outside your files"),
         summary.systemDataBytes(), std::nullopt, tr("See what's in it"),
         SidebarItem::systemData()},
        {tr("Apps you don't use"), unusedAppsText(idle.size()), idleBytes, std::nullopt,
         tr("Review apps"), SidebarItem::apps()},
        {tr("Large files"),
         countedText(plan.largeFiles.size(), u"file", u"files") + QStringLiteral(" over ") +
             formatByteCount(ScanReport::kLargeFileBytes) + QStringLiteral(" outside app data"),
         largeBytes, std::nullopt, tr("Review files"), SidebarItem::largeFiles()},
    };
}

QList<CleanupItem> startHereItems(const CleanupPlan& plan) {
    QList<CleanupItem> items = plan.itemsIn(RiskGroup::UsuallySafe);
    // Only the first four usually-safe items are kept, in plan order. Fewer than four are returned
    // as they are.
    if (items.size() > 4)
        items.resize(4);
    return items;
}

} // namespace qm
