/*
 * Turns a scan report into the System Data screen's rows: measured areas other than home and
 * applications, space no folder accounts for, space the file system reserves, and an optional
 * remainder that makes the rows add up to a given total. Any amount below 1 yields no row.
 * describeArea names each area from a per-platform table, with a special case for other accounts.
 * All sums and differences saturate, and rows come out largest first, ties keeping the order they
 * were added.
 */
#include "screens/settings/SystemDataRows.h"

#include "support/Saturating.h"

#include <algorithm>

namespace qm {

namespace {

// Strips trailing slashes but keeps a lone "/", then returns the text after the last slash. For
// example, "/Users/guest/" gives "guest", a path with no slash comes back whole, and "/" or a
// missing path gives an empty string.
QString lastComponent(const std::optional<QString>& path) {
    if (!path)
        return {};
    QString text = *path;
    while (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    return text.mid(text.lastIndexOf(u'/') + 1);
}

// Plain C strings, so the tables can be constexpr. They are converted from UTF-8 only when an id
// matches.
struct AreaText {
    const char* id;
    const char* name;
    const char* detail;
};

// The areas the scanner measures on the designed-for system.
constexpr AreaText kMacAreas[] = {
    {"system_library", "System library",
     "/Library: apps' shared data, drivers and system-wide caches"},
    {"users_shared", "Shared folder", "/Users/Shared: files shared between accounts"},
    {"opt", "/opt", "Homebrew and other developer tools"},
    {"usr_local", "/usr/local", "Command-line tools"},
    {"user_temp_and_caches", "Temporary files and caches", "Kept by macOS for your account"},
    {"swap_and_sleepimage", "Swap and sleep image", "macOS manages these by itself"},
    {"system_logs", "System logs", "/private/var/log"},
    {"tmp", "Temporary files", "/private/tmp"},
    {"system_assets", "System assets",
     "Apple Intelligence models, voices and fonts macOS downloaded"},
};

// The areas the scanner measures on Linux, with Linux paths.
constexpr AreaText kLinuxAreas[] = {
    {"system_library", "System library", "/Library: apps' shared data"},
    {"users_shared", "Shared folder", "/Users/Shared: files shared between accounts"},
    {"opt", "/opt", "Software installed outside the package manager"},
    {"usr_local", "/usr/local", "Command-line tools"},
    {"srv", "/srv", "Data this computer serves"},
    {"tmp", "Temporary files", "/tmp"},
    {"var_tmp", "Temporary files kept across restarts", "/var/tmp"},
    {"system_logs", "System logs", "/var/log"},
    {"var_cache", "System caches", "/var/cache: package downloads and other caches"},
    {"docker", "Containers and images", "/var/lib/docker"},
    {"var_lib", "System services' data", "/var/lib: databases and state of system services"},
    {"swap_and_sleepimage", "Swap", "Linux manages this by itself"},
};

// Other accounts are handled before the tables, because their name comes from the path.
const QString kOtherUser = QStringLiteral("other_user");

} // namespace

std::pair<QString, QString> describeArea(const QString& area, const std::optional<QString>& path,
                                         const Platform& platform) {
    // An empty or missing path leaves just "Another account: ".
    if (area == kOtherUser)
        return {QStringLiteral("Another account: ") + lastComponent(path),
                QStringLiteral("Only that person can see what's inside")};
    const bool mac = platform.kind == Platform::Kind::MacOS;
    // A linear scan that returns the first entry whose id matches exactly.
    const auto find = [&](const auto& table) -> std::optional<std::pair<QString, QString>> {
        for (const AreaText& text : table)
            if (area == QLatin1String(text.id))
                return std::pair{QString::fromUtf8(text.name), QString::fromUtf8(text.detail)};
        return std::nullopt;
    };
    // macOS uses the Mac table, and every other kind uses the Linux table.
    if (auto found = mac ? find(kMacAreas) : find(kLinuxAreas))
        return *found;
    // An unknown id shows the id itself as its name and its path as the detail, or an empty detail
    // when there is no path.
    return {area, path.value_or(QString())};
}

QList<SystemDataRow> systemDataRows(const std::optional<ScanReport>& report,
                                    const Platform& platform,
                                    std::optional<std::int64_t> systemDataBytes) {
    // With no report, the result is empty, even when a systemDataBytes total is given.
    QList<SystemDataRow> rows;
    if (!report)
        return rows;
    if (report->areas) {
        for (const ScanReport::Area& area : *report->areas) {
            // Home and applications are the user's own files and apps, which this screen leaves
            // out.
            if (area.area == QLatin1String("home") || area.area == QLatin1String("applications"))
                continue;
            // Missing, zero or negative sizes make no row.
            if (!area.bytes || *area.bytes < 1)
                continue;
            auto [name, detail] = describeArea(area.area, area.path, platform);
            // The id joins the area and its path, so several other-account areas stay distinct.
            // For example, "other_user" and "/Users/guest" give "other_user/Users/guest".
            rows.append({area.area + area.path.value_or(QString()), std::move(name),
                         std::move(detail), *area.bytes});
        }
    }
    if (report->unattributedBytes && *report->unattributedBytes >= 1) {
        const bool mac = platform.kind == Platform::Kind::MacOS;
        QString detail =
            mac ? QStringLiteral("Snapshots, purgeable space and protected areas macOS clears by "
                                 "itself")
                : QStringLiteral("System files Quillmoor doesn't measure, and the file system's "
                                 "own overhead");
        // Snapshots of that kind exist only on the designed-for system.
        if (mac && report->disk && report->disk->localSnapshots &&
            !report->disk->localSnapshots->empty()) {
            // A snapshot count is appended, plural unless it is 1. For example, 3 gives " · 3 …
            // snapshots".
            const auto count = report->disk->localSnapshots->size();
            detail += QStringLiteral(" · ") + QString::number(count) +
                      QStringLiteral(" Time Machine snapshot") +
                      (count == 1 ? QString() : QStringLiteral("s"));
        }
        rows.append({QStringLiteral("unattributed"), QStringLiteral("Not in any folder"),
                     std::move(detail), *report->unattributedBytes});
    }
    // Used space counts the blocks the file system keeps for the administrator
    // (ext4's reserve); the scanner's used figure does not.
    if (const ScanReport::Disk* disk = report->disk ? &*report->disk : nullptr) {
        // Each figure prefers the container value when it is present and falls back to the disk
        // value. The choice is made separately for each of the three figures.
        const auto first = [](const auto& a, const auto& b) { return a ? a : b; };
        const auto total = first(disk->containerTotalBytes, disk->totalBytes);
        const auto free = first(disk->containerFreeBytes, disk->freeBytes);
        const auto used = first(disk->containerUsedBytes, disk->usedBytes);
        if (total && free && used) {
            // Reserved space is total minus free minus used. For example, total 100, free 30 and
            // used 65 give 5. A result of 0 or less adds no row.
            const std::int64_t reserved = saturatingSub(saturatingSub(*total, *free), *used);
            if (reserved >= 1)
                rows.append({QStringLiteral("reserved"),
                             QStringLiteral("Reserved by the file system"),
                             QStringLiteral("Kept free for the administrator, so the system "
                                            "can still run on a full disk"),
                             reserved});
        }
    }
    // The remainder is the given total minus everything already listed. If the rows already reach
    // or pass the total, no "other" row is added.
    if (systemDataBytes) {
        std::int64_t listed = 0;
        for (const SystemDataRow& row : std::as_const(rows))
            listed = saturatingAdd(listed, row.bytes);
        const std::int64_t rest = saturatingSub(*systemDataBytes, listed);
        if (rest >= 1)
            rows.append({QStringLiteral("other"), QStringLiteral("Other system folders"),
                         QStringLiteral("Folders and files that no other row names"), rest});
    }
    // The stable sort keeps ties in the order they were added: areas in report order, then
    // unattributed, reserved and other.
    std::stable_sort(rows.begin(), rows.end(), [](const SystemDataRow& a, const SystemDataRow& b) {
        return a.bytes > b.bytes;
    });
    return rows;
}

QString systemDataSubtitle(const Platform& platform) {
    // The subtitle names the system from the platform description.
    return QStringLiteral("Space outside your own files and apps. ") + platform.systemName +
           QStringLiteral(" manages most of it by itself.");
}

} // namespace qm
