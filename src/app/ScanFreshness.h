#pragma once

#include "cleanup/CleanupRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qm {

// Whether the scan on screen still describes the disk, and if not, why.
// A plain value made on demand; nothing here starts a scan.
struct ScanFreshness {
    struct Reason {
        enum class Kind { Cleaned, AccessNowOn, Old };
        Kind kind = Kind::Old;
        qint64 freed = 0; // for Cleaned: bytes the cleanups since the scan freed (may be 0)

        static Reason cleaned(qint64 freed) { return {Kind::Cleaned, freed}; }
        static Reason accessNowOn() { return {Kind::AccessNowOn, 0}; }
        static Reason old() { return {Kind::Old, 0}; }
        bool operator==(const Reason&) const = default;
    };

    // More than this many seconds after the scan, it counts as old.
    static constexpr qint64 kOldAfterSeconds = 259200;

    // Rules in order, the first that applies wins: a cleanup recorded
    // strictly after the scan; Full Disk Access off at scan time (an explicit
    // false) and on now; a scan more than three days before `now`.
    ScanFreshness(std::optional<QDateTime> scannedAt, const QList<CleanupRecord>& history,
                  std::optional<bool> accessAtScan, bool accessNow, QDateTime now);

    std::optional<QDateTime> scannedAt;
    QDateTime now;
    std::optional<Reason> reason;

    // The sentence for the reason; empty when the scan is current.
    QString message() const;
    // The scan card's title; depends on the scan date and `now` only.
    QString label() const;

    bool operator==(const ScanFreshness&) const = default;
};

} // namespace qm
