/*
 * Tests how the System Data screen turns a scan report into rows. systemDataRows picks, orders and
 * describes the areas; describeArea names a single area under a platform profile; SystemDataView
 * shows the rows under its header. The helpers below build minimal reports and collect row ids, so
 * each case compares one list. The view test compares the screen against systemDataRows given the
 * model's System Data figure, so the screen and the sidebar's figure agree.
 */
#include "screens/settings/SystemDataView.h"

#include "FixtureModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/panes/PaneHeader.h"
#include "screens/settings/SystemDataRows.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

using Area = ScanReport::Area;

// A disk is added only when a count is given, so a report can have no disk at all or a disk with
// an empty snapshot list. The snapshot entries are default-made; only their number matters.
ScanReport reportWith(std::vector<Area> areas, std::optional<std::int64_t> unattributed,
                      std::optional<int> snapshots) {
    ScanReport report;
    report.areas = std::move(areas);
    report.unattributedBytes = unattributed;
    if (snapshots) {
        report.disk = ScanReport::Disk{};
        report.disk->localSnapshots = std::vector<ScanReport::Disk::Snapshot>(*snapshots);
    }
    return report;
}

// Row ids are enough to check which rows come out and in what order.
QStringList ids(const QList<SystemDataRow>& rows) {
    QStringList out;
    for (const SystemDataRow& row : rows)
        out << row.id;
    return out;
}

