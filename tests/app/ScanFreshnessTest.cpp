/*
 * Checks how ScanFreshness decides whether a saved scan still describes the disk. It is given the
 * scan date, the cleanup history, the Full Disk Access state at scan time and now, and the current
 * time, and yields an optional reason with a message and a label. Every time is an offset in
 * seconds from one fixed scan instant. The parameterised suite checks the order of the rules: a
 * cleanup since the scan beats a change in access, and both beat age. A last test checks that the
 * label follows the scan date alone.
 */
#include "app/ScanFreshness.h"

#include "support/IsoDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using Reason = ScanFreshness::Reason;

namespace {

// A fixed UTC instant, so no case depends on the real clock or the local time zone.
const QDateTime kScan = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

// Only bytes, disposal and outcome matter to the rules, so the three strings are the same for
// every entry. The outcome defaults to done.
CleanupRecord::Entry entry(qint64 bytes, CleanupItem::Disposal disposal,
                           CleanupRecord::Outcome outcome = CleanupRecord::Outcome::done()) {
    return {QStringLiteral("known:/x"), QStringLiteral("X"), QStringLiteral("~/x"), bytes,
            std::move(disposal),        std::move(outcome)};
}

// A negative offset dates the record before the scan, and zero dates it at the scan itself.
CleanupRecord record(qint64 secondsAfterScan, QList<CleanupRecord::Entry> entries) {
    return CleanupRecord::make(kScan.addSecs(secondsAfterScan), std::move(entries));
}

const auto kDelete = CleanupItem::Disposal::deleteForGood();
const auto kTrash = CleanupItem::Disposal::moveToTrash();
// Used to check that the freed sum stops at the largest value instead of overflowing. Two entries
// of kMax still expect cleaned(kMax).
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// A scannedAt of nullopt means there is no report, and an accessAtScan of nullopt means the access
// state was not recorded. An expected of nullopt means the scan is current, and the message is
// then empty.
struct Case {
    const char* name;
    std::optional<QDateTime> scannedAt;
    QList<CleanupRecord> history;
    std::optional<bool> accessAtScan;
    bool accessNow;
    qint64 nowAfterScan;
    std::optional<Reason> expected;
    QString message;
};

class Freshness : public testing::TestWithParam<Case> {};

// The current time is kScan plus nowAfterScan, and both the reason and its message must match.
TEST_P(Freshness, FirstRuleThatAppliesWins) {
    const Case& c = GetParam();
    const ScanFreshness freshness(c.scannedAt, c.history, c.accessAtScan, c.accessNow,
                                  kScan.addSecs(c.nowAfterScan));
    EXPECT_EQ(freshness.reason, c.expected);
    EXPECT_EQ(freshness.message(), c.message);
}

// The worked numbers behind the cases are these. Only records strictly after the scan count. Moves
// to the Trash and failed entries free nothing: 700 trashed plus 900 failed gives cleaned(0). A
// partly-done 100 plus a tool-run 20 gives 120. A negative -50 adds nothing, so the result is 30.
// 259200 seconds is 3 × 86400 and is still current, while one second more is old. With no scan
// date, a later record gives no reason. Turning access on still gives one, even without a scan
// date.
INSTANTIATE_TEST_SUITE_P(
    Cases, Freshness,
    testing::Values(
        Case{"Current", kScan, {}, true, true, 60, std::nullopt, ""},
        Case{"CleanedWinsOverAccessAndAge",
             kScan,
             {record(10, {entry(500, kDelete)})},
             false,
             true,
             30 * 86400,
             Reason::cleaned(500),
             "You cleaned since this scan."},
        Case{"RecordAtTheScanDateDoesNotCount",
             kScan,
             {record(0, {entry(500, kDelete)})},
             true,
             true,
             60,
             std::nullopt,
             ""},
        Case{"RecordBeforeTheScanDoesNotCount",
             kScan,
             {record(-10, {entry(500, kDelete)})},
             true,
             true,
             60,
             std::nullopt,
             ""},
        Case{"TrashOnlyAndFailedGiveCleanedWithZero",
             kScan,
             {record(5, {entry(700, kTrash)}),
              record(6, {entry(900, kDelete, CleanupRecord::Outcome::failed("no"))})},
             true,
             true,
             60,
             Reason::cleaned(0),
             "You cleaned since this scan."},
        Case{
            "FreedSumsOverRecordsAndPartly",
            kScan,
            {record(5, {entry(100, kDelete, CleanupRecord::Outcome::partly("some"))}),
             record(6, {entry(20,
                              CleanupItem::Disposal::runTool(QStringLiteral("npm.cache_clean")))})},
            true,
            true,
            60,
            Reason::cleaned(120),
            "You cleaned since this scan."},
        Case{"FreedStopsAtTheLargestValue",
             kScan,
             {record(5, {entry(kMax, kDelete)}), record(6, {entry(kMax, kDelete)})},
             true,
             true,
             60,
             Reason::cleaned(kMax),
             "You cleaned since this scan."},
        Case{"NegativeRecordAddsNothing",
             kScan,
             {record(5, {entry(-50, kDelete)}), record(6, {entry(30, kDelete)})},
             true,
             true,
             60,
             Reason::cleaned(30),
             "You cleaned since this scan."},
        Case{"AccessTurnedOn",
             kScan,
             {},
             false,
             true,
             60,
             Reason::accessNowOn(),
             "Full Disk Access is on now."},
        Case{"AccessAbsentAtScanNeverCounts", kScan, {}, std::nullopt, true, 60, std::nullopt, ""},
        Case{"AccessTurnedOffIsNoReason", kScan, {}, true, false, 60, std::nullopt, ""},
        Case{"AccessWithoutScanDate",
             std::nullopt,
             {},
             false,
             true,
             60,
             Reason::accessNowOn(),
             "Full Disk Access is on now."},
        Case{"ExactlyThreeDaysIsCurrent", kScan, {}, true, true, 259200, std::nullopt, ""},
        Case{"OneSecondMoreIsOld",
             kScan,
             {},
             true,
             true,
             259201,
             Reason::old(),
             "This scan is from 3 days ago."},
        Case{"NoReport",
             std::nullopt,
             {record(5, {entry(1, kDelete)})},
             std::nullopt,
             true,
             10 * 86400,
             std::nullopt,
             ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A cleaned reason applies here, but the label only reports the scan's age, 2 × 3600 seconds.
// Without a scan date it falls back to a fixed wording.
TEST(FreshnessLabel, DependsOnTheScanDateOnly) {
    EXPECT_EQ(ScanFreshness(std::nullopt, {}, std::nullopt, true, kScan).label(), "Your last scan");
    const ScanFreshness cleaned(kScan, {record(5, {entry(1, kDelete)})}, true, true,
                                kScan.addSecs(2 * 3600));
    EXPECT_EQ(cleaned.label(), "Scanned 2 hours ago");
}

} // namespace
