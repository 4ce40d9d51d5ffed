/*
 * Checks the English texts made from spans of time. dayCountText names a day count, lastUsedText
 * names an optional number of days before now, and relativeTimeText names one date-time as seen
 * from another. The TimeTexts fixture sets the default locale to US English so month names are
 * stable, restores the system locale afterwards, and fixes now at a UTC moment.
 */
#include "support/TimeTexts.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qm;

namespace {

struct DayCase {
    const char* name;
    std::int64_t days;
    const char* text;
};

class DayCount : public testing::TestWithParam<DayCase> {};

TEST_P(DayCount, NamesTheSpan) {
    EXPECT_EQ(dayCountText(GetParam().days).toStdString(), GetParam().text);
}

// The cases pin these boundaries. Up to 60 days counts in days. 61 to 364 counts in months,
// matching days divided by 30 and rounded down: 61 and 89 give 2, 90 gives 3. From 365 on it
// counts whole years, so 729 is still 1 year. Zero and negative counts give "less than a day".
INSTANTIATE_TEST_SUITE_P(
    Cases, DayCount,
    testing::Values(DayCase{"Zero", 0, "less than a day"},
                    DayCase{"Negative", -5, "less than a day"}, DayCase{"One", 1, "1 day"},
                    DayCase{"Two", 2, "2 days"}, DayCase{"Sixty", 60, "60 days"},
                    DayCase{"SixtyOne", 61, "2 months"}, DayCase{"EightyNine", 89, "2 months"},
                    DayCase{"Ninety", 90, "3 months"}, DayCase{"LastMonthDay", 364, "12 months"},
                    DayCase{"OneYear", 365, "1 year"}, DayCase{"AlmostTwoYears", 729, "1 year"},
                    DayCase{"TwoYears", 730, "2 years"}, DayCase{"ThreeYears", 1095, "3 years"}),
    [](const auto& info) { return std::string(info.param.name); });

class TimeTexts : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    const QDateTime now{QDate(2025, 6, 15), QTime(12, 0, 0), QTimeZone::utc()};
};

// An empty count gives no text. -1, a day after now, still reads as Today. From 2 days on the
// day-count wording is reused with "ago".
TEST_F(TimeTexts, LastUsedNamesRecentDays) {
    EXPECT_FALSE(lastUsedText(std::nullopt, now).has_value());
    EXPECT_EQ(lastUsedText(0, now), QStringLiteral("Today"));
    EXPECT_EQ(lastUsedText(-1, now), QStringLiteral("Today"));
    EXPECT_EQ(lastUsedText(1, now), QStringLiteral("Yesterday"));
    EXPECT_EQ(lastUsedText(2, now), QStringLiteral("2 days ago"));
    EXPECT_EQ(lastUsedText(61, now), QStringLiteral("2 months ago"));
    EXPECT_EQ(lastUsedText(364, now), QStringLiteral("12 months ago"));
}

// From 365 days, the text names the month reached by going that many days back, followed by the
// whole years. 800 days back from now lands in April 2023, and 800 / 365 rounds down to 2 years.
TEST_F(TimeTexts, LastUsedGivesTheMonthAfterAYear) {
    EXPECT_EQ(lastUsedText(365, now), QStringLiteral("June 2024, more than a year ago"));
    EXPECT_EQ(lastUsedText(800, now), QStringLiteral("April 2023, more than 2 years ago"));
}

// A day count the calendar cannot go back by names the current month instead
// of a date that wrapped around into the future.
TEST_F(TimeTexts, LastUsedBeyondTheCalendarNamesNow) {
    // INT64_MAX days cannot be taken from a date, so the current month is named while the year
    // count is still computed as INT64_MAX / 365.
    EXPECT_EQ(lastUsedText(INT64_MAX, now).value_or(QString()).toStdString(),
              "June 2025, more than " + std::to_string(INT64_MAX / 365) + " years ago");
}

struct RelativeCase {
    const char* name;
    std::int64_t secondsBefore; // negative: after now
    const char* text;
};

class RelativeTime : public testing::TestWithParam<RelativeCase> {};

// Negating the count puts the moment before now; negative counts put it after, and those read as
// "just now".
TEST_P(RelativeTime, NamesThePastMoment) {
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0, 0), QTimeZone::utc());
    const QDateTime date = now.addSecs(-GetParam().secondsBefore);
    EXPECT_EQ(relativeTimeText(date, now).toStdString(), GetParam().text);
}

constexpr std::int64_t kDay = 86400;

// Under 60 seconds is "just now". After that come minutes, hours, "yesterday", days up to 6, weeks
// from 7 days, months from 30 and years from 365. Exactly one week, month or year reads "last …".
INSTANTIATE_TEST_SUITE_P(Cases, RelativeTime,
                         testing::Values(RelativeCase{"Now", 0, "just now"},
                                         RelativeCase{"FiftyNineSeconds", 59, "just now"},
                                         RelativeCase{"AnHourAhead", -3600, "just now"},
                                         RelativeCase{"OneMinute", 60, "1 minute ago"},
                                         RelativeCase{"FiftyNineMinutes", 3599, "59 minutes ago"},
                                         RelativeCase{"OneHour", 3600, "1 hour ago"},
                                         RelativeCase{"ThreeHours", 3 * 3600 + 5, "3 hours ago"},
                                         RelativeCase{"OneDay", kDay, "yesterday"},
                                         RelativeCase{"TwoDays", 2 * kDay, "2 days ago"},
                                         RelativeCase{"SixDays", 6 * kDay, "6 days ago"},
                                         RelativeCase{"OneWeek", 7 * kDay, "last week"},
                                         RelativeCase{"ThreeWeeks", 21 * kDay, "3 weeks ago"},
                                         RelativeCase{"OneMonth", 30 * kDay, "last month"},
                                         RelativeCase{"FiveMonths", 150 * kDay, "5 months ago"},
                                         RelativeCase{"OneYear", 365 * kDay, "last year"},
                                         RelativeCase{"FourYears", 4 * 365 * kDay, "4 years ago"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
