/*
 * Tests how scan progress is computed and reported. ScanProgress::measured maps the bytes walked
 * against a used-space figure onto a percent and a message. ScanService::handleScannerLine sorts
 * each scanner output line into a progress event, an ignored line or a diagnostic. LastProgress
 * keeps the reported percent from falling or passing 100, and ScanError builds the failure texts.
 * LineRun ties the middle two together, sending every parsed percent through one LastProgress and
 * collecting diagnostics in a deque.
 */
#include "scanning/ScanProgress.h"

#include "scanning/LastProgress.h"
#include "scanning/ScanError.h"
#include "scanning/ScanService.h"

#include <deque>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace qm;

namespace {

struct MeasuredCase {
    const char* name;
    std::int64_t bytes;
    // A missing, zero or negative figure yields 0 percent whatever the bytes.
    std::optional<std::int64_t> used;
    int percent;
};

// Names the case in test listings.
void PrintTo(const MeasuredCase& c, std::ostream* os) {
    *os << c.name;
}

class Measured : public testing::TestWithParam<MeasuredCase> {};

TEST_P(Measured, MapsTheWalkOntoAtMost77Percent) {
    // From the cases, 500 of 1000 bytes gives 40 and 499 gives 39, while all of it, more than it,
    // or both figures at INT64_MAX all stop at 77.
    EXPECT_EQ(ScanProgress::measured(GetParam().bytes, GetParam().used).percent,
              GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, Measured,
                         testing::Values(MeasuredCase{"NoUsedFigure", 500, std::nullopt, 0},
                                         MeasuredCase{"UsedZero", 500, 0, 0},
                                         MeasuredCase{"UsedNegative", 500, -1, 0},
                                         MeasuredCase{"Nothing", 0, 1000, 0},
                                         MeasuredCase{"Half", 500, 1000, 40},
                                         MeasuredCase{"JustBelowHalf", 499, 1000, 39},
                                         MeasuredCase{"AllOfIt", 1000, 1000, 77},
                                         MeasuredCase{"MoreThanUsed", 5000, 1000, 77},
                                         MeasuredCase{"NegativeBytes", -5, 1000, 0},
                                         MeasuredCase{"HugeFigures", INT64_MAX, INT64_MAX, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Measured, SaysHowMuchWasMeasured) {
    EXPECT_EQ(ScanProgress::measured(1'500'000, 10'000'000).message, "Measured 1.5 MB so far");
    // With no used figure the message still reports the bytes, and zero is written as Zero KB.
    EXPECT_EQ(ScanProgress::measured(0, std::nullopt).message, "Measured Zero KB so far");
}

// Feeds lines through handleScannerLine and records what reaches the stream.
struct LineRun {
    std::vector<ScanProgress> events;
    std::deque<QString> diagnostics;
    // LastProgress forwards every report to events, so one line adds at most one event.
    LastProgress progress{[this](const ScanProgress& p) { events.push_back(p); }};

    // from and to bound the range onto which the scanner's own 0 to 100 percent is mapped; every
    // line shares the same progress and diagnostics.
    void feed(const std::vector<QByteArray>& lines, int from, int to) {
        for (const QByteArray& line : lines)
            ScanService::handleScannerLine(line, from, to, progress, diagnostics);
    }
};

struct LineCase {
    const char* name;
    QByteArray line;
    int from;
    std::optional<ScanProgress> event; // nothing: the line is not progress
    // Whether the line lands in the diagnostics deque.
    bool diagnostic;
};

// Names the case in test listings.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ScannerLine : public testing::TestWithParam<LineCase> {};

TEST_P(ScannerLine, IsProgressIgnoredOrDiagnostic) {
    LineRun run;
    // Each case maps its percent onto from..100. For example, Middle gives 80 + 20 × 50 / 100 =
    // 90, and FallbackRange gives 37 + 63 × 50 / 100 = 68.5, kept as 68.
    run.feed({GetParam().line}, GetParam().from, 100);
    if (GetParam().event) {
        ASSERT_EQ(run.events.size(), 1u);
        EXPECT_EQ(run.events[0], *GetParam().event);
    } else {
        EXPECT_TRUE(run.events.empty());
    }
    EXPECT_EQ(run.diagnostics.size(), GetParam().diagnostic ? 1u : 0u);
}

// Percents above 100 map to the top of the range and negatives map to from. Blanks may precede the
// number, which must be a whole signed number followed by a blank or the line's end. Everything
// after that one blank is the message, blanks included. Any other text after @progress makes the
// line a diagnostic. @done lines and empty lines are ignored, and any other text is a diagnostic.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerLine,
    testing::Values(
        LineCase{"Middle", "@progress 50 Reading apps", 80, ScanProgress{90, "Reading apps"},
                 false},
        LineCase{"FallbackRange", "@progress 50 Reading apps", 37, ScanProgress{68, "Reading apps"},
                 false},
        LineCase{"AboveHundred", "@progress 150 x", 80, ScanProgress{100, "x"}, false},
        LineCase{"Negative", "@progress -3 x", 80, ScanProgress{80, "x"}, false},
        LineCase{"PlusSign", "@progress +5 x", 0, ScanProgress{5, "x"}, false},
        LineCase{"NoMessage", "@progress 20", 0, ScanProgress{20, ""}, false},
        LineCase{"BlanksKeptInMessage", "@progress   7  two  blanks ", 0,
                 ScanProgress{7, " two  blanks "}, false},
        LineCase{"UnicodeMessage", "@progress 1 Caf\xc3\xa9", 0, ScanProgress{1, "Café"}, false},
        LineCase{"NotANumber", "@progress abc", 80, std::nullopt, true},
        LineCase{"NumberWithJunk", "@progress 5x done", 80, std::nullopt, true},
        LineCase{"Overflow", "@progress 99999999999999999999 x", 80, std::nullopt, true},
        LineCase{"NothingAfterPrefix", "@progress ", 80, std::nullopt, true},
        LineCase{"OnlySign", "@progress - x", 80, std::nullopt, true},
        LineCase{"NoBlankAfterPrefix", "@progress", 80, std::nullopt, true},
        LineCase{"Prefixed", "@progressive 5", 80, std::nullopt, true},
        LineCase{"Done", "@done", 80, std::nullopt, false},
        LineCase{"DoneWithText", "@done writing", 80, std::nullopt, false},
        LineCase{"Empty", "", 80, std::nullopt, false},
        LineCase{"Plain", "find: permission denied", 80, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerLine, GoingBackStillReportsTheHighestPercent) {
    LineRun run;
    // Mapped onto 80..100 these are 90, 82 and 92; LastProgress holds the second at 90, yet its
    // message b still comes through.
    run.feed({"@progress 50 a", "@progress 10 b", "@progress 60 c"}, 80, 100);
    ASSERT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.events[1], (ScanProgress{90, "b"}));
    EXPECT_EQ(run.events[2], (ScanProgress{92, "c"}));
}

TEST(ScannerLine, KeepsOnlyTheLastThreeDiagnostics) {
    LineRun run;
    // Progress and @done lines are not diagnostics; of a, b, c and d, the deque drops the oldest
    // once it holds three.
    run.feed({"a", "@progress 5 x", "b", "@done", "c", "d"}, 0, 100);
    EXPECT_EQ(run.diagnostics, (std::deque<QString>{"b", "c", "d"}));
}

TEST(LastProgress, NeverGoesBackNorAboveHundred) {
    std::vector<int> seen;
    LastProgress last([&](const ScanProgress& p) { seen.push_back(p.percent); });
    for (int percent : {10, 5, 30, 250, 40})
        last.report(percent, "m");
    // The 5 repeats the earlier 10, 250 is capped at 100, and 40 repeats 100; every report emits,
    // even when the percent is held.
    EXPECT_EQ(seen, (std::vector<int>{10, 10, 30, 100, 100}));
    EXPECT_EQ(last.last(), 100);
}

TEST(ScanError, Texts) {
    // The code and the detail follow a fixed sentence; an empty detail leaves the trailing blank.
    EXPECT_EQ(ScanError::failed(2, "b c d").message(), "The scan stopped (code 2). b c d");
    EXPECT_EQ(ScanError::failed(2, "").message(), "The scan stopped (code 2). ");
    EXPECT_EQ(ScanError::failed(-1, "x").message(), "The scan stopped (code -1). x");
    EXPECT_EQ(ScanError::scannerMissing().message(),
              "The scanner is missing from the app. Reinstall Quillmoor.");
}

} // namespace
