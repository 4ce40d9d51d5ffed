/*
 * Specifies parseIsoDate as a strict reader of YYYY-MM-DDTHH:MM:SS with a required Z or ±HH:MM
 * zone, giving the UTC moment. Fractional seconds are refused unless FractionalSeconds::Allowed is
 * passed, and are then kept to milliseconds. An out-of-range field, a lower-case z, a space for T,
 * a missing part or any surrounding blank gives no date. isoDateText writes whole seconds in UTC
 * with Z, and its output parses back to the same moment.
 */
#include "support/IsoDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qm;

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    // Whether this row's text may carry a fraction of a second.
    FractionalSeconds fraction;
    const char* expectedUtc; // nullptr: no date
};

class IsoDateParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IsoDateParse, GivesTheUtcMomentOrNothing) {
    const ParseCase& c = GetParam();
    const auto date = parseIsoDate(QString::fromUtf8(c.text), c.fraction);
    if (c.expectedUtc == nullptr) {
        // gtest evaluates the streamed message only when the expectation fails, that is when a
        // date was returned, so dereferencing date there is reached only with a value.
        EXPECT_FALSE(date.has_value()) << qPrintable(date->toString(Qt::ISODateWithMs));
    } else {
        ASSERT_TRUE(date.has_value());
        // Compared in UTC with milliseconds, so both the offset and the fraction show. For example
        // 10:30:00+01:00 must come out as 09:30:00.000Z.
        EXPECT_EQ(date->toUTC().toString(Qt::ISODateWithMs).toStdString(), c.expectedUtc);
    }
}

constexpr auto F = FractionalSeconds::Forbidden;
constexpr auto A = FractionalSeconds::Allowed;

// NegativeOffsetCrossesDay: 23:30 at -10:00 is 09:30 the next day in UTC, so Feb 28 becomes Mar 1.
// An empty fraction, an offset without a colon or of 24 hours, hour 24 and second 60 are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoDateParse,
    testing::Values(
        ParseCase{"Zulu", "2025-03-01T09:30:00Z", F, "2025-03-01T09:30:00.000Z"},
        ParseCase{"PositiveOffset", "2025-03-01T10:30:00+01:00", F, "2025-03-01T09:30:00.000Z"},
        ParseCase{"NegativeOffsetCrossesDay", "2025-02-28T23:30:00-10:00", F,
                  "2025-03-01T09:30:00.000Z"},
        ParseCase{"LeapDay", "2024-02-29T00:00:00Z", F, "2024-02-29T00:00:00.000Z"},
        ParseCase{"FractionRefusedByDefault", "2025-03-01T09:30:00.5Z", F, nullptr},
        ParseCase{"FractionWhenAllowed", "2025-03-01T09:30:00.25Z", A, "2025-03-01T09:30:00.250Z"},
        ParseCase{"LongFractionTruncated", "2025-03-01T09:30:00.123456Z", A,
                  "2025-03-01T09:30:00.123Z"},
        ParseCase{"EmptyFraction", "2025-03-01T09:30:00.Z", A, nullptr},
        ParseCase{"NoZone", "2025-03-01T09:30:00", F, nullptr},
        ParseCase{"LowerCaseZ", "2025-03-01T09:30:00z", F, nullptr},
        ParseCase{"SpaceForT", "2025-03-01 09:30:00Z", F, nullptr},
        ParseCase{"DateOnly", "2025-03-01", F, nullptr},
        ParseCase{"MissingSeconds", "2025-03-01T09:30Z", F, nullptr},
        ParseCase{"Month13", "2025-13-01T09:30:00Z", F, nullptr},
        ParseCase{"February30", "2025-02-30T09:30:00Z", F, nullptr},
        ParseCase{"NotALeapYear", "2025-02-29T09:30:00Z", F, nullptr},
        ParseCase{"Hour24", "2025-03-01T24:00:00Z", F, nullptr},
        ParseCase{"Second60", "2025-03-01T09:30:60Z", F, nullptr},
        ParseCase{"OffsetWithoutColon", "2025-03-01T09:30:00+0100", F, nullptr},
        ParseCase{"OffsetTooLarge", "2025-03-01T09:30:00+24:00", F, nullptr},
        ParseCase{"TrailingText", "2025-03-01T09:30:00Z ", F, nullptr},
        ParseCase{"LeadingSpace", " 2025-03-01T09:30:00Z", F, nullptr},
        ParseCase{"NonAsciiDigits", "２025-03-01T09:30:00Z", F, nullptr},
        ParseCase{"Empty", "", F, nullptr}, ParseCase{"Garbage", "yesterday", F, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsoDateText, WritesUtcWholeSeconds) {
    // QTimeZone(3600) is a fixed one-hour offset, so 10:30:00.750 there is 09:30:00.750 UTC. The
    // 750 ms are dropped from the text.
    const QDateTime local(QDate(2025, 3, 1), QTime(10, 30, 0, 750), QTimeZone(3600));
    EXPECT_EQ(isoDateText(local), QStringLiteral("2025-03-01T09:30:00Z"));
}

TEST(IsoDateText, RoundTripsThroughTheParser) {
    // A UTC moment in whole seconds loses nothing when it is written and read back with the
    // default fraction setting.
    const QDateTime moment(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    const auto back = parseIsoDate(isoDateText(moment));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, moment);
}

} // namespace
