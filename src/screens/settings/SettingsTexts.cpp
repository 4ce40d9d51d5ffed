/*
 * Builds the settings screen's display texts from the scan state and the platform description.
 * These are free functions and keep no state. lastScanText prefers a running scan over the stored
 * report and falls back to a dash.
 */
#include "screens/settings/SettingsTexts.h"

#include "cleanup/HomePaths.h"
#include "support/IsoDate.h"
#include "support/TimeTexts.h"

namespace qm {

namespace {

// The en dash stands in for any value that is missing or unreadable.
const QString kDash = QStringLiteral("\u2013");

} // namespace

QString lastScanText(const std::optional<ScanProgress>& progress,
                     const std::optional<ScanReport>& report, const QDateTime& now) {
    // A running scan wins even when an earlier report exists. For example, percent 42 gives
    // "Scanning… 42%".
    if (progress)
        return QStringLiteral("Scanning\u2026 ") + QString::number(progress->percent) +
               QStringLiteral("%");
    // A missing report, scanner info or start time each falls back to the dash.
    if (!report || !report->scanner || !report->scanner->startedAt)
        return kDash;
    // A start time that does not parse also falls back to the dash rather than showing raw text.
    const std::optional<QDateTime> date = parseIsoDate(*report->scanner->startedAt);
    if (!date)
        return kDash;
    // The absolute date and the relative time are joined by a middle dot. The relative part is
    // measured against the caller's `now`, not the system clock.
    return abbreviatedDateTimeText(*date) + QStringLiteral(" \u00b7 ") +
           relativeTimeText(*date, now);
}

QString scannerText(const ScanReport::ScannerInfo& scanner) {
    // Each missing part is replaced on its own. For example, a version with no mode gives
    // "<version>, – scan".
    return scanner.version.value_or(kDash) + QStringLiteral(", ") + scanner.mode.value_or(kDash) +
           QStringLiteral(" scan");
}

QString scanCaption(const Platform& platform) {
    return QStringLiteral("Quillmoor shows your last scan until you scan again. The scan only "
                          "reads: nothing on your ") +
           platform.machineName + QStringLiteral(" changes until you press Clean.");
}

QString privacyParagraph(const Platform& platform, const QString& home) {
    // On macOS the text is fixed, including the data path and the update check. Other systems
    // build the sentence from the machine name and the data folder shown relative to home.
    if (platform.kind == Platform::Kind::MacOS)
        return QStringLiteral(
            "Nothing leaves your Mac except a check for new versions, if you allow it, which "
            "sends only Quillmoor's version, and, only when you write a plan, a summary of your "
            "scan with placeholders for personal names, which goes to an outside AI service. "
            "Your scans, plans and history are kept in ~/Library/Application Support/Quillmoor.");
    return QStringLiteral("Nothing leaves your ") + platform.machineName +
           QStringLiteral(" except, only when you write a plan, a summary of your scan with "
                          "placeholders for personal names, which goes to an outside AI "
                          "service. Your scans, plans and history are kept in ") +
           homeRelative(platform.dataFolder(home), home) + QStringLiteral(".");
}

QString planPrivacyCaption(const Platform& platform) {
    return QStringLiteral("Your account name and device names are always replaced before "
                          "anything is sent. File contents never leave your ") +
           platform.machineName + QStringLiteral(".");
}

} // namespace qm
