/*
 * Tests ScanReport::decode, which turns a JSON scan report into a tree of optional fields, and its
 * scanDate helper. Two helpers wrap decode: decodeText returns the report, and decodeFailure
 * returns the Error message or "" on success. Parameterized suites pair inputs either with
 * expected messages or with check lambdas run on the decoded report. The cases pin down the
 * contract: null and absent fields stay empty, a wrong type or missing required key fails the
 * whole report with a path such as library.caches[2].path, and keys match in snake or camel case
 * with the last duplicate winning. Integers are judged from their exact decimal text, and size,
 * list-length and nesting limits refuse oversized input.
 */
#include "scanning/ScanReport.h"

#include "support/Error.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTimeZone>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace qm {
namespace {

// Reads a file from the directory the build passes in as QM_FIXTURE_DIR.
QByteArray readFixture(const char* name) {
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/") + QString::fromUtf8(name));
    // A missing fixture records a nonfatal failure rather than aborting, so the calling test still
    // runs its own assertions on whatever comes back.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// The message of the failure decoding `json`, or "" when it decodes.
std::string decodeFailure(const std::string& json) {
    // Only qm::Error is caught; any other exception escapes and fails the test, which separates
    // decoder-reported failures from crashes.
    try {
        ScanReport::decode(QByteArrayView(json.data(), static_cast<qsizetype>(json.size())));
    } catch (const Error& e) {
        return e.message().toStdString();
    }
    return {};
}

// Unlike decodeFailure, this lets an Error escape, so a test that expects success fails loudly on
// the exception.
ScanReport decodeText(const std::string& json) {
    return ScanReport::decode(QByteArrayView(json.data(), static_cast<qsizetype>(json.size())));
}

// An empty object is a valid report: every top-level optional stays disengaged, and scanDate has
// nothing to read.
TEST(ScanReportTest, EmptyObjectLeavesEveryFieldAbsent) {
    const ScanReport r = decodeText("{}");
    EXPECT_FALSE(r.schema || r.scanner || r.host || r.access || r.disk || r.areas ||
                 r.unattributedBytes || r.topFolders || r.library || r.apps || r.known ||
                 r.bigDirs || r.appCaches || r.projectArtifacts || r.largeFiles || r.iosBackups ||
                 r.notes);
    EXPECT_FALSE(r.scanDate());
}

TEST(ScanReportTest, DecodesARealisticReport) {
    // Covers every section of a full report at once; the fixture is loaded as raw bytes so decode
    // sees exactly what a scanner would write.
    const ScanReport r = ScanReport::decode(readFixture("report-full.json"));

    EXPECT_EQ(r.schema, "quillmoor-scan/3");
    ASSERT_TRUE(r.scanner);
    EXPECT_EQ(r.scanner->version, "1.4.0");
    EXPECT_EQ(r.scanner->mode, "full");
    EXPECT_EQ(r.scanner->finishedAt, "2025-03-01T09:31:12Z");
    EXPECT_EQ(r.scanner->durationSeconds, 72);
    // scanDate reads startedAt alone (see ScanDateNeedsTheStrictWholeSecondForm), and 09:30:00 UTC
    // agrees with finishedAt 09:31:12 minus the 72 durationSeconds.
    EXPECT_EQ(r.scanDate(), QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()));

    ASSERT_TRUE(r.host);
    EXPECT_EQ(r.host->macosVersion, "15.3.1");
    EXPECT_EQ(r.host->model, "Mac14,2");
    EXPECT_EQ(r.host->user, "alex");
    EXPECT_EQ(r.host->home, "/Users/alex");
    ASSERT_TRUE(r.access);
    EXPECT_EQ(r.access->fullDiskAccess, true);
    EXPECT_EQ(r.access->permissionErrors, 3);

    ASSERT_TRUE(r.disk);
    EXPECT_EQ(r.disk->volume, "Macintosh HD");
    EXPECT_EQ(r.disk->totalBytes, 494384795648);
    EXPECT_EQ(r.disk->usedBytes, 401234567890);
    EXPECT_EQ(r.disk->freeBytes, 93150227758);
    EXPECT_EQ(r.disk->containerTotalBytes, 494384795648);
    EXPECT_EQ(r.disk->containerFreeBytes, 90000000000);
    EXPECT_EQ(r.disk->containerUsedBytes, 404384795648);
    EXPECT_EQ(r.disk->systemVolumeUsedBytes, 11400000000);
    EXPECT_EQ(r.disk->purgeableBytesEstimate, 2500000000); // written as 2.5e9
    ASSERT_TRUE(r.disk->localSnapshots);
    ASSERT_EQ(r.disk->localSnapshots->size(), 2u);
    // The second snapshot is present but its date is absent, so optional members are judged per
    // element, not per list.
    EXPECT_EQ((*r.disk->localSnapshots)[0].date, "2025-02-28T22:10:03Z");
    EXPECT_FALSE((*r.disk->localSnapshots)[1].date);

    ASSERT_TRUE(r.areas);
    ASSERT_EQ(r.areas->size(), 5u);
    // Index 1 is the second area; lists keep the document's order.
    EXPECT_EQ((*r.areas)[1].area, "applications");
    EXPECT_EQ((*r.areas)[1].bytes, 38000000000);
    EXPECT_EQ((*r.areas)[3].path, "/Users/sam");
    EXPECT_FALSE((*r.areas)[3].bytes); // null: absent, not zero
    EXPECT_FALSE((*r.areas)[4].path);
    EXPECT_EQ(r.unattributedBytes, -1200000); // no field is judged for meaning

    ASSERT_TRUE(r.topFolders);
    ASSERT_EQ(r.topFolders->size(), 3u);
    EXPECT_EQ((*r.topFolders)[2].path, "/Users/alex/Downloads");
    EXPECT_EQ((*r.topFolders)[2].bytes, 30000000000);

    // library is a record of named lists, each an optional vector of the same entry shape, so each
    // is asserted before at().
    ASSERT_TRUE(r.library);
    ASSERT_TRUE(r.library->applicationSupport);
    const auto& slack = r.library->applicationSupport->at(0);
    EXPECT_EQ(slack.path, "/Users/alex/Library/Application Support/Slack");
    EXPECT_EQ(slack.name, "Slack");
    EXPECT_EQ(slack.bytes, 1500000000);
    EXPECT_EQ(slack.apple, false);
    EXPECT_EQ(slack.matchedApp, "/Applications/Slack.app");
    EXPECT_EQ(slack.orphanGuess, false);
    ASSERT_TRUE(r.library->containers);
    EXPECT_TRUE(r.library->containers->empty()); // an empty list is present
    EXPECT_EQ(r.library->groupContainers->at(0).orphanGuess, true);
    EXPECT_EQ(r.library->caches->at(0).apple, true);

    ASSERT_TRUE(r.apps);
    ASSERT_EQ(r.apps->size(), 2u);
    const auto& xcode = r.apps->at(0);
    EXPECT_EQ(xcode.name, "Xcode");
    EXPECT_EQ(xcode.path, "/Applications/Xcode.app");
    EXPECT_EQ(xcode.bundleId, "com.apple.dt.Xcode");
    EXPECT_EQ(xcode.version, "16.2");
    EXPECT_EQ(xcode.bytes, 12000000000);
    EXPECT_EQ(xcode.lastUsed, "2024-06-01T10:00:00Z");
    EXPECT_EQ(xcode.lastUsedDaysAgo, 273);
    EXPECT_EQ(xcode.appStore, true);
    EXPECT_EQ(r.apps->at(1).appStore, false);
    EXPECT_FALSE(r.apps->at(1).lastUsed);

    ASSERT_TRUE(r.known);
    ASSERT_EQ(r.known->size(), 2u);
    const auto& derived = r.known->at(0);
    EXPECT_EQ(derived.catalogId, "xcode.derived_data");
    EXPECT_EQ(derived.group, "developer");
    EXPECT_EQ(derived.app, "Xcode");
    EXPECT_EQ(derived.kind, "cache");
    EXPECT_EQ(derived.risk, "safe");
    EXPECT_EQ(derived.action, "delete");
    EXPECT_EQ(derived.path, "/Users/alex/Library/Developer/Xcode/DerivedData");
    EXPECT_EQ(derived.bytes, 9800000000);
    EXPECT_EQ(derived.modifiedDaysAgo, 2);
    // inside is absent on this item but set on the next, so the same field may differ between
    // entries of one list.
    EXPECT_FALSE(derived.inside);
    EXPECT_EQ(derived.note, "Rebuilt on the next build");
    EXPECT_EQ(r.known->at(1).inside, "/Users/alex/.npm");
    EXPECT_EQ(r.known->at(1).bytes, 1200000000);

    ASSERT_TRUE(r.bigDirs);
    EXPECT_EQ(r.bigDirs->at(0).bytes, 45000000000);
    ASSERT_TRUE(r.appCaches);
    const auto& spotify = r.appCaches->at(0);
    EXPECT_EQ(spotify.name, "Spotify");
    EXPECT_EQ(spotify.owner, "alex");
    EXPECT_EQ(spotify.area, "caches");
    EXPECT_EQ(spotify.bytes, 2100000000);

    ASSERT_TRUE(r.projectArtifacts);
    // count and bytes are decoded as given, and are not recomputed from items.
    EXPECT_EQ(r.projectArtifacts->count, 2);
    EXPECT_EQ(r.projectArtifacts->bytes, 3400000000);
    ASSERT_EQ(r.projectArtifacts->items->size(), 2u);
    EXPECT_EQ(r.projectArtifacts->items->at(0).type, "node_modules");
    EXPECT_EQ(r.projectArtifacts->items->at(0).projectModifiedDaysAgo, 120);
    // A null or missing projectModifiedDaysAgo leaves the optional empty rather than 0.
    EXPECT_FALSE(r.projectArtifacts->items->at(1).projectModifiedDaysAgo);

    ASSERT_TRUE(r.largeFiles);
    EXPECT_EQ(r.largeFiles->count, 1);
    const auto& iso = r.largeFiles->items->at(0);
    EXPECT_EQ(iso.path, "/Users/alex/Downloads/ubuntu.iso");
    EXPECT_EQ(iso.type, "disk_image");
    EXPECT_EQ(iso.modifiedDaysAgo, 400);
    EXPECT_EQ(iso.accessedDaysAgo, 390);

    ASSERT_TRUE(r.iosBackups);
    const auto& phone = r.iosBackups->at(0);
    // The name holds a non-ASCII apostrophe, so the expected value is built from UTF-8 to match
    // how decode turns text into QString.
    EXPECT_EQ(phone.deviceName, QString::fromUtf8("Alex’s iPhone"));
    EXPECT_EQ(phone.productType, "iPhone14,5");
    EXPECT_EQ(phone.osVersion, "18.3");
    EXPECT_EQ(phone.lastBackup, "2024-12-24T08:00:00Z");
    EXPECT_EQ(phone.lastBackupDaysAgo, 67);
    EXPECT_EQ(phone.bytes, 64000000000);

    ASSERT_TRUE(r.notes);
    // notes decodes to a plain vector of strings in document order.
    EXPECT_EQ(*r.notes, (std::vector<QString>{"Some folders could not be read.",
                                              "Snapshots are listed, not measured."}));
}

// Documents that must fail as a whole, with the message naming where.
struct FailureCase {
    // Used only as the generated test name by the lambda passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::string json;
    std::string message; // the expected message after the common prefix
};

// Each case is one JSON document and one expected message; no state is shared between cases.
class ScanReportFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ScanReportFailureTest, FailsTheWholeReport) {
    const FailureCase& c = GetParam();
    // The full message is the fixed prefix, the case's text, then a closing period, so each case
    // lists only the part that names the place and cause.
    EXPECT_EQ(decodeFailure(c.json), "The scan report can't be read: " + c.message + ".");
}

