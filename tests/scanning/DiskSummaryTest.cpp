/*
 * Tests for DiskSummary::make, which splits a scan report's disk figures into named, coloured
 * slices: applications, your files, app data, system data and the platform's own system slice.
 * Each case builds a ScanReport with the report and disk helpers, passes it through summaryOf the
 * way the program does, and flattens the result with slicesOf so that order, names and sizes can
 * be compared in one step. The table cases cover how slices are picked and which are dropped; the
 * standalone tests cover a missing report, the volume name, colours and which home is used.
 */
#include "scanning/DiskSummary.h"

#include "platform/VolumeName.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// Extreme values for the SaturatesHugeSums case, whose sums must clamp rather than wrap.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The home passed to make when the report has no host. WithoutHostHomeTheRealHomeCounts and
// DiskSummaryHome depend on it differing from alex.
const QString kFallbackHome = QStringLiteral("/Users/real");

using Slices = std::vector<std::pair<QString, std::int64_t>>;

// The summary as the program asks for it: in the report's host home, else the
// user's own.
DiskSummary summaryOf(const ScanReport* report, const Platform& platform,
                      const std::optional<QString>& volumeName) {
    // The DiskSummaryHome cases need a report with an empty host home to read the same as one with
    // kFallbackHome, not only a report with no host at all.
    const QString home = report ? report->hostHome().value_or(kFallbackHome) : kFallbackHome;
    return DiskSummary::make(report, platform, volumeName, home);
}

// Drops each category's colour so the table cases can compare slices by name and size, in order.
Slices slicesOf(const DiskSummary& summary) {
    Slices slices;
    for (const DiskSummary::Category& c : summary.categories)
        slices.emplace_back(c.name, c.bytes);
    return slices;
}

// The system-volume figure defaults to absent, so most cases have no macOS or Linux slice.
ScanReport::Disk disk(std::optional<std::int64_t> total, std::optional<std::int64_t> free,
                      std::optional<std::int64_t> system = std::nullopt) {
    ScanReport::Disk d;
    d.totalBytes = total;
    d.freeBytes = free;
    d.systemVolumeUsedBytes = system;
    return d;
}

ScanReport report(const QString& home, ScanReport::Disk d,
                  std::vector<ScanReport::SizedPath> topFolders = {},
                  std::vector<ScanReport::Area> areas = {}) {
    ScanReport r;
    // emplace() creates the host first, so every report built here has a host home unless a test
    // resets it.
    r.host.emplace().home = home;
    r.disk = std::move(d);
    r.topFolders = std::move(topFolders);
    r.areas = std::move(areas);
    return r;
}

// One row of the slice table. Total and free are the figures the summary must show, which can
// differ from the disk's own fields (see ContainerTotalPlainFree).
struct Case {
    const char* name;
    const Platform& platform;
    ScanReport report;
    std::int64_t total;
    std::int64_t free;
    Slices slices;
};

class DiskSummaryTest : public testing::TestWithParam<Case> {};

TEST_P(DiskSummaryTest, Slices) {
    const Case& c = GetParam();
    // The volume name is always given, so the profile's fallback name is never used here.
    const DiskSummary s = summaryOf(&c.report, c.platform, QStringLiteral("Data"));
    EXPECT_EQ(s.volumeName, "Data");
    EXPECT_EQ(s.total, c.total);
    EXPECT_EQ(s.free, c.free);
    EXPECT_EQ(slicesOf(s), c.slices);
}

const Platform& mac = Platform::forMacOS();
const Platform& lin = Platform::forLinux();
const QString alex = QStringLiteral("/Users/alex");

// Total comes from the container (1000) while free stays at 100. Used is 900, and with nothing
// else found it all lands in System Data.
ScanReport containerFigures() {
    ScanReport::Disk d = disk(500, 100);
    d.containerTotalBytes = 1000;
    return report(alex, d);
}

// Only the first applications area (100) counts. The home area's 700 is not a slice, so System
// Data gets 1000 − 100 = 900.
ScanReport twoApplicationAreas() {
    return report(alex, disk(1000, 0), {},
                  {{"home", std::nullopt, 700},
                   {"applications", "/Applications", 100},
                   {"applications", "/Applications", 300}});
}

