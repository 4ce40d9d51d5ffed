/*
 * Tests HeadlineCheck, which decides whether a plan's headline may be shown as it is.
 * headlineNumber reads one number in which commas and dots can be thousands or decimal marks.
 * headlineFigures pulls out sizes in decimal units and percentages. headlineFiguresMatch compares
 * those figures with known byte and percent values within set tolerances. fallbackHeadline writes
 * the program's own sentence about the disk and the one-click clean. checkedHeadline ties these
 * together with a plan, the disk figures, an optional scan report, the home and the platform. The
 * sample plan's sums all lie apart by more than the tolerance, so each headline names one known
 * figure or none.
 */
#include "plan/HeadlineCheck.h"

#include "PlanTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using namespace qm::HeadlineCheck;
using Operation = AIAction::Operation;

namespace {

// ---- numbers ----

struct NumberCase {
    const char* name;
    QString text;
    // nullopt where the text must not be read as a number.
    std::optional<double> number;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class HeadlineNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(HeadlineNumber, ReadsSeparatorsAsPeopleWriteThem) {
    EXPECT_EQ(headlineNumber(GetParam().text), GetParam().number);
}

// One separator followed by exactly three digits groups thousands, so 1.234 and 12.500 are whole
// numbers while 2,5 and 12.3456 are decimals. With both marks present, the last one is the decimal
// mark, as in 1.234,5 and 1,234.5. Uneven groups, two decimal marks, a leading blank, non-ASCII
// digits, 400 nines (beyond a double's range) and "inf" give nullopt. A leading separator reads as
// a decimal: ",5" is 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlineNumber,
    testing::Values(NumberCase{"Plain", "42", 42}, NumberCase{"CommaThousands", "1,234", 1234},
                    NumberCase{"DotThousands", "1.234", 1234},
                    NumberCase{"ManyThousands", "1,234,567", 1234567},
                    NumberCase{"CommaDecimal", "2,5", 2.5}, NumberCase{"DotDecimal", "2.5", 2.5},
                    NumberCase{"FourDecimals", "12.3456", 12.3456},
                    NumberCase{"ThreeDigitsAfterADotGroupThousands", "12.500", 12500},
                    NumberCase{"DotThousandsCommaDecimal", "1.234,5", 1234.5},
                    NumberCase{"CommaThousandsDotDecimal", "1,234.5", 1234.5},
                    NumberCase{"TwoDecimalMarks", "1.5.2", std::nullopt},
                    NumberCase{"UnevenGroups", "1,23,456", std::nullopt},
                    NumberCase{"LeadingSeparator", ",5", 0.5},
                    NumberCase{"LeadingBlank", " 5", std::nullopt},
                    NumberCase{"Empty", "", std::nullopt},
                    NumberCase{"OtherScriptDigits", "\u0661\u0662", std::nullopt},
                    NumberCase{"TooLarge", QString(400, u'9'), std::nullopt},
                    NumberCase{"Infinity", "inf", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- figures of a headline ----

struct FiguresCase {
    const char* name;
    QString headline;
    // Sizes in bytes, then percentages, each in the order they appear in the headline.
    Figures figures;
};

void PrintTo(const FiguresCase& c, std::ostream* os) {
    *os << c.name;
}

class HeadlineFigures : public testing::TestWithParam<FiguresCase> {};

TEST_P(HeadlineFigures, AreTheSizesAndPercentagesInOrder) {
    EXPECT_EQ(headlineFigures(GetParam().headline), GetParam().figures);
}

// Only upper-case decimal units count, TB to KB as 1e12 to 1e3, so gb, GiB and Gb give nothing. A
// unit followed by a letter of any script, a combining mark, an underscore or a digit is part of a
// word. Superscript and subscript digits after a unit are footnote marks, and the figure is kept.
// A blank, a no-break space or a narrow no-break space may separate a number from its unit or %. A
// number that can't be read is skipped and the rest of the headline is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlineFigures,
    testing::Values(
        FiguresCase{"SizesAndPercentages",
                    "Free 12 GB, 1,5 TB and 300MB; the disk is 85 % full.",
                    {{12e9, 1.5e12, 300e6}, {85}}},
        FiguresCase{"EveryUnit", "1 TB 2 GB 3 MB 4 KB", {{1e12, 2e9, 3e6, 4e3}, {}}},
        FiguresCase{"PercentWithoutBlank", "Down to 70,5%.", {{}, {70.5}}},
        FiguresCase{"LowerCaseAndBinaryUnitsAreNoFigures", "12 gb, 12 GiB, 12 Gb", {}},
        FiguresCase{"UnitInsideAWord", "12 GBs", {}},
        FiguresCase{"UnitBeforeALetterOfAnotherScript", "12 GB\u00e9", {}},
        FiguresCase{"UnitBeforeACombiningMark", "12 GB\u0301", {}},
        FiguresCase{"UnitBeforeAnUnderscore", "12 GB_x", {}},
        FiguresCase{"UnitBeforeADigit", "12 GB2", {}},
        // A footnote mark follows the unit; the figure is still read.
        FiguresCase{"SuperscriptAfterTheUnit", "Frees 900 GB\u00b9", {{900e9}, {}}},
        FiguresCase{"SuperscriptTwoAfterTheUnit", "4 TB\u00b2 and 2 MB\u2075", {{4e12, 2e6}, {}}},
        FiguresCase{"SubscriptAfterTheUnit", "3 KB\u2081", {{3e3}, {}}},
        FiguresCase{"NoBreakSpaceBeforeTheUnit", "12\u00a0GB and 3\u202f%", {{12e9}, {3}}},
        FiguresCase{"UnreadableNumberIsSkipped", "1.5.2 GB then 2 GB", {{2e9}, {}}},
        FiguresCase{"OtherScriptDigitsAreSkipped", "\u0661\u0662 GB", {}},
        FiguresCase{"NoFigures", "Tidy up your downloads.", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- matching ----

struct MatchCase {
    const char* name;
    QString headline;
    // Known byte totals. Any one of them may match a headline size.
    std::vector<std::int64_t> bytes;
    std::vector<double> percentages;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class FiguresMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(FiguresMatch, WithinTheTolerances) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(headlineFiguresMatch(c.headline, c.bytes, c.percentages), c.matches);
}

// Every size in the headline must be near at least one byte value. Large figures allow 5%: 11.5 GB
// is 4.2% off 12 GB and passes, while 11 GB is 8.3% off and fails. Small figures use a fixed floor
// instead: 100 MB accepts 150 MB but not 170 MB. Percentages allow two points either way: 83 and
// 87 pass for 85, and 82.9 fails. Zero and negative values never match. A figure with nothing to
// compare against fails. A headline with no readable figures passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiguresMatch,
    testing::Values(MatchCase{"SmallFigureUsesTheFloor", "100 MB", {150'000'000}, {}, true},
                    MatchCase{"SmallFigureBeyondTheFloor", "100 MB", {170'000'000}, {}, false},
                    MatchCase{"AnotherFigureIsNear", "100 MB", {170'000'000, 90'000'000}, {}, true},
                    MatchCase{"LargeFigureUsesFivePercent", "12 GB", {11'500'000'000}, {}, true},
                    MatchCase{"LargeFigureBeyondFivePercent", "12 GB", {11'000'000'000}, {}, false},
                    MatchCase{"EverySizeMustMatch", "12 GB and 40 GB", {12'000'000'000}, {}, false},
                    MatchCase{"ZeroAndNegativeFiguresNeverMatch", "0 KB", {0, -5}, {}, false},
                    MatchCase{"SizesButNoFigures", "1 GB", {}, {}, false},
                    MatchCase{"PercentageWithinTwoPoints", "85 %", {}, {83}, true},
                    MatchCase{"PercentageAboveByTwo", "85 %", {}, {87}, true},
                    MatchCase{"PercentageBeyondTwoPoints", "85 %", {}, {82.9}, false},
                    MatchCase{"PercentageButNoneAllowed", "85 %", {1}, {}, false},
                    MatchCase{"NoFiguresAlwaysPass", "Tidy up.", {}, {}, true},
                    MatchCase{"UnreadFiguresNeverFail", "12 gb and 1.5.2 GB", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the program's own headline ----

struct FallbackCase {
    const char* name;
    // Disk size and free bytes, then the one-click total and the part of it that goes to the
    // Trash.
    std::int64_t total;
    std::int64_t free;
    std::int64_t oneClick;
    std::int64_t trash;
    QString headline;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class FallbackHeadline : public testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackHeadline, SaysHowFullTheDiskIsAndWhatOneClickFrees) {
    const FallbackCase& c = GetParam();
    EXPECT_EQ(fallbackHeadline(c.total, c.free, c.oneClick, c.trash), c.headline);
}

// Added when the one-click figure is zero or negative. The leading blank separates it from the
// first sentence.
const QString kNothingTicked =
    " Nothing is ticked for the one-click clean yet; look through your plan to choose.";
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The full share is (total - free) / total, rounded half away from zero. With total 8 and free 7
// it is 12.5%, shown as 13%; 1000 and 996 give 0.4%, shown as 0%. A zero total and free above
// total both show 0%, and zero free bytes read "Zero KB". Sizes use three significant digits in
// decimal units, so 2,340,000,000 bytes is 2.34 GB. A nonzero Trash figure adds its own clause.
INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackHeadline,
    testing::Values(
        FallbackCase{"NothingTicked", 500'000'000'000, 100'000'000'000, 0, 0,
                     "Your disk is 80% full (100 GB free)." + kNothingTicked},
        FallbackCase{"OneClick", 500'000'000'000, 100'000'000'000, 2'340'000'000, 0,
                     "Your disk is 80% full (100 GB free). The one-click clean frees 2.34 GB."},
        FallbackCase{"OneClickWithTrash", 500'000'000'000, 100'000'000'000, 2'340'000'000,
                     840'000'000,
                     "Your disk is 80% full (100 GB free). The one-click clean frees 2.34 GB, "
                     "840 MB of it once you empty the Trash."},
        FallbackCase{"HalfRoundsAwayFromZero", 8, 7, 0, 0,
                     "Your disk is 13% full (7 bytes free)." + kNothingTicked},
        FallbackCase{"BelowHalfRoundsDown", 1000, 996, 0, 0,
                     "Your disk is 0% full (996 bytes free)." + kNothingTicked},
        FallbackCase{"ZeroTotal", 0, 0, 0, 0,
                     "Your disk is 0% full (Zero KB free)." + kNothingTicked},
        FallbackCase{"MoreFreeThanTotal", 100, 500, 0, 0,
                     "Your disk is 0% full (500 bytes free)." + kNothingTicked},
        FallbackCase{"NegativeOneClick", 100, 50, -5, 0,
                     "Your disk is 50% full (50 bytes free)." + kNothingTicked},
        // Absurd figures neither overflow nor crash.
        FallbackCase{"AbsurdFigures", 1, kMin, kMax, 0,
                     "Your disk is 922337203685477580800% full (-9.22 EB free). The one-click "
                     "clean frees 9.22 EB."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the whole check ----

const QString kHome = "/Users/anna";
// 400 of 500 GB used, so the fallback reads 80% full with 100 GB free.
constexpr std::int64_t kTotal = 500'000'000'000;
constexpr std::int64_t kFree = 100'000'000'000;

// Sets the size and pre-selection on a copy, pre-selected by default. A nullopt size adds nothing
// to any sum.
AIAction sized(AIAction action, std::optional<std::int64_t> bytes, bool preselected = true) {
    action.bytes = bytes;
    action.preselected = preselected;
    return action;
}

// One-click: 2 GB deleted, 30 GB to the Trash (10 GB of it an app), a 4 GB
// tool command, and on a Mac 8 GB that only an administrator may delete (by
// hand elsewhere); pre-selected but not one-click: 16 GB to open by hand, a
// 32 GB command the program can't run. Not pre-selected: 200 GB. The figures
// lie apart by more than the tolerance, so each case names one.
AIPlan samplePlan(const QString& headline) {
    using test::planAction;
    // Sums used by the cases. One-click on macOS is 2+20+10+4+8 = 44 GB, and on Linux 36 GB,
    // because the shared cache "e" is manual there. The Trash part is b+c = 30 GB. Everything
    // pre-selected on macOS is 44+16+32 = 92 GB.
    AIPlan plan;
    plan.headline = headline;
    plan.actions = {
        sized(planAction(Operation::Delete{{kHome + "/Library/Caches/a"}, true}, "a"),
              2'000'000'000),
        sized(planAction(Operation::Trash{{kHome + "/Downloads/b.dmg"}}, "b"), 20'000'000'000),
        sized(planAction(Operation::UninstallApp{kHome + "/Applications/C.app", {}, {}}, "c"),
              10'000'000'000),
        sized(planAction(test::command("npm.cache_clean"), "d"), 4'000'000'000),
        sized(planAction(Operation::Delete{{"/Library/Caches/com.example.app"}, true}, "e"),
              8'000'000'000),
        sized(planAction(Operation::Open{"System Settings", {"Look"}}, "f"), 16'000'000'000),
        sized(planAction(test::command("made.up"), "g"), 32'000'000'000),
        sized(planAction(Operation::Delete{{kHome + "/Library/Caches/h"}, true}, "h"),
              200'000'000'000, false),
        sized(planAction(Operation::Delete{{kHome + "/Library/Caches/i"}, true}, "i"),
              std::nullopt),
    };
    return plan;
}

// Scanner figures that match none of the plan sums or kTotal and kFree: 21 GB purgeable, and 250
// of 1000 GB used is 25%. Only cases that pass the report may name them.
ScanReport reportWithDisk() {
    ScanReport report;
    ScanReport::Disk disk;
    disk.totalBytes = 1'000'000'000'000;
    disk.usedBytes = 250'000'000'000;
    disk.freeBytes = 700'000'000'000;
    disk.containerUsedBytes = 260'000'000'000;
    disk.purgeableBytesEstimate = 21'000'000'000;
    disk.systemVolumeUsedBytes = 11'000'000'000;
    report.disk = disk;
    return report;
}

struct CheckCase {
    const char* name;
    QString headline;
    bool kept; // else the fallback
    const Platform* platform = &Platform::forMacOS();
    bool withReport = false;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckedHeadline : public testing::TestWithParam<CheckCase> {};

const Platform* mac = &Platform::forMacOS();
const Platform* linux_ = &Platform::forLinux();

// The report is handed over only when withReport is set, so the same headline can pass with it and
// fail without it.
TEST_P(CheckedHeadline, KeepsAHeadlineWhoseFiguresAreKnown) {
    const CheckCase& c = GetParam();
    const ScanReport report = reportWithDisk();
    const QString shown = checkedHeadline(samplePlan(c.headline), kTotal, kFree,
                                          c.withReport ? &report : nullptr, kHome, *c.platform);
    // On a Mac the administrator's delete is one click too.
    const std::int64_t oneClick = c.platform == mac ? 44'000'000'000 : 36'000'000'000;
    EXPECT_EQ(shown.toStdString(),
              (c.kept ? c.headline : fallbackHeadline(kTotal, kFree, oneClick, 30'000'000'000))
                  .toStdString());
}

// Known figures are the disk's 500 GB, its 100 GB free, its 400 GB used and 80% full. They also
// include the one-click totals (44 GB on macOS, 36 GB on Linux), the Trash part of 30 GB, and
// one-click without the Trash, 44-30 = 14 GB. Pre-selected totals count too: 92 GB, and 92-30 = 62
// GB without the Trash. The 200 GB not pre-selected is unknown, and 44 GB is unknown on Linux. An
// empty headline is replaced. A footnote mark leaves the figure to be judged: 900 GB fails and 100
// GB passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedHeadline,
    testing::Values(CheckCase{"Empty", "", false},
                    CheckCase{"NoFigures", "Tidy up your caches.", true},
                    CheckCase{"Total", "Your 500 GB disk", true},
                    CheckCase{"Free", "100 GB free", true}, CheckCase{"Used", "400 GB used", true},
                    CheckCase{"UsedShare", "80 % full", true},
                    CheckCase{"OneClickWithAdministrator", "44 GB in one click", true, mac},
                    CheckCase{"OneClickWithoutAdministrator", "36 GB in one click", true, linux_},
                    CheckCase{"AdministratorFigureOnLinux", "44 GB in one click", false, linux_},
                    CheckCase{"OneClickTrash", "30 GB to the Trash", true},
                    CheckCase{"OneClickWithoutTrash", "14 GB at once", true, mac},
                    CheckCase{"Preselected", "92 GB ticked", true},
                    CheckCase{"PreselectedWithoutTrash", "62 GB for good", true},
                    CheckCase{"NotPreselected", "200 GB more", false},
                    CheckCase{"UnknownFigure", "Free 1 GB and 80 %", false},
                    CheckCase{"UnknownFigureWithAFootnote", "Frees 900 GB\u00b9", false},
                    CheckCase{"KnownFigureWithAFootnote", "Frees 100 GB\u00b9", true},
                    CheckCase{"ScannersDiskFigure", "21 GB purgeable", true, mac, true},
                    CheckCase{"ScannersDiskFigureWithoutReport", "21 GB purgeable", false},
                    CheckCase{"ScannersShare", "25 % used", true, mac, true},
                    CheckCase{"ScannersShareWithoutReport", "25 % used", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no actions, the one-click sum is zero, so the fallback with the nothing-ticked sentence is
// shown.
TEST(CheckedHeadline, NothingOneClickSaysNothingIsTicked) {
    using test::planAction;
    AIPlan plan;
    plan.headline = "Free 1 TB now";
    EXPECT_EQ(checkedHeadline(plan, kTotal, kFree, nullptr, kHome, *mac),
              "Your disk is 80% full (100 GB free)." + kNothingTicked);
    // Pre-selected actions without an item, or with a manual one.
    plan.actions = {
        sized(planAction(Operation::Open{"System Settings", {"Look"}}, "a"), 5'000'000'000),
        sized(planAction(Operation::Delete{{"/etc/x"}, true}, "b"), 5'000'000'000)};
    EXPECT_EQ(checkedHeadline(plan, kTotal, kFree, nullptr, kHome, *mac),
              "Your disk is 80% full (100 GB free)." + kNothingTicked);
}

TEST(CheckedHeadline, AbsurdSizesSaturate) {
    using test::planAction;
    AIPlan plan;
    plan.headline = "Free 9,223,372 TB";
    // Two INT64_MAX Trash sizes saturate to INT64_MAX, about 9,223,372 TB, which this headline
    // matches within the tolerance.
    plan.actions = {sized(planAction(Operation::Trash{{kHome + "/Downloads/a"}}, "a"), kMax),
                    sized(planAction(Operation::Trash{{kHome + "/Downloads/b"}}, "b"), kMax)};
    // The one-click sum stops at the 64-bit limit, which the headline states.
    EXPECT_EQ(checkedHeadline(plan, kTotal, kFree, nullptr, kHome, *mac), plan.headline);
    plan.headline = "Free 1 GB";
    // With extreme disk figures the fallback still receives the saturated one-click and Trash
    // sums, both INT64_MAX.
    EXPECT_EQ(checkedHeadline(plan, kMax, kMin, nullptr, kHome, *mac).toStdString(),
              fallbackHeadline(kMax, kMin, kMax, kMax).toStdString());
}

TEST(CheckedHeadline, FromTheReportsDiskSummary) {
    ScanReport report = reportWithDisk();
    // The container's free bytes, 600 GB, replace freeBytes in the fallback, and the total is the
    // report's 1000 GB.
    report.disk->containerFreeBytes = 600'000'000'000;
    // The disk summary's free space is the container's; in the home given
    // the deletion is one click.
    AIPlan plan = samplePlan("Free 1 GB");
    // On Linux the shared cache is manual, so one-click is 36 GB with 30 GB to the Trash.
    EXPECT_EQ(checkedHeadline(plan, &report, *linux_, kHome),
              fallbackHeadline(1'000'000'000'000, 600'000'000'000, 36'000'000'000, 30'000'000'000));
    // Under another home nothing of the plan is inside it, so nothing is one click.
    EXPECT_EQ(checkedHeadline(plan, &report, *linux_, "/Users/bob"),
              fallbackHeadline(1'000'000'000'000, 600'000'000'000, 4'000'000'000, 0));
    // No report: no disk figures.
    EXPECT_EQ(checkedHeadline(plan, nullptr, *linux_, kHome),
              fallbackHeadline(0, 0, 36'000'000'000, 30'000'000'000));
}

} // namespace
