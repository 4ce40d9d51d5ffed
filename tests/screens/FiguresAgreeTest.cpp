// Figures that stand for the same thing agree wherever they are shown, and
// sums stop at the 64-bit limit instead of wrapping.
#include "FixtureModel.h"
#include "app/AppModel.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/home/HomeFigures.h"
#include "screens/home/HomeView.h"
#include "screens/settings/SystemDataRows.h"
#include "screens/window/SidebarRows.h"
#include "support/ByteCount.h"
#include "support/Saturating.h"
#include "testkit/FakeHome.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using namespace qm::test;

namespace {

// Used as each item's size and as the total so that any sum of two such values overflows.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(FiguresAgree, TheSidebarsSystemDataIsHomes) {
    struct Row {
        const char* name;
        // Three states: unset keeps the report as decoded, an empty inner optional removes the
        // home, and an empty string sets a blank home.
        std::optional<std::optional<QString>> hostHome; // unset: as the report has it
    };
    const Row rows[] = {
        {"the report's home", std::nullopt},
        {"no home in the report", std::optional<QString>()},
        {"an empty home in the report", std::optional<QString>(QString())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        AppModel& model = fixture.started();
        ASSERT_TRUE(model.report() && model.report()->host);
        // The report is copied, edited and applied back only in the two rows that set a home.
        if (row.hostHome) {
            ScanReport report = *model.report();
            report.host->home = *row.hostHome;
            model.applyReport(std::move(report));
        }
        // In each case the home figure must be positive and the sidebar must show the same number
        // of bytes.
        const std::int64_t home = HomeView::summaryOf(model).systemDataBytes();
        EXPECT_GT(home, 0);
        EXPECT_EQ(sidebarFigures(model, nullptr).systemDataBytes, home);
    }
}

// Areas are opt 120, var_lib 80 and home 5000, with 20 unattributed. Home never shows as a row.
TEST(FiguresAgree, SystemDataRowsAddUpToTheFigure) {
    const auto area = [](const char* id, std::int64_t bytes) {
        return ScanReport::Area{QString::fromLatin1(id), QStringLiteral("/") + id, bytes};
    };
    const auto disk = [](std::int64_t total, std::int64_t free, std::int64_t used) {
        ScanReport::Disk made;
        made.totalBytes = total;
        made.freeBytes = free;
        made.usedBytes = used;
        return made;
    };
    struct Row {
        const char* name;
        std::optional<ScanReport::Disk> disk;
        std::optional<std::int64_t> figure;
        QStringList ids;
        std::int64_t sum;
    };
    // First case: total 1000 minus free 100 is 900, and used is 850, so 50 is reserved. Opt,
    // var_lib, reserved and unattributed make 270, and "other" takes the 130 left up to the figure
    // 400. In every case the expected ids run from most bytes to fewest.
    const Row rows[] = {
        // Used space holds 50 reserved bytes the scanner's used figure leaves out.
        {"reserved and the rest",
         disk(1000, 100, 850),
         400,
         {"other", "opt/opt", "var_lib/var_lib", "reserved", "unattributed"},
         400},
        {"no figure: no rest",
         disk(1000, 100, 850),
         std::nullopt,
         {"opt/opt", "var_lib/var_lib", "reserved", "unattributed"},
         270},
        {"nothing reserved",
         disk(1000, 150, 850),
         400,
         {"other", "opt/opt", "var_lib/var_lib", "unattributed"},
         400},
        {"no disk figures", std::nullopt, 220, {"opt/opt", "var_lib/var_lib", "unattributed"}, 220},
        // Rows never shrink to fit a smaller figure.
        {"a figure below the rows",
         disk(1000, 100, 850),
         100,
         {"opt/opt", "var_lib/var_lib", "reserved", "unattributed"},
         270},
        {"sums saturate",
         disk(kMax, 0, 0),
         kMax,
         {"reserved", "opt/opt", "var_lib/var_lib", "unattributed"},
         kMax},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScanReport report;
        report.areas = std::vector<ScanReport::Area>{area("opt", 120), area("var_lib", 80),
                                                     area("home", 5000)};
        report.unattributedBytes = 20;
        report.disk = row.disk;
        const QList<SystemDataRow> out = systemDataRows(report, Platform::forLinux(), row.figure);
        QStringList ids;
        std::int64_t sum = 0;
        for (const SystemDataRow& shown : out) {
            ids << shown.id;
            // saturatingAdd keeps the test's own sum from wrapping in the last case.
            sum = saturatingAdd(sum, shown.bytes);
        }
        EXPECT_EQ(ids, row.ids);
        EXPECT_EQ(sum, row.sum);
    }
    // With no areas, reserved is 50 and the figure 80 leaves 30 for "other". Exactly two rows come
    // out, in that order.
    ScanReport report;
    report.disk = disk(1000, 100, 850);
    const QList<SystemDataRow> out = systemDataRows(report, Platform::forLinux(), 80);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].name, QStringLiteral("Reserved by the file system"));
    EXPECT_EQ(out[1].name, QStringLiteral("Other system folders"));
}

