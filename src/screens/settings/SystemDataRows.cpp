#include "screens/settings/SystemDataRows.h"

#include <algorithm>

namespace qm {

namespace {

QString lastComponent(const std::optional<QString>& path) {
    if (!path)
        return {};
    QString text = *path;
    while (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    return text.mid(text.lastIndexOf(u'/') + 1);
}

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

const QString kOtherUser = QStringLiteral("other_user");

} // namespace

std::pair<QString, QString> describeArea(const QString& area, const std::optional<QString>& path,
                                         const Platform& platform) {
    if (area == kOtherUser)
        return {QStringLiteral("Another account: ") + lastComponent(path),
                QStringLiteral("Only that person can see what's inside")};
    const bool mac = platform.kind == Platform::Kind::MacOS;
    const auto find = [&](const auto& table) -> std::optional<std::pair<QString, QString>> {
        for (const AreaText& text : table)
            if (area == QLatin1String(text.id))
                return std::pair{QString::fromUtf8(text.name), QString::fromUtf8(text.detail)};
        return std::nullopt;
    };
    if (auto found = mac ? find(kMacAreas) : find(kLinuxAreas))
        return *found;
    return {area, path.value_or(QString())};
}

QList<SystemDataRow> systemDataRows(const std::optional<ScanReport>& report,
                                    const Platform& platform) {
    QList<SystemDataRow> rows;
    if (!report)
        return rows;
    if (report->areas) {
        for (const ScanReport::Area& area : *report->areas) {
            if (area.area == QLatin1String("home") || area.area == QLatin1String("applications"))
                continue;
            if (!area.bytes || *area.bytes < 1)
                continue;
            auto [name, detail] = describeArea(area.area, area.path, platform);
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
            const auto count = report->disk->localSnapshots->size();
            detail += QStringLiteral(" · ") + QString::number(count) +
                      QStringLiteral(" Time Machine snapshot") +
                      (count == 1 ? QString() : QStringLiteral("s"));
        }
        rows.append({QStringLiteral("unattributed"), QStringLiteral("Not in any folder"),
                     std::move(detail), *report->unattributedBytes});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const SystemDataRow& a, const SystemDataRow& b) {
        return a.bytes > b.bytes;
    });
    return rows;
}

QString systemDataSubtitle(const Platform& platform) {
    return QStringLiteral("Space outside your own files and apps. ") + platform.systemName +
           QStringLiteral(" manages most of it by itself.");
}

} // namespace qm
