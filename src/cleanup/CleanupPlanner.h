#pragma once

#include "cleanup/CleanedSince.h"
#include "cleanup/CleanupItem.h"
#include "cleanup/CleanupPlan.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QSet>
#include <QString>
#include <optional>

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
    // inside an ignored folder is still offered). `home` is the home folder
    // the report is about: what lies inside it is offered. `userHome` is the
    // running user's own home (the program passes the real one): the home
    // whose Trash an administrator move goes to, whatever the report names.
    CleanupPlanner(ScanReport report, QSet<QString> ignored, const Platform& platform, QString home,
                   QString userHome);
    // A planner that reads `report` where it is instead of keeping a copy
    // (a large report costs much to copy): for one expression only, such as
    // borrowing(report, …).plan(), as the report must outlive the planner.
    static CleanupPlanner borrowing(const ScanReport& report, QSet<QString> ignored,
                                    const Platform& platform, QString home, QString userHome);
    // It may point into itself: neither copied nor moved.
    CleanupPlanner(const CleanupPlanner&) = delete;
    CleanupPlanner& operator=(const CleanupPlanner&) = delete;

    // Leaves out of the App caches item the parts `cleaned` took (the other
    // items a cleanup took, CleanedSince removes from the plan itself).
    CleanupPlanner& leavingOut(CleanedSince cleaned);

    // The plan: the risk-group items and the large files, each largest first.
    // Never fails; a report without lists gives the empty plan.
    CleanupPlan plan() const;

    // The Trash item of the home the plan is for, at `bytes` whatever its
    // size: the Trash filled again after the scan (or after it was emptied)
    // is shown as it is now. The report's own entry for the Trash gives the
    // item, else the scanner's catalogue values do. None when the Trash's
    // path is ignored.
    std::optional<CleanupItem> trashItem(qint64 bytes) const;

    // The scanner's kind word as shown after an app's name ("cache", "logs"…);
    // "data" for an unknown or absent word.
    static QString kindWord(const std::optional<QString>& kind);
    // What a project artifact is called; the folder's own name when its type
    // is unknown or absent.
    static QString artifactLabel(const std::optional<QString>& type, const QString& path);

    const QString& home() const { return home_; }

private:
    // One run of plan(): the lookups over the report and the steps that use them.
    class Run;
    struct Borrow {};

    CleanupPlanner(Borrow, const ScanReport& report, QSet<QString> ignored,
                   const Platform& platform, QString home, QString userHome);

    std::optional<ScanReport> owned_; // none when borrowing
    const ScanReport* report_;
    QSet<QString> ignored_;
    const Platform* platform_;
    QString home_;
    QString userHome_;
    std::optional<CleanedSince> taken_;
};

} // namespace qm
