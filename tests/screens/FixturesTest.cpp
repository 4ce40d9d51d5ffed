/*
 * Decodes each hand-written report through ScanReport::decode and checks the one state each is
 * kept for. These are a full report, a disk under a tenth free, no full disk access, a report with
 * no scanner, date or first app name, and one whose start time gives no date.
 */
#include "Fixtures.h"

#include "scanning/ScanReport.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The hand-written reports decode through the real reader and hold the
// states the screens are shown in.
TEST(ScreenFixtures, ReportsDecodeIntoTheirStates) {
    const ScanReport typical = ScanReport::decode(readFixture("report-typical.json"));
    ASSERT_TRUE(typical.scanner && typical.host && typical.host->home);
    EXPECT_EQ(*typical.host->home, QStringLiteral("/home/ana"));
    EXPECT_TRUE(typical.scanDate().has_value());
    ASSERT_TRUE(typical.known && typical.apps);
    EXPECT_GE(typical.known->size(), 5u);
    EXPECT_GE(typical.apps->size(), 4u);

    const ScanReport tight = ScanReport::decode(readFixture("report-tight-disk.json"));
    ASSERT_TRUE(tight.disk && tight.disk->totalBytes && tight.disk->freeBytes);
    // Compared in double to test the one-tenth fraction.
    EXPECT_LT(double(*tight.disk->freeBytes), 0.1 * double(*tight.disk->totalBytes));

    const ScanReport noAccess = ScanReport::decode(readFixture("report-no-access.json"));
    ASSERT_TRUE(noAccess.access && noAccess.access->fullDiskAccess);
    EXPECT_FALSE(*noAccess.access->fullDiskAccess);

    const ScanReport edge = ScanReport::decode(readFixture("report-edge.json"));
    EXPECT_FALSE(edge.scanner.has_value());
    EXPECT_FALSE(edge.scanDate().has_value());
    ASSERT_TRUE(edge.apps);
    ASSERT_EQ(edge.apps->size(), 3u);
    EXPECT_FALSE((*edge.apps)[0].name.has_value());

    const ScanReport fractional = ScanReport::decode(readFixture("report-edge-fractional.json"));
    ASSERT_TRUE(fractional.scanner && fractional.scanner->startedAt);
    // A startedAt string is present, yet it yields no scan date, and the home is an empty string
    // rather than absent.
    EXPECT_FALSE(fractional.scanDate().has_value());
    ASSERT_TRUE(fractional.host && fractional.host->home);
    EXPECT_TRUE(fractional.host->home->isEmpty());
}

} // namespace