// Builds an unknown key holding depth nested empty arrays; for example nested(2) gives
// {"extra":[[]]}. Depth is checked even under keys the decoder otherwise ignores.
std::string nested(int depth) {
    return R"({"extra":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Paths join keys with dots and give list positions from 0 in brackets, so known[3] is the fourth
// element. The key is written as the document spelled it (largeFiles, not large_files). A wrong
// type is named as list, object, text, null, a number, or the literal value for booleans and
// non-integers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportFailureTest,
    testing::Values(
        FailureCase{"TopLevelArray", "[]", "the file should hold a JSON object, not a list"},
        FailureCase{"TopLevelText", R"("report")", "the file should hold a JSON object, not text"},
        FailureCase{"TopLevelNull", "null", "the file should hold a JSON object, not null"},
        FailureCase{"KnownWithoutCatalogId",
                    R"({"known":[{"catalog_id":"a","path":"/a"},{"catalog_id":"b","path":"/b"},
                       {"catalog_id":"c","path":"/c"},{"path":"/d","bytes":1}]})",
                    "known[3].catalog_id is missing"},
        FailureCase{"AreaWithoutArea", R"({"areas":[{"area":"home"},{"path":"/Library"}]})",
                    "areas[1].area is missing"},
        FailureCase{"AppPathNull", R"({"apps":[{"name":"Zoom","path":null}]})",
                    "apps[0].path is missing (it is null)"},
        FailureCase{"DeepRequiredField",
                    R"({"library":{"caches":[{"path":"/a"},{"path":"/b"},{"name":"x"}]}})",
                    "library.caches[2].path is missing"},
        FailureCase{"ArtifactWithoutPath", R"({"project_artifacts":{"items":[{"type":"x"}]}})",
                    "project_artifacts.items[0].path is missing"},
        FailureCase{"FractionalBytes", R"({"top_folders":[{"path":"/a","bytes":1.5}]})",
                    "top_folders[0].bytes should be a whole number, not 1.5"},
        FailureCase{"BytesAsText", R"({"top_folders":[{"path":"/a","bytes":"12"}]})",
                    "top_folders[0].bytes should be a whole number, not text"},
        FailureCase{"BytesAboveInt64", R"({"unattributed_bytes":9223372036854775808})",
                    "unattributed_bytes is outside the 64-bit integer range "
                    "(9223372036854775808)"},
        FailureCase{"BytesBelowInt64", R"({"unattributed_bytes":-9223372036854775809})",
                    "unattributed_bytes is outside the 64-bit integer range "
                    "(-9223372036854775809)"},
        FailureCase{"BytesExponentAboveInt64", R"({"disk":{"total_bytes":1e19}})",
                    "disk.total_bytes is outside the 64-bit integer range (1e19)"},
        FailureCase{"BooleanBytes", R"({"disk":{"free_bytes":true}})",
                    "disk.free_bytes should be a whole number, not true"},
        FailureCase{"NumberForBoolean", R"({"apps":[{"path":"/A.app","app_store":1}]})",
                    "apps[0].app_store should be true or false, not a number"},
        FailureCase{"TextForBoolean", R"({"access":{"full_disk_access":"yes"}})",
                    "access.full_disk_access should be true or false, not text"},
        FailureCase{"NumberForText", R"({"scanner":{"started_at":1740821400}})",
                    "scanner.started_at should be text, not a number"},
        FailureCase{"ObjectForList", R"({"known":{"catalog_id":"a","path":"/a"}})",
                    "known should be a list, not an object"},
        FailureCase{"ListForObject", R"({"disk":[]})", "disk should be an object, not a list"},
        FailureCase{"NullElement", R"({"known":[null]})", "known[0] should be an object, not null"},
        FailureCase{"TextElementOfRecordList", R"({"big_dirs":["/a"]})",
                    "big_dirs[0] should be an object, not text"},
        FailureCase{"NumberInNotes", R"({"notes":["ok",3]})",
                    "notes[1] should be text, not a number"},
        FailureCase{"NullInNotes", R"({"notes":[null]})", "notes[0] should be text, not null"},
        FailureCase{"SnapshotDateNumber", R"({"disk":{"local_snapshots":[{"date":5}]}})",
                    "disk.local_snapshots[0].date should be text, not a number"},
        FailureCase{"CamelKeyNamedInPath", R"({"largeFiles":{"items":[{"bytes":1}]}})",
                    "largeFiles.items[0].path is missing"},
        FailureCase{"NestedTooDeeply", nested(600), "the data is nested too deeply to read"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Malformed input gets a separate prefix from the "can't be read" family: empty or blank input, a
// truncated object, two documents, and a byte that isn't valid UTF-8.
TEST(ScanReportTest, InvalidJsonFails) {
    for (const std::string& json : {std::string(), std::string("   "), std::string(R"({"schema":)"),
                                    std::string("{} {}"), std::string("{\"schema\":\"\xff\"}")}) {
        const std::string message = decodeFailure(json);
        // rfind(prefix, 0) == 0 is a starts-with test; the tail after the prefix depends on the
        // parser's position report.
        EXPECT_EQ(message.rfind("The scan report isn't valid JSON (", 0), 0u)
            << "for '" << json << "': " << message;
    }
}

// Documents that decode, with what they must give.
struct AcceptCase {
    const char* name;
    std::string json;
    // Runs against the decoded report; it may use ASSERT macros because it executes inside the
    // test body.
    std::function<void(const ScanReport&)> check;
};

class ScanReportAcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(ScanReportAcceptTest, Decodes) {
    const AcceptCase& c = GetParam();
    ScanReport report;
    // Streams the failure message on a throw, so a wrongly rejected case shows why.
    ASSERT_NO_THROW(report = decodeText(c.json)) << decodeFailure(c.json);
    c.check(report);
}

// Yields the first top folder's bytes, or nullopt when the list is absent or empty, so the number
// cases can compare against a plain integer.
std::optional<std::int64_t> firstTopBytes(const ScanReport& r) {
    return r.topFolders && !r.topFolders->empty() ? r.topFolders->front().bytes : std::nullopt;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportAcceptTest,
    testing::Values(
        AcceptCase{"IntegralFloat", R"({"top_folders":[{"path":"/a","bytes":1.0}]})",
                   [](const ScanReport& r) { EXPECT_EQ(firstTopBytes(r), 1); }},
        AcceptCase{"IntegralExponent", R"({"top_folders":[{"path":"/a","bytes":1e3}]})",
                   [](const ScanReport& r) { EXPECT_EQ(firstTopBytes(r), 1000); }},
        AcceptCase{"Int64Max", R"({"top_folders":[{"path":"/a","bytes":9223372036854775807}]})",
                   [](const ScanReport& r) { EXPECT_EQ(firstTopBytes(r), INT64_MAX); }},
        AcceptCase{"Int64Min", R"({"top_folders":[{"path":"/a","bytes":-9223372036854775808}]})",
                   [](const ScanReport& r) { EXPECT_EQ(firstTopBytes(r), INT64_MIN); }},
        AcceptCase{"NullBytesIsAbsent", R"({"top_folders":[{"path":"/a","bytes":null}]})",
                   [](const ScanReport& r) {
                       // The list itself must exist; only the bytes member is empty.
                       ASSERT_TRUE(r.topFolders);
                       EXPECT_FALSE(firstTopBytes(r));
                   }},
        AcceptCase{"NullRecordIsAbsent", R"({"disk":null,"known":null,"notes":null})",
                   [](const ScanReport& r) { EXPECT_FALSE(r.disk || r.known || r.notes); }},
        AcceptCase{"AnySchema", R"({"schema":"something else entirely"})",
                   [](const ScanReport& r) { EXPECT_EQ(r.schema, "something else entirely"); }},
        AcceptCase{"CamelCaseKeys",
                   R"({"scanner":{"startedAt":"2025-01-02T03:04:05Z"},
                       "known":[{"catalogId":"x","path":"/x","modifiedDaysAgo":4}]})",
                   [](const ScanReport& r) {
                       // camelCase keys map to the same fields as snake_case ones, at every
                       // nesting level.
                       EXPECT_EQ(r.scanner->startedAt, "2025-01-02T03:04:05Z");
                       EXPECT_EQ(r.known->at(0).catalogId, "x");
                       EXPECT_EQ(r.known->at(0).modifiedDaysAgo, 4);
                   }},
        AcceptCase{"KeyConversionLowersAndSkipsEmptyPieces",
                   R"({"TOP_FOLDERS":[{"path":"/a"}],"big__dirs_":[{"path":"/b"}],
                       "app__caches":[{"path":"/c"}]})",
                   [](const ScanReport& r) {
                       // Key conversion lowers case and drops empty pieces between underscores:
                       // TOP_FOLDERS becomes topFolders, and app__caches becomes appCaches.
                       ASSERT_TRUE(r.topFolders);
                       EXPECT_FALSE(r.bigDirs); // a trailing "_" stays: no match
                       ASSERT_TRUE(r.appCaches);
                   }},
        AcceptCase{"LeadingUnderscoreIsKept", R"({"_schema":"x","_known":[{}]})",
                   [](const ScanReport& r) { EXPECT_FALSE(r.schema || r.known); }},
        AcceptCase{"UnicodeCaseMapping",
                   "{\"known\":[{\"catalog_\xc4\xb1"
                   "d\":\"x\",\"path\":\"/x\"}]}",
                   [](const ScanReport& r) { EXPECT_EQ(r.known->at(0).catalogId, "x"); }},
        AcceptCase{
            "UnknownKeysIgnored",
            R"({"docker":{"volumes":[{"name":"v","links":0}]},"ollama_models":[{"model":"m"}],
                       "known":[{"catalog_id":"a","path":"/a","newer_field":{"deep":[[1.5]]}}]})",
            [](const ScanReport& r) { EXPECT_EQ(r.known->size(), 1u); }},
        AcceptCase{
            "LastOfTwoMatchingKeysCounts",
            R"({"known":[{"catalogId":"first","catalog_id":"second","path":"/a","path":"/b"}]})",
            [](const ScanReport& r) {
                // catalogId and catalog_id name one field, so the later member wins whatever its
                // spelling; a repeated path behaves the same way.
                EXPECT_EQ(r.known->at(0).catalogId, "second");
                EXPECT_EQ(r.known->at(0).path, "/b");
            }},
        AcceptCase{"EmptyAndRelativePathsUnchanged",
                   R"({"big_dirs":[{"path":""},{"path":"rel/../x"}]})",
                   [](const ScanReport& r) {
                       // Paths are stored verbatim: no normalization of "..", no rejection of
                       // empty or relative paths.
                       EXPECT_EQ(r.bigDirs->at(0).path, "");
                       EXPECT_EQ(r.bigDirs->at(1).path, "rel/../x");
                   }}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// scanDate parses startedAt only in the form YYYY-MM-DDTHH:MM:SS with Z or a numeric offset,
