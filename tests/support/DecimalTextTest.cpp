/*
 * Pins down parseDecimal as a strict reader of a whole text as a signed 64-bit decimal, and
 * errnoText as the system's error sentence. Each row gives a text and the value it must give.
 * nullopt marks every text that must be refused: blanks, a second sign, fractions, exponents, hex,
 * non-ASCII bytes, an embedded NUL, or any value outside int64.
 */
#include "support/DecimalText.h"

#include "support/ErrnoText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;

namespace {

// Bounds of int64, for the rows that sit exactly on the edge; one past either end must be refused.
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

struct DecimalCase {
    const char* name;
    std::string_view text;
    std::optional<std::int64_t> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimal, ReadsTheWholeText) {
    // Two optionals compare equal only when both are empty or both hold the same value.
    EXPECT_EQ(parseDecimal(GetParam().text), GetParam().value);
}

// Leading zeros must not count toward overflow: the 28-character row still gives -12. The smallest
// value must parse even though its magnitude, 9223372036854775808, is above the largest positive
// int64. The explicit length 3 keeps the NUL inside the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDecimal,
    testing::Values(
        DecimalCase{"Empty", "", std::nullopt}, DecimalCase{"Zero", "0", 0},
        DecimalCase{"Plain", "1024", 1024}, DecimalCase{"Plus", "+7", 7},
        DecimalCase{"Minus", "-3", -3}, DecimalCase{"MinusZero", "-0", 0},
        DecimalCase{"LoneMinus", "-", std::nullopt}, DecimalCase{"LonePlus", "+", std::nullopt},
        DecimalCase{"TwoSigns", "+-5", std::nullopt},
        DecimalCase{"DoubleMinus", "--5", std::nullopt}, DecimalCase{"LeadingZeros", "007", 7},
        DecimalCase{"ManyLeadingZeros", "-0000000000000000000000000012", -12},
        DecimalCase{"Largest", "9223372036854775807", kMax},
        DecimalCase{"Smallest", "-9223372036854775808", kMin},
        DecimalCase{"OverflowByOne", "9223372036854775808", std::nullopt},
        DecimalCase{"UnderflowByOne", "-9223372036854775809", std::nullopt},
        DecimalCase{"FarTooLarge", "99999999999999999999999", std::nullopt},
        DecimalCase{"TrailingText", "12kb", std::nullopt},
        DecimalCase{"TrailingBlank", "12 ", std::nullopt},
        DecimalCase{"LeadingBlank", " 12", std::nullopt},
        DecimalCase{"TrailingCarriageReturn", "12\r", std::nullopt},
        DecimalCase{"Fraction", "1.0", std::nullopt}, DecimalCase{"Exponent", "1e3", std::nullopt},
        DecimalCase{"Hex", "0x10", std::nullopt},
        DecimalCase{"NonAsciiDigit", "\xd9\xa3", std::nullopt},
        DecimalCase{"EmbeddedNul",
                    std::string_view("1\0"
                                     "2",
                                     3),
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact sentences are expected, so this depends on the platform's wording. An unknown number
// gives "Unknown error" followed by the number.
TEST(ErrnoText, GivesTheSystemsSentence) {
    EXPECT_EQ(errnoText(ENOENT), "No such file or directory");
    EXPECT_EQ(errnoText(EACCES), "Permission denied");
    EXPECT_EQ(errnoText(123456), "Unknown error 123456");
}

} // namespace