// Worked example for AllFiveSlicesInOrder: used is 1000 − 100 = 900. The two Library entries add
// up to 60 + 40 = 100 of app data, Documents gives 200 of your files, and /Applications lies
// outside the home, so it is ignored. That leaves 900 − 300 − 200 − 100 − 150 = 150 of System
// Data. In NegativeSliceLeftOutButSubtracted the negatives are still subtracted, giving 1000 + 100
// + 50 = 1150. In LinuxDotFoldersAreAppData, Library counts as your files: 1000 − 10 − 225 − 150 =
// 615.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskSummaryTest,
    testing::Values(
        Case{"AllFiveSlicesInOrder",
             mac,
             report(alex, disk(1000, 100, 150),
                    {{alex + "/Library/", 40},
                     {alex + "/Library/Caches", 60},
                     {alex + "/Documents", 200},
                     {"/Applications", 999}},
                    {{"applications", "/Applications", 300}}),
             1000,
             100,
             {{"Applications", 300},
              {"Your files", 200},
              {"App data", 100},
              {"System Data", 150},
              {"macOS", 150}}},
        // The container total is taken while free falls back to the plain figure.
        Case{"ContainerTotalPlainFree", mac, containerFigures(), 1000, 100, {{"System Data", 900}}},
        Case{"FreeAboveTotal", mac, report(alex, disk(100, 500, 0)), 100, 500, {}},
        Case{"LibraryWithoutSlashIsYourFiles",
             mac,
             report(alex, disk(1000, 0), {{alex + "/Library", 400}}),
             1000,
             0,
             {{"Your files", 400}, {"System Data", 600}}},
        Case{"OverlapsCountTwice",
             mac,
             report(alex, disk(1000, 0), {{alex + "/Movies", 300}, {alex + "/Movies/Old", 200}}),
             1000,
             0,
             {{"Your files", 500}, {"System Data", 500}}},
        Case{"FirstApplicationsAreaOnly",
             mac,
             twoApplicationAreas(),
             1000,
             0,
             {{"Applications", 100}, {"System Data", 900}}},
        Case{"SlicesAboveUsed",
             mac,
             report(alex, disk(1000, 900, 80), {{alex + "/Documents", 70}}),
             1000,
             900,
             {{"Your files", 70}, {"macOS", 80}}},
        Case{"NegativeSliceLeftOutButSubtracted",
             mac,
             report(alex, disk(1000, 0, -100), {{alex + "/Documents", -50}}),
             1000,
             0,
             {{"System Data", 1150}}},
        Case{"OutsideHomeInNeither",
             mac,
             report(alex, disk(1000, 0), {{"/Users/alexandra/Documents", 300}, {"/opt", 100}}),
             1000,
             0,
             {{"System Data", 1000}}},
        Case{"LinuxDotFoldersAreAppData",
             lin,
             report("/home/alex", disk(1000, 0, 0),
                    {{"/home/alex/.cache", 100},
                     {"/home/alex/.local", 50},
                     {"/home/alex/Documents", 200},
                     {"/home/alex/Library", 25}},
                    {{"applications", "/usr/share/applications", 10}}),
             1000,
             0,
             {{"Applications", 10}, {"Your files", 225}, {"App data", 150}, {"System Data", 615}}},
        Case{"LinuxSystemSliceLabel",
             lin,
             report("/home/alex", disk(1000, 400, 200)),
             1000,
             400,
             {{"System Data", 400}, {"Linux", 200}}},
        // Absurd figures saturate instead of overflowing.
        Case{"SaturatesHugeSums",
             mac,
             report(alex, disk(kMax, kMin, kMin),
                    {{alex + "/a", kMax}, {alex + "/b", kMax}, {alex + "/Library/c", kMin}},
                    {{"applications", std::nullopt, kMax}}),
             kMax,
             kMin,
             {{"Applications", kMax}, {"Your files", kMax}, {"System Data", kMax}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A null report yields zero totals and no slices on either platform, yet it still keeps the given
// volume name.
TEST(DiskSummaryTest, NoReport) {
    for (const Platform* platform : {&mac, &lin}) {
        const DiskSummary s = summaryOf(nullptr, *platform, QStringLiteral("Data"));
        EXPECT_EQ(s.volumeName, "Data");
        EXPECT_EQ(s.total, 0);
        EXPECT_EQ(s.free, 0);
        EXPECT_TRUE(s.categories.empty());
    }
}

// With no name, or an empty one, the platform's profile name is used. The report's own volume
// field is ignored.
TEST(DiskSummaryTest, VolumeNameFallsBackToTheProfile) {
    ScanReport r = report(alex, disk(10, 5));
    r.disk->volume = QStringLiteral("From the report"); // never used
    EXPECT_EQ(summaryOf(&r, mac, std::nullopt).volumeName, "Macintosh HD");
    EXPECT_EQ(summaryOf(&r, mac, QString()).volumeName, "Macintosh HD");
    EXPECT_EQ(summaryOf(&r, lin, std::nullopt).volumeName, "Linux");
    // The running system's answer: its label or the fallback, never the mount path.
    const QString name = summaryOf(&r, lin, rootVolumeName()).volumeName;
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, "/");
}

// Colours are assigned by position in the slice order, so the first five slices get these five
// shades in turn.
TEST(DiskSummaryTest, ColoursFollowTheSlice) {
    const ScanReport r =
        report(alex, disk(100, 0, 5), {{alex + "/Documents", 10}, {alex + "/Library/x", 20}},
               {{"applications", std::nullopt, 30}});
    const DiskSummary s = summaryOf(&r, mac, std::nullopt);
    ASSERT_EQ(s.categories.size(), 5u);
    const DiskSummary::Color expected[] = {
        {47, 54, 64}, {78, 88, 102}, {108, 119, 133}, {169, 177, 188}, {200, 205, 211}};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(s.categories[i].color, expected[i]) << s.categories[i].name.toStdString();
}

// With no host, kFallbackHome is the home, so its Documents counts (300). alex's Documents is then
// outside the home and falls into System Data: 1000 − 300 = 700.
TEST(DiskSummaryTest, WithoutHostHomeTheRealHomeCounts) {
    ScanReport r = report(alex, disk(1000, 0));
    r.host.reset();
    r.topFolders = {{kFallbackHome + "/Documents", 300}, {alex + "/Documents", 200}};
    EXPECT_EQ(slicesOf(summaryOf(&r, mac, std::nullopt)),
              (Slices{{"Your files", 300}, {"System Data", 700}}));
}

struct HomeCase {
    const char* name;
    std::optional<QString> hostHome; // nothing: no host at all
};

class DiskSummaryHome : public testing::TestWithParam<HomeCase> {};

// A report that names no usable home is read with the home it is given, the
// same as a report that names that home.
TEST_P(DiskSummaryHome, ReadLikeTheGivenHome) {
    // Builds the same report each time, changing only the host home: a value sets it and nothing
    // removes the host.
    const auto withHome = [&](const std::optional<QString>& home) {
        ScanReport r = report(alex, disk(1000, 0),
                              {{kFallbackHome + "/Documents", 300},
                               {kFallbackHome + "/Library/Caches", 100},
                               {"/opt/tools", 50}});
        if (home)
            r.host->home = *home;
        else
            r.host.reset();
        return slicesOf(summaryOf(&r, mac, std::nullopt));
    };
    // /opt/tools lies outside every home, so System Data is 1000 − 300 − 100 = 600.
    const Slices expected{{"Your files", 300}, {"App data", 100}, {"System Data", 600}};
    EXPECT_EQ(withHome(kFallbackHome), expected);
    EXPECT_EQ(withHome(GetParam().hostHome), expected);
}

// Both an empty home and a missing host must match the result for an explicit kFallbackHome.
INSTANTIATE_TEST_SUITE_P(Cases, DiskSummaryHome,
                         testing::Values(HomeCase{"EmptyHostHome", QString()},
                                         HomeCase{"NoHostHome", std::nullopt}),
                         [](const testing::TestParamInfo<HomeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace qm
