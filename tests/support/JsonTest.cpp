/*
 * Fixes the behaviour of the JSON helpers: parseJson with its two number modes, jsonInteger and
 * exactJsonNumber for reading counts exactly, the refusals, and writing with jsonBytes. With
 * WholeAsIntegers, a number written with a fraction or exponent that is still whole, such as 1.0
 * or 1e3, reads as an integer. The default mode keeps such numbers as doubles, which jsonInteger
 * refuses. exactJsonNumber decides from the decimal text alone, so it stays exact beyond double
 * precision and for exponents no integer could hold. Refusals all carry one short message.
 */
#include "support/Json.h"

#include "support/Error.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A JSON text and the integer it must give, or nullopt where jsonInteger must refuse it.
struct IntegerCase {
    const char* name;
    const char* json;
    std::optional<std::int64_t> expected;
};

class JsonIntegerRead : public testing::TestWithParam<IntegerCase> {};

// Records whose numbers are counts decide from the exact text.
TEST_P(JsonIntegerRead, AcceptsOnlyWholeValuesInRange) {
    // WholeAsIntegers is what lets 1.0, 1e3 and values past double precision come back as exact
    // integers.
    const Json value = parseJson(QByteArray(GetParam().json), JsonNumbers::WholeAsIntegers);
    EXPECT_EQ(jsonInteger(value), GetParam().expected);
}

