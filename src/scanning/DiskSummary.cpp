/*
 * Builds the disk bars' figures from one scan report. Total and free come from the report's disk,
 * with the container's figures preferred, and used is their difference. Top folders under `home`
 * go to "App data" when they match a platform prefix and to "Your files" otherwise. The
 * "applications" area becomes Applications, and the system volume's used bytes become the system's
 * slice. Whatever used space is left is System Data.
 */
#include "scanning/DiskSummary.h"

#include "support/Saturating.h"

namespace qm {

namespace {

// The first figure that is present, else 0.
std::int64_t firstOf(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    // For example, a container total of 500 with a plain total of 480 gives 500; with neither
    // present, the figure is 0.
    return a ? *a : b.value_or(0);
}

} // namespace

DiskSummary DiskSummary::make(const ScanReport* report, const Platform& platform,
                              const std::optional<QString>& systemVolumeName, const QString& home) {
    DiskSummary summary;
    summary.volumeName = systemVolumeName && !systemVolumeName->isEmpty()
                             ? *systemVolumeName
                             : platform.volumeNameFallback;

    // The disk is null when there is no report or the report has no disk, and then total and free
    // stay 0.
    const ScanReport::Disk* disk = report && report->disk ? &*report->disk : nullptr;
    if (disk) {
        summary.total = firstOf(disk->containerTotalBytes, disk->totalBytes);
        summary.free = firstOf(disk->containerFreeBytes, disk->freeBytes);
    }
    // Clamped so that a free figure above the total gives 0 used rather than a negative one.
    const std::int64_t used = std::max<std::int64_t>(saturatingSub(summary.total, summary.free), 0);

    // Plain text prefixes on the paths as the scanner wrote them.
    const QString homePrefix = home + QLatin1Char('/');
    QStringList appDataPrefixes;
    for (const QString& prefix : platform.appDataPrefixes)
        appDataPrefixes << homePrefix + prefix;

    std::int64_t appData = 0;
    std::int64_t yourFiles = 0;
    if (report && report->topFolders) {
        for (const ScanReport::SizedPath& folder : *report->topFolders) {
            // The trailing slash keeps "/home/ann" from matching "/home/anna/x".
            if (!folder.path.startsWith(homePrefix))
                continue;
            // A folder that matches several prefixes still counts once.
            const bool isAppData =
                std::any_of(appDataPrefixes.cbegin(), appDataPrefixes.cend(),
                            [&](const QString& prefix) { return folder.path.startsWith(prefix); });
            std::int64_t& slice = isAppData ? appData : yourFiles;
            slice = saturatingAdd(slice, folder.bytes.value_or(0));
        }
    }

    std::int64_t applications = 0;
    if (report && report->areas) {
        for (const ScanReport::Area& area : *report->areas) {
            // Only the first "applications" area counts.
            if (area.area == QLatin1String("applications")) {
                applications = area.bytes.value_or(0);
                break;
            }
        }
    }

    const std::int64_t system = disk ? disk->systemVolumeUsedBytes.value_or(0) : 0;

    // The remainder, for example used 300 minus applications 40, your files 100, app data 30 and
    // system 20 leaves 110.
    std::int64_t systemData = used;
    for (const std::int64_t slice : {applications, yourFiles, appData, system})
        systemData = saturatingSub(systemData, slice);
    // The slices can add up to more than used, and this clamp keeps System Data from going
    // negative.
    systemData = std::max<std::int64_t>(systemData, 0);

    const Category slices[] = {
        {QStringLiteral("Applications"), applications, {47, 54, 64}},
        {QStringLiteral("Your files"), yourFiles, {78, 88, 102}},
        {QStringLiteral("App data"), appData, {108, 119, 133}},
        {QStringLiteral("System Data"), systemData, {169, 177, 188}},
        {platform.systemName, system, {200, 205, 211}},
    };
    // Empty slices are dropped, and the fixed order is kept.
    for (const Category& slice : slices)
        if (slice.bytes > 0)
            summary.categories.push_back(slice);
    return summary;
}

std::int64_t DiskSummary::systemDataBytes() const {
    // Found by name, so this literal must match the one `make` uses.
    for (const Category& category : categories)
        if (category.name == QLatin1String("System Data"))
            return category.bytes;
    return 0;
}

} // namespace qm
