/*
 * Decides once, at construction, whether the scan on screen is stale and why, and turns that
 * decision into the scan card's texts. The constructor tries its rules in order and stops at the
 * first one that sets `reason`. message() and label() only read the stored fields, so they always
 * agree for the same `now`.
 */
#include "app/ScanFreshness.h"

#include "support/Saturating.h"
#include "support/TimeTexts.h"

namespace qm {

ScanFreshness::ScanFreshness(std::optional<QDateTime> scannedAt_,
                             const QList<CleanupRecord>& history, std::optional<bool> accessAtScan,
                             bool accessNow, QDateTime now_)
    : scannedAt(std::move(scannedAt_)), now(std::move(now_)) {
    if (scannedAt) {
        bool cleanedSince = false;
        qint64 freed = 0;
        for (const CleanupRecord& record : history) {
            // Only records strictly later than the scan count, so a record at exactly the scan
            // time is skipped.
            if (record.date <= *scannedAt)
                continue;
            cleanedSince = true;
            const qint64 bytes = record.freedBytes();
            // A record that freed nothing, or reports a negative figure, still marks a cleanup but
            // adds no bytes. The sum saturates, so two huge records stay at the qint64 maximum
            // instead of wrapping.
            if (bytes > 0)
                freed = saturatingAdd(freed, bytes);
        }
        if (cleanedSince) {
            reason = Reason::cleaned(freed);
            return;
        }
    }
    // An unknown access state at scan time (nullopt) never triggers this rule, even when access is
    // on now.
    if (accessAtScan == false && accessNow) {
        reason = Reason::accessNowOn();
        return;
    }
    // secsTo is negative for a scan dated after `now`, so a future date never counts as old.
    if (scannedAt && scannedAt->secsTo(now) > kOldAfterSeconds)
        reason = Reason::old();
}

QString ScanFreshness::message() const {
    if (!reason)
        return {};
    switch (reason->kind) {
    case Reason::Kind::Cleaned:
        return QStringLiteral("You cleaned since this scan.");
    case Reason::Kind::AccessNowOn:
        return QStringLiteral("Full Disk Access is on now.");
    case Reason::Kind::Old:
        return QStringLiteral("This scan is from ") + relativeTimeText(*scannedAt, now) + u'.';
    }
    return {};
}

QString ScanFreshness::label() const {
    if (!scannedAt)
        return QStringLiteral("Your last scan");
    return QStringLiteral("Scanned ") + relativeTimeText(*scannedAt, now);
}

} // namespace qm
