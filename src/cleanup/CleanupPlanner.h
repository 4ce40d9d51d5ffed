#pragma once

#include "cleanup/CleanupItem.h"
#include "cleanup/CleanupPlan.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// Turns a scan report into the cleanup plan the lists show: one item per
// thing found, with its name, home-relative detail, risk group, disposal and
// explanation. Decides what is offered at all (ignored paths, refused paths,
// places outside the home, items under 10,000,000 bytes), counts overlapping
// things once and tells look-alike names apart. Never touches the disk, except
// to find a free Trash name for an app that the administrator may move.
class CleanupPlanner {
public:
    // `ignored`: absolute paths never to suggest, matched exactly (a path
    // inside an ignored folder is still offered). The home folder is the
    // report's host home, else the real home folder.
    CleanupPlanner(ScanReport report, QSet<QString> ignored,
                   const Platform& platform = Platform::current());

    // The plan: the risk-group items and the large files, each largest first.
    // Never fails; a report without lists gives the empty plan.
    CleanupPlan plan() const;

    // The scanner's kind word as shown after an app's name ("cache", "logs"…);
    // "data" for an unknown or absent word.
    static QString kindWord(const std::optional<QString>& kind);
    // What a project artifact is called; the folder's own name when its type
    // is unknown or absent.
    static QString artifactLabel(const std::optional<QString>& type, const QString& path);

    const QString& home() const { return home_; }

private:
    struct Adjusted {
        CleanupItem::Disposal disposal;
        bool needsAdmin = false;
    };
    // Sizes of the App caches parts, sorted by path, with running sums so the
    // parts inside a folder are added up with two binary searches.
    struct PartSizes {
        std::vector<std::pair<QString, qint64>> byPath;
        std::vector<qint64> runningSums; // runningSums[i] = sum of the first i sizes
        qint64 insideFolder(const QString& folder) const;
    };

    bool insideHome(const QString& path) const;
    QString homeRelative(const QString& path) const;
    bool overlapsKnown(const QString& path) const;
    bool excluded(const QString& path) const;

    CleanupItem knownItem(const ScanReport::KnownItem& entry) const;
    CleanupItem::Disposal disposalForAction(const std::optional<QString>& action, RiskGroup group,
                                            const QString& app) const;
    Adjusted adminAdjusted(const CleanupItem::Disposal& disposal, const QString& path) const;
    CleanupItem::Disposal homeOnly(const CleanupItem::Disposal& disposal,
                                   const QStringList& paths) const;
    QString displayName(const ScanReport::KnownItem& entry) const;
    std::optional<CleanupItem> appCachesItem(PartSizes& partSizes) const;
    std::optional<CleanupItem>
    artifactItem(const ScanReport::ProjectArtifacts::Artifact& artifact) const;
    std::optional<CleanupItem> libraryItem(const ScanReport::LibraryEntry& entry,
                                           const PartSizes& partSizes) const;
    QList<CleanupItem> largeFileItems() const;

    static QHash<QString, QString> catalogSuffixes(const std::vector<ScanReport::KnownItem>& known);
    static void uniqueNames(QList<CleanupItem>& items);

    ScanReport report_;
    QSet<QString> ignored_;
    const Platform* platform_;
    QString home_;

    // Every known path, ignored ones included: set for exact and ancestor
    // tests, sorted for the "contains one" test.
    QSet<QString> knownPaths_;
    std::vector<QString> sortedKnownPaths_;
    // Per `inside` path, the bytes of the known entries listed inside it.
    QHash<QString, qint64> partsInside_;
    QHash<QString, QString> suffixes_;
    QHash<QString, QString> backupDevices_;           // path -> device name
    QHash<QString, std::optional<QString>> appNames_; // bundle id -> first app's name
};

} // namespace qm