// converting to UTC, so 11:30:00+02:00 gives 09:30 UTC. Fractional seconds, a missing zone, a
// space separator and an impossible date such as 30 February all give nullopt rather than a
// failure.
TEST(ScanReportTest, ScanDateNeedsTheStrictWholeSecondForm) {
    struct Case {
        const char* startedAt;
        std::optional<QDateTime> date;
    };
    const QDateTime utc(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());
    const Case cases[] = {
        {"2025-03-01T09:30:00Z", utc},
        {"2025-03-01T11:30:00+02:00", utc},
        {"2025-03-01T09:30:00.250Z", std::nullopt},
        {"2025-03-01T09:30:00", std::nullopt},
        {"2025-03-01 09:30:00Z", std::nullopt},
        {"2025-02-30T09:30:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const ScanReport r =
            decodeText(std::string(R"({"scanner":{"started_at":")") + c.startedAt + "\"}}");
        EXPECT_EQ(r.scanDate(), c.date) << c.startedAt;
    }
    // The finish time never stands in for the start time.
    EXPECT_FALSE(decodeText(R"({"scanner":{"finished_at":"2025-03-01T09:30:00Z"}})").scanDate());
}

// ---- Outside input: one reading for every reader ---------------------------

using namespace std::string_literals;

// Shared prefix for inputs the JSON parser itself rejects.
const std::string kInvalidJson = "The scan report isn't valid JSON (";

struct NulCase {
    const char* name;
    std::string json;
};

// Each case holds an embedded NUL, so the literals use the s suffix: a plain char* literal would
// end the std::string at the first NUL.
class ScanReportNulTest : public testing::TestWithParam<NulCase> {};

// The parser would stop at the NUL and accept what came before it.
TEST_P(ScanReportNulTest, RefusedAsInvalidJson) {
    const std::string message = decodeFailure(GetParam().json);
    EXPECT_EQ(message.rfind(kInvalidJson, 0), 0u) << message;
}

// Whether the NUL is after a complete document, between two documents, inside a string or alone,
// the input is refused as invalid JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportNulTest,
    testing::Values(NulCase{"EmptyObjectThenNulThenAnything", "{}\0anything"s},
                    NulCase{"ReportThenNulThenSecondHalf",
                            R"({"scanner":{"started_at":"2025-01-01T00:00:00Z"}})"s + '\0' +
                                R"({"scanner":{"started_at":"2026-01-01T00:00:00Z"}})"},
                    NulCase{"NulInsideText", "{\"schema\":\"a\0b\"}"s}, NulCase{"NulAlone", "\0"s}),
    [](const testing::TestParamInfo<NulCase>& info) { return std::string(info.param.name); });

