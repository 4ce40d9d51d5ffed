#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// What one scan found, as the scanner script wrote it. Every field is optional
// unless it is a plain (non-optional) member; an absent field means the key was
// missing or null in the file, never a default. Plain immutable values.
struct ScanReport {
    using Bytes = std::optional<std::int64_t>;
    using Text = std::optional<QString>;
    template <class T> using List = std::optional<std::vector<T>>;

    struct ScannerInfo {
        Text version;
        Text mode;
        Text startedAt;
        Text finishedAt;
        std::optional<std::int64_t> durationSeconds;
    };

    struct HostInfo {
        Text macosVersion; // written on macOS
        Text linuxVersion; // written on Linux: the distribution's name
        Text model;
        Text user; // the account name
        Text home; // the home folder the scanner measured
    };

    struct Access {
        std::optional<bool> fullDiskAccess;
        std::optional<std::int64_t> permissionErrors;
    };

    struct Disk {
        struct Snapshot {
            Text date;
        };
        Text volume;
        Bytes totalBytes;
        Bytes usedBytes;
        Bytes freeBytes;
        Bytes containerTotalBytes;
        Bytes containerFreeBytes;
        Bytes containerUsedBytes;
        Bytes systemVolumeUsedBytes;
        Bytes purgeableBytesEstimate;
        List<Snapshot> localSnapshots;
    };

    struct Area {
        QString area; // required: the area's identifier
        Text path;
        Bytes bytes;
    };

    // The elements of topFolders and bigDirs.
    struct SizedPath {
        QString path;
        Bytes bytes;
    };

    struct LibraryEntry {
        QString path;
        Text name;
        Bytes bytes;
        std::optional<bool> apple;
        Text matchedApp;
        std::optional<bool> orphanGuess;
    };

    struct Library {
        List<LibraryEntry> applicationSupport;
        List<LibraryEntry> containers;
        List<LibraryEntry> groupContainers;
        List<LibraryEntry> caches;
    };

    // Identified by its path in lists of apps.
    struct AppEntry {
        Text name;
        QString path;
        Text bundleId;
        Text version;
        Bytes bytes;
        Text lastUsed;
        std::optional<std::int64_t> lastUsedDaysAgo;
        std::optional<bool> appStore;
        // How it was installed, on Linux: "appimage", "flatpak", "snap" or
        // "package" (a distribution package); absent for an app bundle.
        Text kind;
        Text installation;   // a Flatpak's: "user" or "system"
        Text package;        // the name its package manager knows it by
        Text packageManager; // a distribution package's: "apt", "dpkg", ...
        Text icon;           // its desktop entry's Icon=: a theme name or a file
    };

    // A catalogue match the scanner found.
    struct KnownItem {
        QString catalogId;
        Text group;
        Text app;
        Text kind;
        Text risk;
        Text action;
        QString path;
        Bytes bytes;
        std::optional<std::int64_t> modifiedDaysAgo;
        Text inside;
        Text note;
    };

    struct AppCache {
        QString path;
        Text name;
        Text owner;
        Text area;
        Bytes bytes;
    };

    struct ProjectArtifacts {
        struct Artifact {
            Text type;
            QString path;
            Bytes bytes;
            std::optional<std::int64_t> projectModifiedDaysAgo;
        };
        std::optional<std::int64_t> count;
        Bytes bytes;
        List<Artifact> items;
    };

    struct LargeFiles {
        struct LargeFile {
            QString path;
            Bytes bytes;
            Text type;
            std::optional<std::int64_t> modifiedDaysAgo;
            std::optional<std::int64_t> accessedDaysAgo;
        };
        std::optional<std::int64_t> count;
        Bytes bytes;
        List<LargeFile> items;
    };

    struct IOSBackup {
        QString path;
        Text deviceName;
        Text productType;
        Text osVersion;
        Text lastBackup;
        std::optional<std::int64_t> lastBackupDaysAgo;
        Bytes bytes;
    };

    Text schema; // carried, never checked
    std::optional<ScannerInfo> scanner;
    std::optional<HostInfo> host;
    std::optional<Access> access;
    std::optional<Disk> disk;
    List<Area> areas;
    Bytes unattributedBytes;
    List<SizedPath> topFolders;
    std::optional<Library> library;
    List<AppEntry> apps;
    List<KnownItem> known;
    List<SizedPath> bigDirs;
    List<AppCache> appCaches;
    std::optional<ProjectArtifacts> projectArtifacts;
    std::optional<LargeFiles> largeFiles;
    List<IOSBackup> iosBackups;
    List<QString> notes;

    // The largest report read; a larger one is refused before parsing.
    static constexpr qsizetype kMaxBytes = 256 * 1024 * 1024;
    // The scanner lists files over this size as large files (its
    // BIG_FILE_BYTES); every text that states the threshold uses it.
    static constexpr std::int64_t kLargeFileBytes = 100'000'000;
    // The most entries one list, and all lists together, may hold; more are
    // refused while they are read, so memory stays in proportion to the
    // file (an entry takes more memory than its shortest text in the file).
    // A real scan lists far fewer (a home with 60,000 app folders stays well
    // below).
    static constexpr std::size_t kMaxListLength = 150'000;
    static constexpr std::size_t kMaxEntries = 400'000;

    // Decodes the scanner's JSON. Keys are matched after snake_case conversion
    // ("started_at" and "startedAt" both fill startedAt); unknown keys are
    // ignored; of two keys for one field the last wins. Whether a number is a
    // whole 64-bit integer is decided from its exact decimal text. Texts keep
    // an initial U+FEFF. Throws qm::Error naming the key path
    // ("known[3].catalog_id is missing") for anything that is not a
    // well-typed report, a NUL byte anywhere, a file over kMaxBytes and a
    // list over kMaxListLength: there is no partial result.
    static ScanReport decode(QByteArrayView bytes);

    // The scan's date: scanner.started_at in the strict whole-second form
    // ("2025-03-01T09:30:00Z" or with a numeric offset); nothing when absent or
    // written any other way (fractional seconds included).
    std::optional<QDateTime> scanDate() const;

    // The home folder the scanner measured; an empty one counts as none (every
    // path would lie "inside" it).
    std::optional<QString> hostHome() const {
        if (host && host->home && !host->home->isEmpty())
            return *host->home;
        return std::nullopt;
    }
};

} // namespace qm
