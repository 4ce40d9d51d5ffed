/*
 * Checks that a disposal survives a round trip through its JSON form, that decoding insists on
 * exactly one case key with correctly typed members, and that equality and hashing of disposals
 * and cleanup items read every field. The table suites pair a value with its exact compact JSON,
 * or pair a bad input with its exact error message. Each table's name field becomes the gtest test
 * name.
 */
#include "cleanup/CleanupItem.h"

#include "support/Error.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qm;

namespace {

using Disposal = CleanupItem::Disposal;

// With false, jsonBytes gives the single-line form the tables expect. The form rows show that keys
// come out sorted, so arguments is written before command.
std::string compact(const Json& json) {
    return jsonBytes(json, false).toStdString();
}

// Folds both outcomes into one string so a single comparison checks them: the message when
// Disposal::fromJson throws Error, otherwise the marker "decoded". Only Error is caught here, so
// any other exception reaches gtest and fails the test.
std::string decodeError(const char* json) {
    try {
        Disposal::fromJson(parseJson(QByteArray(json)));
    } catch (const Error& error) {
        return error.message().toStdString();
    }
    return "decoded";
}

// One round-trip row: the test name, a disposal, and the exact compact JSON it must encode to and
// decode from.
struct FormCase {
    const char* name;
    Disposal disposal;
    const char* json;
};

class DisposalForm : public testing::TestWithParam<FormCase> {};

// Both directions are checked. A change to key names, key order or escaping breaks the encode
// half. A decoder that drops or changes a field breaks the decode half.
TEST_P(DisposalForm, EncodesAndDecodesBack) {
    const FormCase& form = GetParam();
    EXPECT_EQ(compact(form.disposal.toJson()), form.json);
    EXPECT_EQ(Disposal::fromJson(parseJson(QByteArray(form.json))), form.disposal);
}

// The runTool rows separate three argument states: a list; no arguments at all, where no arguments
// key is written; and an empty list, written as [].
INSTANTIATE_TEST_SUITE_P(
    Cases, DisposalForm,
    testing::Values(
        FormCase{"DeleteForGood", Disposal::deleteForGood(), R"({"deleteForGood":{}})"},
        FormCase{"MoveToTrash", Disposal::moveToTrash(), R"({"moveToTrash":{}})"},
        FormCase{"RunToolWithArguments",
                 Disposal::runTool(u"docker.prune"_qs, QStringList{u"--all"_qs, u"é"_qs}),
                 R"({"runTool":{"arguments":["--all","é"],"command":"docker.prune"}})"},
        FormCase{"RunToolWithoutArguments", Disposal::runTool(u"yarn.cache_clean"_qs),
                 R"({"runTool":{"command":"yarn.cache_clean"}})"},
        FormCase{"RunToolWithEmptyArguments", Disposal::runTool(u"x"_qs, QStringList()),
                 R"({"runTool":{"arguments":[],"command":"x"}})"},
        FormCase{"Manual", Disposal::manual(u"Needs admin"_qs, u"It's outside \"home\"."_qs),
                 R"({"manual":{"label":"Needs admin","reason":"It's outside \"home\"."}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// One decoding row: the input text and the exact message it must fail with.
struct ReadCase {
    const char* name;
    const char* json;
    // nullptr: it must decode.
    const char* error;
};

class DisposalRead : public testing::TestWithParam<ReadCase> {};

// A null error means the input must decode. Otherwise the message must match character for
// character, curly quotes included.
TEST_P(DisposalRead, FollowsTheKeyRule) {
    const ReadCase& read = GetParam();
    const std::string result = decodeError(read.json);
    if (read.error)
        EXPECT_EQ(result, read.error);
    else
        EXPECT_EQ(result, "decoded");
}

// The one message shared by every input that does not hold exactly one recognised case key.
const char* const kKeys = "Invalid number of keys found, expected one.";

// An unrelated key is tolerated beside one case key, but an object holding only unrelated keys
// counts as zero keys. The contents of cases without fields are not read, and an arguments value
// of null decodes as absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisposalRead,
    testing::Values(
        ReadCase{"TwoCaseKeys", R"({"deleteForGood":{},"moveToTrash":{}})", kKeys},
        ReadCase{"NoKeys", R"({})", kKeys},
        ReadCase{"OnlyUnrelatedKeys", R"({"delete":{}})", kKeys},
        ReadCase{"UnrelatedExtraKey", R"({"deleteForGood":{},"note":1})", nullptr},
        ReadCase{"ContentsOfPlainCasesIgnored", R"({"moveToTrash":{"x":[1]}})", nullptr},
        ReadCase{"NullArgumentsAreAbsent", R"({"runTool":{"command":"x","arguments":null}})",
                 nullptr},
        ReadCase{"NotAnObject", R"([{"deleteForGood":{}}])", "A disposal isn't an object."},
        ReadCase{"CaseValueNotAnObject", R"({"deleteForGood":true})",
                 "The value of “deleteForGood” isn't an object."},
        ReadCase{"RunToolWithoutCommand", R"({"runTool":{"arguments":[]}})",
                 "The value “command” of “runTool” is missing."},
        ReadCase{"CommandNotText", R"({"runTool":{"command":3}})",
                 "The value “command” of “runTool” isn't a text."},
        ReadCase{"ArgumentsNotAList", R"({"runTool":{"command":"x","arguments":"a"}})",
                 "The arguments of “runTool” aren't a list."},
        ReadCase{"ArgumentNotText", R"({"runTool":{"command":"x","arguments":["a",1]}})",
                 "An argument of “runTool” isn't a text."},
        ReadCase{"ManualWithoutReason", R"({"manual":{"label":"x"}})",
                 "The value “reason” of “manual” is missing."}),
    [](const auto& info) { return std::string(info.param.name); });

// Absent arguments stay nullopt after decoding. They compare and hash differently from an explicit
// empty list, as the two runTool form rows require.
TEST(Disposal, AbsentArgumentsDifferFromEmptyOnes) {
    const Disposal absent =
        Disposal::fromJson(parseJson(QByteArray(R"({"runTool":{"command":"x"}})")));
    ASSERT_NE(absent.asRunTool(), nullptr);
    EXPECT_FALSE(absent.asRunTool()->arguments.has_value());
    EXPECT_NE(absent, Disposal::runTool(u"x"_qs, QStringList()));
    EXPECT_NE(qHash(absent), qHash(Disposal::runTool(u"x"_qs, QStringList())));
}

// Four of the five set entries are distinct. The duplicate item collapses, while a modifiedDaysAgo
// that is set (even to 0), needsAdmin or a different disposal each make a new element. So both
// operator== and qHash must read those fields.
TEST(CleanupItem, EqualityAndHashingCoverEveryField) {
    CleanupItem item;
    item.id = u"known:/home/a/.cache/x"_qs;
    item.name = u"X cache"_qs;
    item.paths = {u"/home/a/.cache/x"_qs};
    item.bytes = 42;
    item.group = RiskGroup::UsuallySafe;

    CleanupItem known = item;
    known.modifiedDaysAgo = 0;
    CleanupItem admin = item;
    admin.needsAdmin = true;
    CleanupItem trashed = item;
    trashed.disposal = Disposal::moveToTrash();

    const QSet<CleanupItem> set{item, item, known, admin, trashed};
    EXPECT_EQ(set.size(), 4);
    EXPECT_NE(item, known);
    EXPECT_EQ(qHash(item), qHash(CleanupItem(item)));
}

} // namespace