// Same shape as AcceptCase; kept apart so the duplicate-key suite reads as its own group.
struct DuplicateCase {
    const char* name;
    std::string json;
    std::function<void(const ScanReport&)> check;
};

class ScanReportDuplicateKeyTest : public testing::TestWithParam<DuplicateCase> {};

// Duplicates are accepted, and only the last value of a key is kept.
TEST_P(ScanReportDuplicateKeyTest, LastMemberWins) {
    ScanReport report;
    ASSERT_NO_THROW(report = decodeText(GetParam().json)) << decodeFailure(GetParam().json);
    GetParam().check(report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportDuplicateKeyTest,
    testing::Values(
        DuplicateCase{"Text", R"({"host":{"home":"/Users/a","home":"/Users/b"}})",
                      [](const ScanReport& r) { EXPECT_EQ(r.host->home, "/Users/b"); }},
        DuplicateCase{"SpelledTwoWays", R"({"host":{"home":"/Users/a"},"host":{"user":"b"}})",
                      [](const ScanReport& r) {
                          // The second host object replaces the first wholesale rather than
                          // merging, so home from the first is lost.
                          EXPECT_EQ(r.host->user, "b");
                          EXPECT_FALSE(r.host->home); // the whole first record is dropped
                      }},
        DuplicateCase{"LaterNullLeavesItAbsent",
                      R"({"unattributed_bytes":5,"unattributedBytes":null})",
                      [](const ScanReport& r) { EXPECT_FALSE(r.unattributedBytes); }},
        DuplicateCase{"List", R"({"notes":["a","b"],"notes":["c"]})",
                      [](const ScanReport& r) { EXPECT_EQ(r.notes, std::vector<QString>{"c"}); }},
        DuplicateCase{
            "Date",
            R"({"scanner":{"started_at":"2025-01-01T00:00:00Z",
                                     "started_at":"2026-01-01T00:00:00Z"}})",
            [](const ScanReport& r) { EXPECT_EQ(r.scanner->startedAt, "2026-01-01T00:00:00Z"); }}),
    [](const testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

// A later null on a required field counts as missing even though an earlier member gave a value.
TEST(ScanReportDuplicateKeyTest, LaterNullRequiredFieldFails) {
    EXPECT_EQ(decodeFailure(R"({"known":[{"catalog_id":"x","catalog_id":null,"path":"/a"}]})"),
              "The scan report can't be read: known[0].catalog_id is missing (it is null).");
}

struct NumberCase {
    const char* name;
    // Spliced into the JSON unquoted, so it is the literal number text.
    std::string bytes;                    // written under "unattributed_bytes"
    std::optional<std::int64_t> expected; // nothing: the report fails
    std::string message;                  // for a failure, after the common prefix
};

class ScanReportExactNumberTest : public testing::TestWithParam<NumberCase> {};

// Integrality and range come from the exact decimal text, not from the double
// it rounds to.
TEST_P(ScanReportExactNumberTest, DecidedFromTheText) {
    // A case with an expected value must decode to it; a case with nullopt must fail with exactly
    // the given message.
    const NumberCase& c = GetParam();
    const std::string json = R"({"unattributed_bytes":)" + c.bytes + "}";
    if (c.expected) {
        ScanReport report;
        ASSERT_NO_THROW(report = decodeText(json)) << decodeFailure(json);
        EXPECT_EQ(report.unattributedBytes, c.expected);
    } else {
        EXPECT_EQ(decodeFailure(json), "The scan report can't be read: " + c.message + ".");
    }
}

// Checking the text rather than a double matters at both ends. 9007199254740993 is beyond what a
// double holds exactly yet decodes exactly, while 1e-400 rounds to 0 as a double but is not whole.
// 123.4500e2 shifts to 12345, and 0.0e999 is 0 despite its exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportExactNumberTest,
    testing::Values(
        NumberCase{"SmallestWithFraction", "-9223372036854775808.0", INT64_MIN, ""},
        NumberCase{"AboveDoublePrecision", "9007199254740993.0", 9007199254740993, ""},
        NumberCase{"TinyFraction", "1.0000000000000000001", std::nullopt,
                   "unattributed_bytes should be a whole number, not 1.0000000000000000001"},
        NumberCase{"TinyNegativeExponent", "1e-400", std::nullopt,
                   "unattributed_bytes should be a whole number, not 1e-400"},
        NumberCase{"WholeWithExponent", "123.4500e2", 12345, ""},
        NumberCase{"ZeroWithHugeExponent", "0.0e999", 0, ""},
        NumberCase{"LargestWithExponent", "9.223372036854775807e18", INT64_MAX, ""},
        NumberCase{"JustAboveWithFraction", "9223372036854775808.0", std::nullopt,
                   "unattributed_bytes is outside the 64-bit integer range "
                   "(9223372036854775808.0)"},
        NumberCase{"TooLargeForADouble", "1e400", std::nullopt,
                   "unattributed_bytes is outside the 64-bit integer range (1e400)"},
        NumberCase{"TooSmallForADouble", "-12345e99999", std::nullopt,
                   "unattributed_bytes is outside the 64-bit integer range (-12345e99999)"}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// Numbers a double cannot hold are only an error where a field reads them; under an unknown key,
// in a list or in text, they are skipped with the rest.
TEST(ScanReportExactNumberTest, NumberTooLargeForADoubleUnderAnUnknownKeyIsIgnored) {
    const ScanReport r = decodeText(
        R"({"newer":{"big":1e400,"list":[-2E+999,"1E308 in text"]},"notes":["x"],"disk":{"total_bytes":7}})");
    EXPECT_EQ(r.notes, std::vector<QString>{"x"});
    EXPECT_EQ(r.disk->totalBytes, 7);
}

// JSON writes its decimal point as "." under any locale. The program runs
// under the user's (Qt sets it at start), and one that writes "," must not
// hide a number too large for a double.
TEST(ScanReportExactNumberTest, NumberTooLargeForADoubleUnderACommaLocale) {
    // Copied to a std::string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    // Locale names differ between systems, so several spellings of two comma locales are tried;
    // the first that installs wins.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // 1.5e400 sits under an unknown key and must be ignored, as in the previous test; a
    // locale-dependent number scan could misread the "." and fail instead.
    const std::string json = R"({"newer":{"big":1.5e400},"disk":{"total_bytes":7}})";
    const std::string failure = decodeFailure(json);
    // The locale is restored before asserting, so a failed expectation cannot leave other tests
    // under the comma locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(failure, "");
}

struct ByteOrderMarkCase {
    const char* name;
    std::string json; // one known item
};

class ScanReportByteOrderMarkTest : public testing::TestWithParam<ByteOrderMarkCase> {};

// U+FEFF at the start of a text is a character like any other: dropping it
// would name another file.
TEST_P(ScanReportByteOrderMarkTest, KeptAtTheStartOfATextValue) {
    const ScanReport r = decodeText(GetParam().json);
    // The expected prefix is built from the code point, so it matches whichever spelling the input
    // used.
    const QString bom(QChar(0xFEFF));
    const ScanReport::KnownItem& item = r.known->at(0);
    EXPECT_EQ(item.path, bom + QStringLiteral("/Users/a/x"));
    EXPECT_EQ(item.app, bom + QStringLiteral("Notes"));
    EXPECT_EQ(item.note, bom + QStringLiteral("Kept"));
    // Two leading marks stay two: nothing is stripped, not even once.
    EXPECT_EQ(r.notes->at(0), bom + bom + QStringLiteral("twice"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanReportByteOrderMarkTest,
    testing::Values(
        ByteOrderMarkCase{"Raw",
                          "{\"known\":[{\"catalog_id\":\"c\",\"path\":\"\xef\xbb\xbf/Users/a/x\","
                          "\"app\":\"\xef\xbb\xbfNotes\",\"note\":\"\xef\xbb\xbfKept\"}],"
                          "\"notes\":[\"\xef\xbb\xbf\xef\xbb\xbftwice\"]}"},
        ByteOrderMarkCase{"Escaped", R"({"known":[{"catalog_id":"c","path":"\ufeff/Users/a/x",)"
                                     R"("app":"\ufeffNotes","note":"\uFEFFKept"}],)"
                                     R"("notes":["\ufeff\ufefftwice"]})"},
        // Only a mark before the whole document is skipped: editors add one.
        ByteOrderMarkCase{
            "AfterADocumentMark",
            "\xef\xbb\xbf{\"known\":[{\"catalog_id\":\"c\",\"path\":\"\\ufeff/Users/a/x\","
            "\"app\":\"\\ufeffNotes\",\"note\":\"\\ufeffKept\"}],"
            "\"notes\":[\"\\ufeff\\ufefftwice\"]}"}),
    [](const testing::TestParamInfo<ByteOrderMarkCase>& info) {
        return std::string(info.param.name);
    });

// A key with a leading mark matches no field, so the item lacks catalog_id and the report fails
// with that path.
TEST(ScanReportByteOrderMarkTest, KeyWithAnInitialFeffMatchesNoField) {
    // Dropped, it would turn "\ufeffcatalog_id" into catalogId.
    EXPECT_EQ(decodeFailure("{\"known\":[{\"\xef\xbb\xbf"
                            "catalog_id\":\"x\",\"path\":\"/a\"}]}"),
              "The scan report can't be read: known[0].catalog_id is missing.");
}

TEST(ScanReportLimits, ParserMessageIsCut) {
    // An unterminated 5 MB text: the parser's message quotes all of it.
    const std::string json = R"({"schema":")" + std::string(5'000'000, 'x');
    const std::string message = decodeFailure(json);
    EXPECT_EQ(message.rfind(kInvalidJson, 0), 0u);
    EXPECT_LT(message.size(), 1000u);
}

// ftruncate makes a sparse file without writing data, and mapping it gives decode a view of
// kMaxBytes + 1 bytes, so the size check must run before any parsing.
TEST(ScanReportLimits, ReportOver256MegabytesRefusedBeforeParsing) {
    // A sparse file mapped read-only: refusing it must not touch its pages.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const qsizetype size = ScanReport::kMaxBytes + 1;
    ASSERT_EQ(ftruncate(file.handle(), size), 0);
    void* mapped =
        mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.handle(), 0);
    ASSERT_NE(mapped, MAP_FAILED);
    try {
        ScanReport::decode(QByteArrayView(static_cast<const char*>(mapped), size));
        // Reached only if decode returns; the expected path is the catch below.
        ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u"The scan report can't be read: the file is larger than 256 MB.");
    }
    // Unmapped after the try block, on both the throwing and the returning path.
    munmap(mapped, static_cast<std::size_t>(size));
}

// Linux names its distribution under a key of its own; macOS keeps its key.
TEST(ScanReportTest, HostVersionKeysOfBothSystems) {
    // linux_version and macos_version fill separate fields; each report leaves the other one
    // empty.
    const ScanReport linuxReport =
        decodeText(R"({"host":{"linux_version":"Debian GNU/Linux 12"}})");
    EXPECT_EQ(linuxReport.host->linuxVersion, "Debian GNU/Linux 12");
    EXPECT_EQ(linuxReport.host->macosVersion, std::nullopt);
    const ScanReport macReport = decodeText(R"({"host":{"macos_version":"15.3"}})");
    EXPECT_EQ(macReport.host->macosVersion, "15.3");
    EXPECT_EQ(macReport.host->linuxVersion, std::nullopt);
}

// A list is refused as soon as it holds more entries than a scan lists, so a
// file of millions of tiny records never fills memory; every list counts,
// nested ones too. Up to the limit the report decodes.
TEST(ScanReportLimits, ListLongerThanAnyScanIsRefused) {
    // Builds a JSON array of n copies of element; for example list(3, "x") gives [x,x,x].
    const auto list = [](std::size_t n, const std::string& element) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i)
            text += (i ? "," : "") + element;
        return text + "]";
    };
    const std::size_t most = ScanReport::kMaxListLength;
    // Each row wraps a list at a different depth; path is the key chain the error message must
    // name.
    const struct {
        std::string prefix, element, suffix, path;
    } lists[] = {
        {R"({"large_files":{"items":)", R"({"path":"/a"})", "}}", "large_files.items"},
        {R"({"known":)", R"({"catalog_id":"c","path":"/a"})", "}", "known"},
        {R"({"library":{"caches":)", R"({"path":"/a"})", "}}", "library.caches"},
        {R"({"notes":)", R"("n")", "}", "notes"},
    };
    for (const auto& l : lists) {
        // Exactly kMaxListLength entries decode, and one more fails with the list's path.
        EXPECT_EQ(decodeFailure(l.prefix + list(most, l.element) + l.suffix), "") << l.path;
        EXPECT_EQ(decodeFailure(l.prefix + list(most + 1, l.element) + l.suffix),
                  "The scan report can't be read: " + l.path +
                      " holds more than 150,000 entries, far more than a scan lists.");
    }
    // All lists together.
    std::string all = R"({"notes":)" + list(most, R"("n")") + R"(,"top_folders":)" +
                      list(most, R"({"path":"/a"})") + R"(,"big_dirs":)";
    // The total limit counts entries across every list. With the figures the messages quote,
    // 400,000 − 2 × 150,000 leaves 100,000 for big_dirs before the total is reached.
    const std::size_t rest = ScanReport::kMaxEntries - 2 * most;
    EXPECT_EQ(decodeFailure(all + list(rest, R"({"path":"/a"})") + "}"), "");
    EXPECT_EQ(decodeFailure(all + list(rest + 1, R"({"path":"/a"})") + "}"),
              "The scan report can't be read: its lists hold more than 400,000 entries, far more "
              "than a scan lists.");
}