TEST(SystemDataRows, SkipsSortsAndDescribes) {
    const Platform& mac = Platform::forMacOS();
    const Platform& linux = Platform::forLinux();
    struct Row {
        const char* name;
        std::optional<ScanReport> report;
        const Platform* platform;
        QStringList ids;
    };
    // home and applications are skipped by their ids, opt has size 0 and tmp has no size. The
    // other three areas show which ones keep a row and how equal sizes are ordered.
    const std::vector<Area> mixed = {
        {QStringLiteral("home"), QStringLiteral("/home/me"), 900},
        {QStringLiteral("applications"), std::nullopt, 800},
        {QStringLiteral("opt"), QStringLiteral("/opt"), 0},
        {QStringLiteral("tmp"), QStringLiteral("/tmp"), std::nullopt},
        {QStringLiteral("system_logs"), QStringLiteral("/var/log"), 50},
        {QStringLiteral("usr_local"), QStringLiteral("/usr/local"), 50},
        {QStringLiteral("var_cache"), std::nullopt, 70},
    };
    // In the third row var_cache (70) comes first. system_logs and usr_local, both 50, follow in
    // their input order, and the unattributed 50 comes after them. An area with a path has the
    // path added to its id; var_cache has none.
    const Row rows[] = {
        {"no report", std::nullopt, &linux, {}},
        {"no areas and no unattributed", ScanReport{}, &mac, {}},
        {"skips home, applications, zero and missing sizes; ties keep order",
         reportWith(mixed, 50, std::nullopt),
         &linux,
         {"var_cache", "system_logs/var/log", "usr_local/usr/local", "unattributed"}},
        {"unattributed of 0 gives no row",
         reportWith(mixed, 0, std::nullopt),
         &mac,
         {"var_cache", "system_logs/var/log", "usr_local/usr/local"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(systemDataRows(row.report, *row.platform)), row.ids);
    }
}

// A known id gets a fixed name under a profile that has it, with the path or a fixed text as its
// detail. other_user names the account: for /home/ann the name ends in "ann", and without a path
// it ends in nothing. An unknown id, or a macOS-only id under Linux, shows the raw id with the
// path, or an empty detail.
TEST(SystemDataRows, AreaNamesByProfile) {
    struct Row {
        const char* name;
        bool mac;
        QString area;
        std::optional<QString> path;
        QString shownName;
        QString detail;
    };
    const Row rows[] = {
        {"mac logs", true, "system_logs", "/private/var/log", "System logs", "/private/var/log"},
        {"linux logs", false, "system_logs", "/var/log", "System logs", "/var/log"},
        {"linux tmp", false, "tmp", "/tmp", "Temporary files", "/tmp"},
        {"mac assets", true, "system_assets", std::nullopt, "System assets",
         "Apple Intelligence models, voices and fonts macOS downloaded"},
        {"other account", false, "other_user", "/home/ann", "Another account: ann",
         "Only that person can see what's inside"},
        {"other account without path", true, "other_user", std::nullopt,
         "Another account: ", "Only that person can see what's inside"},
        {"unknown id", false, "quantum_cache", "/q", "quantum_cache", "/q"},
        {"unknown id without path", true, "quantum_cache", std::nullopt, "quantum_cache", ""},
        {"macOS-only id under Linux", false, "system_assets", std::nullopt, "system_assets", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [name, detail] =
            describeArea(row.area, row.path, row.mac ? Platform::forMacOS() : Platform::forLinux());
        EXPECT_EQ(name, row.shownName);
        EXPECT_EQ(detail, row.detail);
    }
}

// Each report has no areas and 10 unattributed bytes, so it yields exactly one row. Only macOS
// adds a snapshot count, only when at least one snapshot exists, and uses the plural from two on.
TEST(SystemDataRows, UnattributedDetailAndSnapshotCount) {
    struct Row {
        const char* name;
        bool mac;
        std::optional<int> snapshots;
        const char* detail;
    };
    const Row rows[] = {
        {"mac, no disk", true, std::nullopt,
         "Snapshots, purgeable space and protected areas macOS clears by itself"},
        {"mac, empty list", true, 0,
         "Snapshots, purgeable space and protected areas macOS clears by itself"},
        {"mac, one", true, 1,
         "Snapshots, purgeable space and protected areas macOS clears by itself \u00b7 1 Time "
         "Machine snapshot"},
        {"mac, two", true, 2,
         "Snapshots, purgeable space and protected areas macOS clears by itself \u00b7 2 Time "
         "Machine snapshots"},
        {"linux", false, std::nullopt,
         "System files Quillmoor doesn't measure, and the file system's own overhead"},
        {"linux ignores snapshots", false, 2,
         "System files Quillmoor doesn't measure, and the file system's own overhead"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto rowsOut = systemDataRows(reportWith({}, 10, row.snapshots),
                                            row.mac ? Platform::forMacOS() : Platform::forLinux());
        ASSERT_EQ(rowsOut.size(), 1);
        EXPECT_EQ(rowsOut[0].name, QStringLiteral("Not in any folder"));
        EXPECT_EQ(rowsOut[0].detail, QString::fromUtf8(row.detail));
        EXPECT_EQ(rowsOut[0].bytes, 10);
    }
}

// Runs under both profiles, because the subtitle names the system and the rows depend on the
// platform.
TEST(SystemDataView, HeaderAndRowsFromTheStoredReport) {
    for (const Platform* platform : {&Platform::forLinux(), &Platform::forMacOS()}) {
        SCOPED_TRACE(platform->systemName.toStdString());
        FixtureModel fixture(*platform);
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        AppModel& model = fixture.started();
        SystemDataView view(model);
        EXPECT_EQ(view.header()->titleLabel()->text(), QStringLiteral("System Data"));
        EXPECT_EQ(view.header()->subtitleLabel()->text(),
                  QStringLiteral("Space outside your own files and apps. ") + platform->systemName +
                      QStringLiteral(" manages most of it by itself."));
        // The rows add up to the System Data figure of the sidebar and Home.
        const std::int64_t figure = model.diskSummary().systemDataBytes();
        // Passing the summary's figure makes the rows add up to it exactly, and the loop below
        // checks that sum.
        const auto expected = systemDataRows(model.report(), *platform, figure);
        std::int64_t sum = 0;
        for (const SystemDataRow& row : expected)
            sum += row.bytes;
        EXPECT_EQ(sum, figure);
        const auto names = view.findChildren<QLabel*>(QStringLiteral("systemDataName"));
        ASSERT_EQ(names.size(), expected.size());
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i]->text(), expected[i].name);
            // Names are plain text, so an area id or path is never read as markup.
            EXPECT_EQ(names[i]->textFormat(), Qt::PlainText);
        }
    }
}

} // namespace
