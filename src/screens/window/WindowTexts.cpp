/*
 * Pure functions that turn model fields into the window frame's strings. Each reads only its
 * arguments, and the time comes in as `now` rather than being read here, so equal inputs always
 * give equal text.
 */
#include "screens/window/WindowTexts.h"

#include "support/IsoDate.h"
#include "support/TimeTexts.h"

namespace qm::WindowTexts {

QString subtitle(const std::optional<ScanReport>& report, bool scanRunning,
                 const std::optional<QDateTime>& planWrittenAt, const QDateTime& now) {
    // The report check comes first: without a report, a plan date is ignored and only the running
    // flag decides.
    if (!report)
        return scanRunning ? QStringLiteral("Scanning…") : QStringLiteral("Not scanned yet");
    if (planWrittenAt)
        return QStringLiteral("Plan written ") + relativeTimeText(*planWrittenAt, now);
    // Both the scanner block and its start time are optional, and a start time that doesn't parse
    // falls through to the empty subtitle rather than showing an age.
    if (report->scanner && report->scanner->startedAt) {
        if (const auto scanned = parseIsoDate(*report->scanner->startedAt))
            return QStringLiteral("Scanned ") + relativeTimeText(*scanned, now);
    }
    return QString();
}

bool shouldOfferScanFirst(bool scanRunning, bool cleaning, const ScanFreshness& freshness) {
    return !scanRunning && !cleaning && freshness.reason.has_value();
}

QString writePlanMessage(bool offerScanFirst, const ScanFreshness& freshness) {
    QString message =
        QStringLiteral("It takes 3 to 6 minutes, and you can quit Quillmoor meanwhile.");
    if (offerScanFirst)
        message += u' ' + freshness.message() +
                   QStringLiteral(" Scan again first, so the plan sees what's there now.");
    return message;
}

QString scanErrorMessage(const std::optional<QString>& error, bool hasReport) {
    QString message = error.value_or(QString());
    if (hasReport)
        message += QStringLiteral(" Quillmoor still shows your last scan.");
    return message;
}

} // namespace qm::WindowTexts