// AboveDoublePrecision: 9007199254740993 is 2^53+1, which no double holds, so the right answer
// shows the text itself was read. TinyFraction differs from 1 only beyond double precision and
// must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonIntegerRead,
    testing::Values(IntegerCase{"Plain", "42", 42}, IntegerCase{"Negative", "-7", -7},
                    IntegerCase{"WrittenWithFraction", "1.0", 1},
                    IntegerCase{"WrittenWithExponent", "1e3", 1000},
                    IntegerCase{"Fraction", "1.5", std::nullopt},
                    IntegerCase{"Largest", "9223372036854775807", INT64_MAX},
                    IntegerCase{"Smallest", "-9223372036854775808", INT64_MIN},
                    IntegerCase{"JustTooLarge", "9223372036854775808", std::nullopt},
                    IntegerCase{"JustTooSmall", "-9223372036854775809", std::nullopt},
                    IntegerCase{"HugeExponent", "1e300", std::nullopt},
                    IntegerCase{"SmallestWithFraction", "-9223372036854775808.0", INT64_MIN},
                    IntegerCase{"AboveDoublePrecision", "9007199254740993.0", 9007199254740993},
                    IntegerCase{"TinyFraction", "1.0000000000000000001", std::nullopt},
                    IntegerCase{"TinyNegativeExponent", "1e-400", std::nullopt},
                    IntegerCase{"NegativeZero", "-0.0", 0},
                    IntegerCase{"String", "\"42\"", std::nullopt},
                    IntegerCase{"Boolean", "true", std::nullopt},
                    IntegerCase{"Null", "null", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParse, AsWrittenKeepsDoubles) {
    const Json value = parseJson(QByteArray("[1.0, 1e3, 7]"));
    // In the default mode a number with a point or an exponent stays a float even when it is
    // whole, and jsonInteger refuses floats. Only the plain 7 reads as an integer.
    EXPECT_TRUE(value.at(0).is_number_float());
    EXPECT_TRUE(value.at(1).is_number_float());
    EXPECT_EQ(jsonInteger(value.at(0)), std::nullopt);
    EXPECT_EQ(jsonInteger(value.at(2)), 7);
}

struct ExactCase {
    const char* name;
    const char* text;
    ExactNumber::Kind kind;
    // Checked only when kind is Whole.
    std::int64_t value;
};

class JsonExactNumber : public testing::TestWithParam<ExactCase> {};

TEST_P(JsonExactNumber, DecidesFromTheDecimalText) {
    const ExactNumber exact = exactJsonNumber(GetParam().text);
    EXPECT_EQ(exact.kind, GetParam().kind);
    if (GetParam().kind == ExactNumber::Kind::Whole) {
        EXPECT_EQ(exact.value, GetParam().value);
    }
}

using K = ExactNumber::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonExactNumber,
    testing::Values(ExactCase{"Zero", "0", K::Whole, 0},
                    ExactCase{"ZeroHugeExponent", "0e99999999999999999999", K::Whole, 0},
                    ExactCase{"TrailingZerosOfFraction", "12.3400e2", K::Whole, 1234},
                    ExactCase{"FractionLeft", "12.345e2", K::Fraction, 0},
                    ExactCase{"NegativeExponentWhole", "1200e-2", K::Whole, 12},
                    ExactCase{"Largest", "9223372036854775807", K::Whole, INT64_MAX},
                    ExactCase{"SmallestAsExponent", "-9.223372036854775808E+18", K::Whole,
                              INT64_MIN},
                    ExactCase{"JustAbove", "9223372036854775808", K::OutOfRange, 0},
                    ExactCase{"TwentyDigits", "10000000000000000000", K::OutOfRange, 0},
                    ExactCase{"HugeExponent", "1e99999999999999999999", K::OutOfRange, 0},
                    ExactCase{"HugeNegativeExponent", "5e-99999999999999999999", K::Fraction, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes for which parseJson must throw Error.
struct RefusedCase {
    const char* name;
    QByteArray bytes;
};

class JsonRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(JsonRefused, WithTheInvalidJsonMessage) {
    try {
        parseJson(GetParam().bytes);
        ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
        // Every refusal starts with the same sentence, whatever the parser itself reported.
        EXPECT_TRUE(e.message().startsWith(u"The data isn't valid JSON ("_qs))
            << e.message().toStdString();
        // Bounds the message length; the 5 MB row shows that the parser's own text is not passed
        // on whole.
        EXPECT_LT(e.message().size(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonRefused,
                         testing::Values(
                             // The parser would stop at a NUL and accept what came before.
                             RefusedCase{"EmptyObjectThenNul", QByteArray("{}\0anything", 11)},
                             RefusedCase{"NulAfterAValue", QByteArray("[1]\0[2]", 7)},
                             RefusedCase{"NulInText", QByteArray("\"a\0b\"", 5)},
                             // The parser's own message quotes all 5 MB.
                             RefusedCase{"LongBadText", "\"" + QByteArray(5'000'000, 'x')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParse, LastOfTwoMembersWins) {
    // With duplicate keys, the later member replaces the earlier one whole: b holds only d, not a
    // merge of c and d.
    const Json value = parseJson(QByteArray(R"({"a":1,"b":{"c":2},"a":null,"b":{"d":3}})"));
    EXPECT_TRUE(value.at("a").is_null());
    EXPECT_EQ(value.at("b"), Json({{"d", 3}}));
}

TEST(JsonParse, RefusesInvalidAndTooDeepDocuments) {
    EXPECT_THROW(parseJson(QByteArray()), Error);
    EXPECT_THROW(parseJson(QByteArray("{\"a\": ")), Error);
    EXPECT_THROW(parseJson(QByteArray("[1,]")), Error);
    // 512 levels of nesting parse and 513 don't, so the limit is exactly 512.
    EXPECT_NO_THROW(parseJson(QByteArray(512, '[') + QByteArray(512, ']')));
    EXPECT_THROW(parseJson(QByteArray(513, '[') + QByteArray(513, ']')), Error);
    EXPECT_THROW(parseJson(QByteArray("[1e400]")), Error); // no double holds it
}

TEST(JsonParse, AcceptsScalarDocuments) {
    EXPECT_EQ(parseJson(QByteArray("\"text\"")), Json("text"));
    EXPECT_TRUE(parseJson(QByteArray("null")).is_null());
}

TEST(JsonWrite, PrettyPrintsWithSortedKeys) {
    // Keys come out sorted at every level, and non-ASCII text stays as UTF-8. The pretty form
    // indents by two spaces; the compact form has no blanks at all.
    const Json value = parseJson(QByteArray(R"({"b":1,"a":{"d":[true],"c":"é"}})"));
    EXPECT_EQ(jsonBytes(value), QByteArray("{\n  \"a\": {\n    \"c\": \"é\",\n    \"d\": [\n"
                                           "      true\n    ]\n  },\n  \"b\": 1\n}"));
    EXPECT_EQ(jsonBytes(value, false), QByteArray(R"({"a":{"c":"é","d":[true]},"b":1})"));
}

TEST(JsonText, DocumentByteOrderMarkSkippedButTextMarkKept) {
    // A byte order mark before the document is skipped. One written as an escape inside the string
    // stays part of the text.
    EXPECT_EQ(jsonString(parseJson(QByteArray("\xef\xbb\xbf\"\\ufeffa\""))),
              QString(QChar(0xFEFF)) + u'a');
}

TEST(JsonText, ConvertsUtf8BothWays) {
    const QString text = QString::fromUcs4(U"Caf\u00e9 \U0001F600");
    // The round trip through UTF-8 includes a character that needs a surrogate pair in QString.
    // jsonString gives nullopt for anything but a string.
    EXPECT_EQ(toQString(toUtf8(text)), text);
    EXPECT_EQ(jsonString(Json(toUtf8(text))), text);
    EXPECT_FALSE(jsonString(Json(1)).has_value());
}

} // namespace
