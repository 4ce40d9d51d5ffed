#pragma once

#include "platform/Platform.h"
#include "scanning/ScanProgress.h"
#include "scanning/ScanReport.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// "Scanning… 42%" while a scan runs; else the scan's start date and how long
// ago it was; else "–" (no report, no date, or a date that doesn't read).
QString lastScanText(const std::optional<ScanProgress>& progress,
                     const std::optional<ScanReport>& report, const QDateTime& now);

// "<version>, <mode> scan", each "–" when missing.
QString scannerText(const ScanReport::ScannerInfo& scanner);

// The caption under the scan button, naming the machine.
QString scanCaption(const Platform& platform);

// What leaves the machine and where the program keeps its files.
QString privacyParagraph(const Platform& platform, const QString& home);

// The Privacy and AI caption.
QString planPrivacyCaption(const Platform& platform);

} // namespace qm
