#pragma once

#include "app/ScanFreshness.h"
#include "scanning/ScanReport.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// The texts of the window frame, worked out from the model's fields.
namespace WindowTexts {

// The line under the title: "Scanning…" or "Not scanned yet" without a report;
// "Plan written …" for a plan with a date; "Scanned …" from the report's start
// time (strict, whole seconds); else empty.
QString subtitle(const std::optional<ScanReport>& report, bool scanRunning,
                 const std::optional<QDateTime>& planWrittenAt, const QDateTime& now);

// Whether the write-plan alert offers to scan again first: never while a scan
// or a cleanup runs, else exactly when the scan is stale.
bool shouldOfferScanFirst(bool scanRunning, bool cleaning, const ScanFreshness& freshness);

// The write-plan alert's message, with the freshness sentence when it offers to
// scan again first.
QString writePlanMessage(bool offerScanFirst, const ScanFreshness& freshness);

// The failed scan's message, with a note when the last scan still shows.
QString scanErrorMessage(const std::optional<QString>& error, bool hasReport);

} // namespace WindowTexts

} // namespace qm
