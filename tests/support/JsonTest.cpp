#include "support/Json.h"

#include "support/Error.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

struct IntegerCase {
    const char* name;
    const char* json;
    std::optional<std::int64_t> expected;
};

class JsonIntegerRead : public testing::TestWithParam<IntegerCase> {};

TEST_P(JsonIntegerRead, AcceptsOnlyWholeValuesInRange) {
    const Json value = parseJson(QByteArray(GetParam().json));
    EXPECT_EQ(jsonInteger(value), GetParam().expected);
}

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
                    IntegerCase{"String", "\"42\"", std::nullopt},
                    IntegerCase{"Boolean", "true", std::nullopt},
                    IntegerCase{"Null", "null", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParse, RefusesInvalidAndTooDeepDocuments) {
    EXPECT_THROW(parseJson(QByteArray()), Error);
    EXPECT_THROW(parseJson(QByteArray("{\"a\": ")), Error);
    EXPECT_THROW(parseJson(QByteArray("[1,]")), Error);
    EXPECT_NO_THROW(parseJson(QByteArray(512, '[') + QByteArray(512, ']')));
    EXPECT_THROW(parseJson(QByteArray(513, '[') + QByteArray(513, ']')), Error);
}

TEST(JsonParse, AcceptsScalarDocuments) {
    EXPECT_EQ(parseJson(QByteArray("\"text\"")), Json("text"));
    EXPECT_TRUE(parseJson(QByteArray("null")).is_null());
}

TEST(JsonWrite, PrettyPrintsWithSortedKeys) {
    const Json value = parseJson(QByteArray(R"({"b":1,"a":{"d":[true],"c":"é"}})"));
    EXPECT_EQ(jsonBytes(value), QByteArray("{\n  \"a\": {\n    \"c\": \"é\",\n    \"d\": [\n"
                                           "      true\n    ]\n  },\n  \"b\": 1\n}"));
    EXPECT_EQ(jsonBytes(value, false), QByteArray(R"({"a":{"c":"é","d":[true]},"b":1})"));
}

TEST(JsonText, ConvertsUtf8BothWays) {
    const QString text = QString::fromUcs4(U"Caf\u00e9 \U0001F600");
    EXPECT_EQ(toQString(toUtf8(text)), text);
    EXPECT_EQ(jsonString(Json(toUtf8(text))), text);
    EXPECT_FALSE(jsonString(Json(1)).has_value());
}

} // namespace
