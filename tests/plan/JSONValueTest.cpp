/*
 * Tests for JSONValue. Parsing must keep integers, doubles, text, null, lists and objects apart as
 * distinct kinds. Equality compares kind and payload, ignores object key order and compares text
 * by canonical Unicode equivalence. Truthiness, the kind-checked accessors, the recursive string
 * walks and compact printing are checked against literal values and a plan fixture read from disk.
 * Each parameterised case carries a name, which PrintTo and the name generator use for test names
 * and failure output.
 */
#include "plan/JSONValue.h"

#include "support/Error.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using Kind = JSONValue::Kind;

namespace {

JSONValue parsed(const char* text) {
    return JSONValue::parse(QByteArray(text));
}

// ---- reading ----

struct ParseCase {
    const char* name;
    const char* json;
    Kind kind;
    JSONValue expected;
};

// gtest calls this hook to print a parameter, so failures show the case name instead of a byte
// dump of the JSONValue members.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class JSONValueParse : public testing::TestWithParam<ParseCase> {};

TEST_P(JSONValueParse, KeepsTheCaseOfEachValue) {
    const JSONValue value = parsed(GetParam().json);
    // Kind is checked on its own as well, so a case fails if the value lands in the wrong case
    // even where the payloads look alike.
    EXPECT_EQ(value.kind(), GetParam().kind);
    EXPECT_EQ(value, GetParam().expected);
}

// Integer text with no fraction or exponent is Int, while 1.0 and 1e3 are Double although they are
// whole. Expected objects list their keys sorted, which is fine because key order does not count
// in equality.
INSTANTIATE_TEST_SUITE_P(
    Cases, JSONValueParse,
    testing::Values(
        ParseCase{"True", "true", Kind::Bool, true}, ParseCase{"False", "false", Kind::Bool, false},
        ParseCase{"One", "1", Kind::Int, 1}, ParseCase{"OneWithFraction", "1.0", Kind::Double, 1.0},
        ParseCase{"Exponent", "1e3", Kind::Double, 1000.0},
        ParseCase{"Negative", "-42", Kind::Int, -42},
        ParseCase{"LargestInteger", "9223372036854775807", Kind::Int,
                  std::numeric_limits<std::int64_t>::max()},
        ParseCase{"SmallestInteger", "-9223372036854775808", Kind::Int,
                  std::numeric_limits<std::int64_t>::min()},
        // Past the signed range a number is a double, never a wrapped integer.
        ParseCase{"JustAboveIntegers", "9223372036854775808", Kind::Double, 9223372036854775808.0},
        ParseCase{"LargestUnsigned", "18446744073709551615", Kind::Double, 18446744073709551615.0},
        ParseCase{"JustBelowIntegers", "-9223372036854775809", Kind::Double,
                  -9223372036854775809.0},
        ParseCase{"Text", "\"a/b\"", Kind::String, "a/b"},
        ParseCase{"Null", "null", Kind::Null, JSONValue()},
        ParseCase{"List", "[1, \"a\", null, [false]]", Kind::Array,
                  JSONValue::Array{1, "a", nullptr, JSONValue::Array{false}}},
        ParseCase{"Object", R"({"b": 2.5, "a": {"c": null}})", Kind::Object,
                  JSONValue::Object{{"a", JSONValue::Object{{"c", nullptr}}}, {"b", 2.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty input, an unclosed object, a trailing comma, a truncated literal and a missing colon
// must each throw Error rather than give a partial value.
TEST(JSONValueParse, RefusesWhatIsNotJson) {
    for (const char* text : {"", "{", "[1,]", "nul", "{\"a\" 1}"})
        EXPECT_THROW(parsed(text), Error) << text;
}

// ---- equality ----

struct EqualityCase {
    const char* name;
    JSONValue a;
    JSONValue b;
    bool equal;
};

void PrintTo(const EqualityCase& c, std::ostream* os) {
    *os << c.name;
}

class JSONValueEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(JSONValueEquality, ComparesCaseAndPayload) {
    const EqualityCase& c = GetParam();
    // Each case is checked both ways round, so equality must be symmetric across kinds.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
}

// NaN compares unequal to itself, so equality must follow IEEE comparison for doubles rather than
// compare bits; +0 and -0 likewise count as equal.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Int 1 and Double 1.0 differ, as do Bool and Int, and text differs from the number it spells.
// Text and object keys compare after canonical equivalence, so a precomposed accented letter
// equals the letter plus a combining accent, but letter case still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, JSONValueEquality,
    testing::Values(
        EqualityCase{"IntIsNeverDouble", 1, 1.0, false},
        EqualityCase{"TrueIsNotOne", true, 1, false}, EqualityCase{"TextOfANumber", "1", 1, false},
        EqualityCase{"PlusAndMinusZero", 0.0, -0.0, true},
        EqualityCase{"NaNEqualsNothing", nan, nan, false},
        EqualityCase{"NullEqualsNull", nullptr, JSONValue(), true},
        EqualityCase{"NullIsNotFalse", nullptr, false, false},
        EqualityCase{"TextsByCanonicalEquivalence", QString::fromUtf8("Jos\u00e9"),
                     QString::fromUtf8("Jose\u0301"), true},
        EqualityCase{"TextsDifferingInCase", "anna", "Anna", false},
        EqualityCase{"KeyOrderDoesNotCount", parsed(R"({"a": 1, "b": [2, 3]})"),
                     parsed(R"({"b": [2, 3], "a": 1})"), true},
        EqualityCase{"ExtraKey", parsed(R"({"a": 1})"), parsed(R"({"a": 1, "b": null})"), false},
        EqualityCase{"SameKeysOtherValue", parsed(R"({"a": 1})"), parsed(R"({"a": 1.0})"), false},
        EqualityCase{"KeysByCanonicalEquivalence",
                     JSONValue::Object{{QString::fromUtf8("caf\u00e9"), 1}},
                     JSONValue::Object{{QString::fromUtf8("cafe\u0301"), 1}}, true},
        EqualityCase{"ListOrderCounts", parsed("[1, 2]"), parsed("[2, 1]"), false},
        EqualityCase{"ListLengthCounts", parsed("[1, 2]"), parsed("[1, 2, 2]"), false},
        EqualityCase{"NestedEqual", parsed(R"({"a": [{"b": "x"}]})"),
                     parsed(R"({"a": [{"b": "x"}]})"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- truthiness ----

struct TruthCase {
    const char* name;
    JSONValue value;
    bool truthy;
};

void PrintTo(const TruthCase& c, std::ostream* os) {
    *os << c.name;
}

class JSONValueTruthy : public testing::TestWithParam<TruthCase> {};

TEST_P(JSONValueTruthy, FilledValuesOnly) {
    // Only false, zero of either number kind including -0.0, empty text, an empty list, an empty
    // object and null are falsy; NaN, blank text, the text "0" and a list holding null are truthy.
    EXPECT_EQ(GetParam().value.isTruthy(), GetParam().truthy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JSONValueTruthy,
    testing::Values(TruthCase{"True", true, true}, TruthCase{"False", false, false},
                    TruthCase{"Zero", 0, false}, TruthCase{"MinusOne", -1, true},
                    TruthCase{"DoubleZero", 0.0, false}, TruthCase{"MinusZero", -0.0, false},
                    TruthCase{"NaN", nan, true}, TruthCase{"Fraction", 0.5, true},
                    TruthCase{"EmptyText", "", false}, TruthCase{"TextZero", "0", true},
                    TruthCase{"Blank", " ", true},
                    TruthCase{"EmptyList", JSONValue::Array{}, false},
                    TruthCase{"ListOfNull", JSONValue::Array{nullptr}, true},
                    TruthCase{"EmptyObject", JSONValue::Object{}, false},
                    TruthCase{"Object", JSONValue::Object{{"a", false}}, true},
                    TruthCase{"Null", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- accessors ----

TEST(JSONValueAccess, FindsKeysOfObjectsOnly) {
    const JSONValue object = parsed(R"({"a": null, "b": "x"})");
    // find tells a key holding null apart from a missing key: the first gives a pointer to a Null
    // value, the second gives null.
    ASSERT_NE(object.find(u"a"), nullptr);
    EXPECT_TRUE(object.find(u"a")->isNull()); // a key holding null is there
    EXPECT_EQ(object.find(u"missing"), nullptr);
    // On a list, text, null or a number, find never matches, even when a list holds the key as an
    // element.
    for (const char* other : {R"(["a"])", R"("a")", "null", "1"})
        EXPECT_EQ(parsed(other).find(u"a"), nullptr) << other;
}

TEST(JSONValueAccess, GivesThePayloadOfTheMatchingCaseOnly) {
    // Each accessor answers only for its own kind: pointers for text, list and object, optionals
    // for bool, int and double, with no conversion between int, double and bool.
    const JSONValue text = "x";
    ASSERT_NE(text.stringValue(), nullptr);
    EXPECT_EQ(*text.stringValue(), "x");
    EXPECT_EQ(text.arrayValue(), nullptr);
    EXPECT_EQ(text.objectValue(), nullptr);
    EXPECT_EQ(text.boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).doubleValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1.0).intValue(), std::nullopt);
    EXPECT_EQ(JSONValue(false).boolValue(), false);
    EXPECT_EQ(JSONValue(1).boolValue(), std::nullopt);
}

TEST(JSONValueAccess, CopiesAreIndependent) {
    JSONValue original = parsed(R"({"a": [1]})");
    const JSONValue copy = original;
    // Reassigning the original after the copy must leave the copy's nested list as it was.
    original = parsed(R"({"a": [2]})");
    EXPECT_EQ(copy, parsed(R"({"a": [1]})"));
}

// ---- walks ----

TEST(JSONValueWalk, AllStringsTakesValuesAtEveryDepthButNoKeys) {
    const JSONValue value =
        parsed(R"({"key": "a", "list": ["b", 1, {"inner": ["c", "a"]}], "n": null, "t": true})");
    // Values from every depth go into a set, so the two "a" values count once; keys such as "key"
    // and "inner" and all non-text scalars are left out.
    EXPECT_EQ(value.allStrings(), (QSet<QString>{"a", "b", "c"}));
    EXPECT_EQ(parsed("\"only\"").allStrings(), QSet<QString>{"only"});
    EXPECT_TRUE(parsed("[1, 2.5, null]").allStrings().isEmpty());
}

TEST(JSONValueWalk, AllStringsWalksTheDeepestDocumentAccepted) {
    // 511 nested lists around one text; the walk must reach the text at the bottom of a document
    // that parse accepted.
    const QByteArray deep = QByteArray(511, '[') + "\"deep\"" + QByteArray(511, ']');
    EXPECT_EQ(JSONValue::parse(deep).allStrings(), QSet<QString>{"deep"});
}

TEST(JSONValueWalk, MapStringsChangesTextValuesOnly) {
    const JSONValue value =
        parsed(R"({"name": "anna", "list": ["bob", 1, 2.5, true, null, {"inner": "x"}]})");
    // mapStrings returns a new value with every string value passed through the function, leaving
    // numbers, bools, null and all keys untouched.
    const JSONValue mapped = value.mapStrings([](const QString& text) { return text.toUpper(); });
    EXPECT_EQ(mapped,
              parsed(R"({"name": "ANNA", "list": ["BOB", 1, 2.5, true, null, {"inner": "X"}]})"));
    // Keys stay exactly as they were.
    EXPECT_EQ(mapped.compactText(),
              QByteArray(R"({"list":["BOB",1,2.5,true,null,{"inner":"X"}],"name":"ANNA"})"));
    // The source value is unchanged afterwards, so mapStrings does not work in place.
    EXPECT_EQ(value, parsed(R"({"name": "anna", "list": ["bob", 1, 2.5, true, null,
                                 {"inner": "x"}]})"));
}

// ---- printing ----

TEST(JSONValuePrint, CompactWithSortedKeysAndPlainSlashes) {
    const JSONValue value = parsed(R"({"z": {"b": 1, "a": "/Users/anna"}, "y": [1.0, -0, 2.5],
                                      "x": "caf\u00e9 \u2039you\u203a"})");
    EXPECT_EQ(value.compactText(),
              QByteArray("{\"x\":\"caf\xc3\xa9 \xe2\x80\xb9you\xe2\x80\xba\",\"y\":[1.0,0,2.5],"
                         "\"z\":{\"a\":\"/Users/anna\",\"b\":1}}"));
    EXPECT_EQ(parsed("\"scalar\"").compactText(), QByteArray("\"scalar\""));
}

TEST(JSONValuePrint, KeysSortByCodePoints) {
    // U+FF5E sorts before U+1F600 by code point, though not by UTF-16 unit.
    const JSONValue value = JSONValue::Object{
        {QString::fromUtf8("\U0001F600"), 1}, {QString::fromUtf8("\uff5e"), 2}, {"a", 3}};
    EXPECT_EQ(value.compactText(),
              QByteArray("{\"a\":3,\"\xef\xbd\x9e\":2,\"\xf0\x9f\x98\x80\":1}"));
}

TEST(JSONValuePrint, PlanFixtureSurvivesARoundTrip) {
    // QM_FIXTURE_DIR must expand to a string literal, since it is joined to the file name at
    // compile time.
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/plan.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JSONValue plan = JSONValue::parse(file.readAll());
    ASSERT_EQ(plan.kind(), Kind::Object);
    // Printing, reparsing and printing again must give an equal value and identical bytes, so one
    // pass through compactText already reaches its fixed form.
    const QByteArray text = plan.compactText();
    const JSONValue again = JSONValue::parse(text);
    EXPECT_EQ(again, plan);
    EXPECT_EQ(again.compactText(), text);
    EXPECT_FALSE(text.contains("\\/"));
    EXPECT_FALSE(text.contains('\n'));
    // The byte counts stay integers and the missing size stays null.
    const JSONValue* actions = again.find(u"actions");
    ASSERT_NE(actions, nullptr);
    // The size is asserted first so that front and back below act on a list of known length.
    ASSERT_EQ(actions->arrayValue()->size(), 8u);
    EXPECT_EQ(actions->arrayValue()->front().find(u"bytes")->kind(), Kind::Int);
    EXPECT_TRUE(actions->arrayValue()->back().find(u"bytes")->isNull());
}

} // namespace