// Two picks of kMax - 1 each would overflow a plain sum. Every total must stop at kMax.
TEST(FiguresAgree, ReviewTotalsSaturate) {
    const auto picked = [](const char* id, RiskGroup group, CleanupItem::Disposal disposal) {
        CleanupItem item;
        item.id = QString::fromLatin1(id);
        item.group = group;
        item.disposal = std::move(disposal);
        item.bytes = kMax - 1;
        return item;
    };
    struct Row {
        const char* name;
        QList<CleanupItem> picks;
        // A pointer to a Totals member picks which total each row checks.
        qint64 ReviewView::Totals::*field;
    };
    // The pairs show that UsuallySafe and Redownload both count as safe, YourData and Personal
    // both count as risky, and YourData and Unknown both go to trashed when moved to the Trash.
    const Row rows[] = {
        {"safe",
         {picked("a", RiskGroup::UsuallySafe, CleanupItem::Disposal::deleteForGood()),
          picked("b", RiskGroup::Redownload, CleanupItem::Disposal::deleteForGood())},
         &ReviewView::Totals::safeBytes},
        {"deleted",
         {picked("a", RiskGroup::UsuallySafe, CleanupItem::Disposal::deleteForGood()),
          picked("b", RiskGroup::UsuallySafe, CleanupItem::Disposal::deleteForGood())},
         &ReviewView::Totals::deletedBytes},
        {"risky",
         {picked("a", RiskGroup::YourData, CleanupItem::Disposal::moveToTrash()),
          picked("b", RiskGroup::Personal, CleanupItem::Disposal::moveToTrash())},
         &ReviewView::Totals::riskyBytes},
        {"trashed",
         {picked("a", RiskGroup::YourData, CleanupItem::Disposal::moveToTrash()),
          picked("b", RiskGroup::Unknown, CleanupItem::Disposal::moveToTrash())},
         &ReviewView::Totals::trashedBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReviewView::totalsOf(row.picks).*row.field, kMax);
    }
}

TEST(FiguresAgree, TheLargeFileThresholdIsTheScannersAndStatedOnce) {
    QFile script(scanScriptPath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The match needs a newline right before the name, so only an assignment at the start of a
    // line in the scan script counts.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\nBIG_FILE_BYTES=(\\d+)"))
            .match(QString::fromUtf8(script.readAll()));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1).toLongLong(), ScanReport::kLargeFileBytes);

    // With empty inputs, the third card's subtitle must state the threshold in words.
    const QList<HomeRow> cards =
        worthALookCards(DiskSummary{}, {}, CleanupPlan{}, Platform::forLinux());
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[2].subtitle, QStringLiteral("0 files over 100 MB outside app data"));
}

} // namespace
