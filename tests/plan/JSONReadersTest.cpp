/*
 * Table tests for the JSON reader helpers. Each helper takes a possibly null pointer to a member
 * found in a parsed object and reads it as text, as a list, as the texts of a list, or as a disk
 * size. When the member is absent or of another kind, it gives nothing or an empty result.
 */
#include "plan/JSONReaders.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Every row below is an object whose only member, if any, is "v", the value under test.
JSONValue parsed(const char* text) {
    return JSONValue::parse(QByteArray(text));
}

// The member "v" of a one-member object, or nothing for "{}".
TEST(JSONReaders, TextOfTable) {
    struct Row {
        const char* name;
        const char* json;
        std::optional<QString> want;
    };
    const Row rows[] = {
        {"a text", R"({"v": "abc"})", QStringLiteral("abc")},
        {"an empty text stays a text", R"({"v": ""})", QString()},
        {"a number is no text", R"({"v": 5})", std::nullopt},
        {"null is no text", R"({"v": null})", std::nullopt},
        {"a list is no text", R"({"v": ["a"]})", std::nullopt},
        {"missing", "{}", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const JSONValue value = parsed(row.json);
        // find gives null for the "{}" row, so that row passes a null pointer, which textOf must
        // answer with nullopt rather than fail.
        const std::optional<QString> got = textOf(value.find(u"v"));
        EXPECT_EQ(got, row.want);
    }
    EXPECT_FALSE(textOf(nullptr));
}

TEST(JSONReaders, ListsTable) {
    struct Row {
        const char* name;
        const char* json;
        std::size_t elements;
        QStringList texts;
    };
    const Row rows[] = {
        {"texts in order", R"({"v": ["b", "a"]})", 2, {"b", "a"}},
        {"only the texts of a mixed list", R"({"v": ["a", 1, null, ["b"], "c"]})", 5, {"a", "c"}},
        {"an empty list", R"({"v": []})", 0, {}},
        {"a text is no list", R"({"v": "a"})", 0, {}},
        {"an object is no list", R"({"v": {"a": "b"}})", 0, {}},
        {"missing", "{}", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const JSONValue value = parsed(row.json);
        // listOrEmpty keeps every element whatever its kind, five for the mixed row, while
        // textElements keeps only the string elements in their order.
        EXPECT_EQ(listOrEmpty(value.find(u"v")).size(), row.elements);
        EXPECT_EQ(textElements(value.find(u"v")), row.texts);
    }
    EXPECT_TRUE(listOrEmpty(nullptr).empty());
    EXPECT_TRUE(textElements(nullptr).isEmpty());
}

TEST(JSONReaders, DiskSizeTable) {
    struct Row {
        const char* name;
        const char* json;
        std::optional<std::int64_t> want;
    };
    const Row rows[] = {
        {"zero", R"({"v": 0})", 0},
        {"a size", R"({"v": 4096})", 4096},
        {"the largest", R"({"v": 1125899906842624})", kLargestDiskSize},
        {"one past the largest", R"({"v": 1125899906842625})", std::nullopt},
        {"negative", R"({"v": -1})", std::nullopt},
        {"a fraction", R"({"v": 1.5})", std::nullopt},
        {"a whole number written as a fraction", R"({"v": 1.0})", std::nullopt},
        {"a text", R"({"v": "4096"})", std::nullopt},
        {"null", R"({"v": null})", std::nullopt},
        {"missing", "{}", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const JSONValue value = parsed(row.json);
        // Only integer-kind numbers from zero up to kLargestDiskSize pass, and the table pins that
        // limit at 1125899906842624; 1.0 fails because it parses as a double, and a number written
        // as text is never converted.
        EXPECT_EQ(diskSize(value.find(u"v")), row.want);
    }
}

} // namespace
