/*
 * Checks that validUtf8 passes valid UTF-8 through unchanged and puts one replacement character in
 * place of each invalid sequence, over a table of named byte strings. Each case is one parameter
 * of a single value-parameterised test.
 */
#include "scanning/ValidUtf8.h"

#include <gtest/gtest.h>
#include <string>

namespace qm {
namespace {

constexpr const char* kR = "\xEF\xBF\xBD"; // U+FFFD

struct Utf8Case {
    const char* name;
    std::string text;
    std::string expected;
};

// Lets gtest print a case by its name instead of its raw bytes, which may not be valid text.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class ValidUtf8 : public testing::TestWithParam<Utf8Case> {};

// One replacement per invalid sequence (its maximal subpart), not per byte.
TEST_P(ValidUtf8, ReplacesEachInvalidSequenceOnce) {
    EXPECT_EQ(validUtf8(GetParam().text), GetParam().expected);
}

// Truncated sequences expect one replacement for the whole prefix, while overlong, surrogate and
// above-Unicode forms expect one per byte, because no prefix of them can begin a valid character;
// the case names become the test names, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidUtf8,
    testing::Values(Utf8Case{"Ascii", "/home/a b", "/home/a b"},
                    Utf8Case{"ValidTwoThreeFour", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                             "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                    Utf8Case{"Latin1Byte", "caf\xE9.txt", std::string("caf") + kR + ".txt"},
                    Utf8Case{"TruncatedThreeByte", "a\xE2\x82z", std::string("a") + kR + "z"},
                    Utf8Case{"TruncatedFourByteAtEnd", "a\xF0\x9F\x98", std::string("a") + kR},
                    Utf8Case{"TwoStrayContinuations", "\x80\x80", std::string(kR) + kR},
                    Utf8Case{"NeverALead", "\xC0\xAF", std::string(kR) + kR},
                    Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", std::string(kR) + kR + kR},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", std::string(kR) + kR + kR},
                    Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", std::string(kR) + kR + kR + kR},
                    Utf8Case{"LeadThenAscii", "\xE2(", std::string(kR) + "("},
                    Utf8Case{"InvalidBetweenValid", "\xC3\xA9\xFF\xC3\xA9",
                             std::string("\xC3\xA9") + kR + "\xC3\xA9"},
                    Utf8Case{"Empty", "", ""}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

} // namespace
} // namespace qm