// Messages are short and in the program's words: a number of a million
// digits is described, never quoted, and no parser id or quoted input shows.
TEST(ScanReportLimits, MessagesStayShort) {
    // A million-digit integer is out of range, and with ".5" it is also not whole; both messages
    // give the number's length instead of quoting it (1,000,000 and 1,000,002 characters).
    const std::string digits(1'000'000, '7');
    EXPECT_EQ(decodeFailure(R"({"unattributed_bytes":)" + digits + "}"),
              "The scan report can't be read: unattributed_bytes is outside the 64-bit integer "
              "range (a number 1000000 characters long).");
    EXPECT_EQ(decodeFailure(R"({"unattributed_bytes":)" + digits + ".5}"),
              "The scan report can't be read: unattributed_bytes should be a whole number, not a "
              "number 1000002 characters long.");
    // Columns count from 1. {"schema":" is 11 characters, so the bad byte and the unterminated
    // string after 500,000 x's report columns 12 and 500012. In {} {} the second brace is column
    // 4, and in {"a":-x} the x is column 7.
    const struct {
        std::string json;
        const char* message;
    } cases[] = {
        {"", "the data ends too early at line 1, column 1"},
        {"{\"schema\":\"" + std::string(500'000, 'x'), "a malformed text at line 1, column 500012"},
        {"{\"schema\":nope" + std::string(1000, 'e') + "}", "an unknown word at line 1, column 12"},
        {"{\"schema\":\"\xff\"}", "text that isn't UTF-8 at line 1, column 12"},
        {"{\"a\":-x}", "a malformed number at line 1, column 7"},
        {"{} {}", "unexpected data at line 1, column 4"},
    };
    for (const auto& c : cases) {
        const std::string message = decodeFailure(c.json);
        EXPECT_EQ(message, std::string("The scan report isn't valid JSON (") + c.message + ").")
            << c.json.substr(0, 40);
        // The parser library's own exception id must not appear in the message.
        EXPECT_EQ(message.find("json.exception"), std::string::npos);
        EXPECT_LT(message.size(), 120u);
    }
}

} // namespace
} // namespace qm
