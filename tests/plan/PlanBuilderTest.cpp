/*
 * Tests PlanBuilder::build, which turns a plan document, a scan document, a platform and a home
 * folder into an AIPlan. Plans are made by patching a fixed plan and the shared kAction with small
 * Json patches, then converted to JSONValue; the scan is one fixed macOS-style scan parsed once.
 * The suites cover refusal of the whole plan, entries left out and actions dropped with reasons,
 * plain warnings, the reading of each field and operation, generatedAt parsing, and which cache
 * folders a tool command takes from the scan's known items.
 */
#include "plan/PlanBuilder.h"

#include "PlanTestSupport.h"
#include "QtPrinters.h"
#include "plan/JSONReaders.h"
#include "testkit/PlanJson.h"

#include <gtest/gtest.h>

using namespace qm;
using Operation = AIAction::Operation;

namespace {

using test::kAction;
using test::planjson::patched;

// The totals don't add up: that is a warning only.
const char* const kPlan = R"({
  "schema": "macos-storage-suggestions/1", "scan_started_at": "2025-03-01T09:30:00Z",
  "generated_at": "2025-03-01T09:41:12Z", "language": "de", "disk": {}, "headline": "Some space",
  "breakdown": [], "actions": [], "keep": [], "warnings": [], "totals": {}})";

// Several known items are built to fail one rule each: an item with no action, an action for
// another tool, a plain delete, an unknown command, a path that is no cache place, an item with no
// path, an entry that is no object, and an id spelled with a combining accent.
const char* const kScan = R"({
  "host": {"user": "anna", "home": "/Users/anna"},
  "known": [
    {"catalog_id": "x", "path": "/Users/anna/Library/Caches/com.example"},
    {"catalog_id": "homebrew.cache", "action": "command:brew.cleanup_prune_all",
     "path": "/Users/anna/Library/Caches/Homebrew"},
    {"catalog_id": "homebrew.cellar", "action": "command:brew.cleanup",
     "path": "/opt/homebrew/Cellar"},
    {"catalog_id": "odd.cache", "action": "command:npm.cache_clean",
     "path": "/Users/anna/Library/Caches/odd"},
    {"catalog_id": "brew.logs", "action": "delete", "path": "/Users/anna/Library/Caches/brewlogs"},
    {"catalog_id": "brew.other", "action": "command:brew.nothing",
     "path": "/Users/anna/Library/Caches/brewother"},
    {"catalog_id": "homebrew.xdg", "action": "command:brew.cleanup",
     "path": "/Users/anna/.cache/Homebrew"},
    {"catalog_id": "pnpm.store", "action": "command:pnpm.store_prune",
     "path": "/Users/anna/.local/share/pnpm/store"},
    {"catalog_id": "cafe\u0301", "action": "command:npm.cache_clean",
     "path": "/Users/anna/.npm/_cacache"},
    {"catalog_id": "no.path", "action": "command:brew.cleanup"},
    "not an object"],
  "apps": [{"path": "/Applications/Tool.app"}],
  "docker": {"volumes": [{"name": "old_pgdata", "links": 0}]}})";

Json parsed(const char* text) {
    return parseJson(QByteArray(text));
}

// Patches kAction; a patch value of "<remove>" deletes that key, which the nameless action and the
// missing-totals case rely on.
Json actionWith(const char* patch) {
    return patched(parsed(kAction), parsed(patch));
}

// The actions are set first and planPatch applied after, so a patch can still replace actions or
// any other field; the default "{}" changes nothing.
JSONValue planWith(const Json& actions, const char* planPatch = "{}") {
    Json plan = parsed(kPlan);
    plan["actions"] = actions;
    return JSONValue::fromJson(patched(plan, parsed(planPatch)));
}

const JSONValue& macScan() {
    // A function-local static, so the scan is parsed once, on first use, and then shared by every
    // test that calls built.
    static const JSONValue scan = JSONValue::parse(QByteArray(kScan));
    return scan;
}

// Built in the scan's home.
AIPlan built(const JSONValue& plan) {
    // The home given here matches the scan's host home, so cache places under it can qualify.
    return PlanBuilder::build(plan, macScan(), Platform::forMacOS(), "/Users/anna");
}

QStringList ids(const QList<AIAction>& actions) {
    QStringList result;
    for (const AIAction& action : actions)
        result << action.id;
    return result;
}

// ---- refusing the whole plan ----

struct RejectionCase {
    const char* name;
    const char* plan; // a patch of the plan, or a whole document when not an object
    QString text;
};

void PrintTo(const RejectionCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanRejection : public testing::TestWithParam<RejectionCase> {};

TEST_P(PlanRejection, NamesTheFirstRuleAboutTheWholePlan) {
    const RejectionCase& c = GetParam();
    const Json patch = parsed(c.plan);
    // An object patch goes onto a plan holding one action whose id is a number, so the plan-wide
    // rule must be reported ahead of that bad action; any other JSON becomes the whole document.
    const JSONValue plan = patch.is_object()
                               ? planWith(Json::array({actionWith(R"({"id": 7})")}), c.plan)
                               : JSONValue::fromJson(patch);
    try {
        built(plan);
        FAIL() << "the plan was built";
    } catch (const PlanBuilder::Rejection& rejection) {
        EXPECT_EQ(rejection.text(), c.text);
        // The Rejection must equal one made by notAPlan with the same text, and message must wrap
        // that text in the fixed sentence.
        EXPECT_EQ(rejection, PlanBuilder::Rejection::notAPlan(c.text));
        EXPECT_EQ(rejection.message(), "The plan didn't pass Quillmoor's checks (" + c.text +
                                           "), so none of it is shown. Nothing was cleaned.");
    }
}

// Only the first failing plan-wide rule is named: with both a bad headline and a bad schema the
// schema is reported, and a top-level list fails on the schema too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRejection,
    testing::Values(
        RejectionCase{"HeadlineIsANumber", R"({"headline": 12})", "headline: missing or not a str"},
        RejectionCase{"SchemaComesFirst",
                      R"({"headline": 12, "schema": "macos-storage-suggestions/2"})",
                      R"(schema: must be "macos-storage-suggestions/1")"},
        RejectionCase{"TotalsMissing", R"({"totals": "<remove>"})",
                      "totals: missing or not a dict"},
        // A list of the wrong kind is about the whole plan, not an entry.
        RejectionCase{"KeepIsNotAList", R"({"keep": {}})", "keep: missing or not a list"},
        RejectionCase{"NotAnObject", "[]", R"(schema: must be "macos-storage-suggestions/1")"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- entries and actions that break a rule ----

// The checks and the builder read one size rule: an entry is kept exactly
// when its bytes are a disk size, at the edges of the range too.
TEST(PlanBuilder, KeepsABreakdownEntryExactlyWhenItsBytesAreADiskSize) {
    // Zero, the largest size, one past it, a negative and a whole number written with a fraction;
    // only the first two are disk sizes.
    for (const char* size : {"0", "1125899906842624", "1125899906842625", "-1", "2.0"}) {
        SCOPED_TRACE(size);
        const std::string patch =
            std::string(R"({"breakdown": [{"label": "Photos", "bytes": )") + size + "}]}";
        const JSONValue plan = planWith(Json::array(), patch.c_str());
        const JSONValue* bytes = plan.find(u"breakdown")->arrayValue()->front().find(u"bytes");
        // The builder's keep-or-leave-out decision is compared with diskSize on the very same
        // JSON, so the two cannot drift apart.
        EXPECT_EQ(built(plan).breakdown.size() == 1, diskSize(bytes).has_value());
    }
}

TEST(PlanBuilder, FlaggedEntriesAreLeftOutAndKeepIdsCountEveryEntry) {
    // The -1 breakdown entry and the keep entry with an empty label are left out silently, without
    // a drop reason. Photos and Music still get keep-1 and keep-2.
    const JSONValue plan = planWith(Json::array(), R"({
      "breakdown": [
        {"label": "Apps", "bytes": 10, "settings_category": "Applications",
         "explanation": "Apps you installed."},
        {"label": "Mail", "bytes": 20},
        {"label": "Broken", "bytes": -1},
        {"label": "Photos", "bytes": 1125899906842624}],
      "keep": [
        {"label": "", "reason": "No label."},
        {"label": "Photos", "reason": "Yours.", "path": "/Users/anna/Pictures",
         "bytes": 5000, "alternative": "Optimise storage."},
        {"label": "Music", "reason": "Yours.", "path": 3, "bytes": 1125899906842625,
         "alternative": false}],
      "warnings": [
        {"code": "quick_scan_only", "message": "Only a quick scan."},
        {"code": "no_full_disk_access"},
        {"code": "something_new", "message": "Written as it came."},
        {"message": "Without a code."},
        {"code": 4, "message": "A code that is no text."}]})");
    const AIPlan result = built(plan);

    // A missing settings category or explanation reads as empty text, and the largest disk size is
    // kept exactly.
    const QList<AIPlan::Breakdown> breakdown{{"Apps", 10, "Applications", "Apps you installed."},
                                             {"Mail", 20, "", ""},
                                             {"Photos", 1125899906842624, "", ""}};
    EXPECT_EQ(result.breakdown, breakdown);

    // On a keep entry, a path that is no text, bytes past the largest disk size and an alternative
    // that is no text each become nullopt without losing the entry.
    const QList<AIPlan::Keep> keep{
        {"keep-1", "Photos", "/Users/anna/Pictures", 5000, "Yours.", "Optimise storage."},
        {"keep-2", "Music", std::nullopt, std::nullopt, "Yours.", std::nullopt}};
    EXPECT_EQ(result.keep, keep);

    // A warning without a message is left out, an unknown code is kept as written, and a missing
    // or non-text code becomes "other".
    const QList<AIPlan::Warning> warnings{{"quick_scan_only", "Only a quick scan."},
                                          {"something_new", "Written as it came."},
                                          {"other", "Without a code."},
                                          {"other", "A code that is no text."}};
    EXPECT_EQ(result.warnings, warnings);
}

TEST(PlanBuilder, ActionsWithErrorsAreDroppedWithTheirReasons) {
    const JSONValue plan = planWith(Json::array({
        actionWith(R"({"id": "first"})"),
        actionWith(R"({"id": "two-errors", "title": "Two errors", "risk": "extreme",
                       "bytes": -5})"),
        "not an action",
        actionWith(R"({"id": "<remove>", "title": "Nameless"})"),
        actionWith(R"({"id": "first", "title": 12})"),
        actionWith(R"({"id": "last", "operation": {"op": "delete",
                       "paths": ["/Users/anna/Library/Caches/not-scanned"],
                       "contents_only": true}})"),
    }));
    const AIPlan result = built(plan);

    // Only the first action survives. Each drop keeps its id, or "action N" by 1-based position
    // when there is no usable id, keeps the title only when it is text, and joins every failed
    // rule with "; ".
    EXPECT_EQ(ids(result.actions), QStringList{"first"});
    const QList<AIPlan::Dropped> dropped{
        {"two-errors", "Two errors",
         "risk must be one of ('safe', 'low', 'medium', 'high'); bytes must be a non-negative "
         "integer no larger than a disk, or null"},
        {"action 3", "", "not an object"},
        {"action 4", "Nameless", "id must be kebab-case"},
        {"first", "", "duplicate id; title missing or empty"},
        {"last", "Clear a cache",
         "path not found in the scan: /Users/anna/Library/Caches/not-scanned"},
    };
    EXPECT_EQ(result.dropped, dropped);
}

TEST(PlanBuilder, WarningsAloneChangeNothing) {
    // Pre-selected without a size, a review without a hint, totals that don't
    // add up: all warnings.
    const JSONValue plan = planWith(Json::array({
        actionWith(R"({"default_selected": true, "bytes": null})"),
        actionWith(R"({"id": "look", "risk": "medium", "operation": {"op": "review",
                       "paths": ["/Users/anna/Library/Caches/com.example"]}})"),
    }));
    const AIPlan result = built(plan);
    EXPECT_EQ(ids(result.actions), (QStringList{"clear-cache", "look"}));
    EXPECT_TRUE(result.dropped.isEmpty());
    EXPECT_TRUE(result.actions[0].preselected);
    EXPECT_EQ(result.actions[0].bytes, std::nullopt);
    // A review without a hint reads with empty hint text rather than being dropped.
    EXPECT_EQ(result.actions[1].operation,
              Operation(Operation::Review{{"/Users/anna/Library/Caches/com.example"}, ""}));
}

// ---- reading ----

TEST(PlanBuilder, ReadsThePlanFields) {
    const JSONValue plan = planWith(Json::array());
    const AIPlan result = built(plan);
    EXPECT_EQ(result.headline, "Some space");
    EXPECT_EQ(result.language, "de");
    EXPECT_EQ(result.scanStartedAt, "2025-03-01T09:30:00Z");
    // source is the very JSONValue the plan was built from, compared whole.
    EXPECT_EQ(result.source, plan);
}

struct DateCase {
    const char* name;
    const char* text;
    std::optional<QDateTime> date;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneratedAt : public testing::TestWithParam<DateCase> {};

TEST_P(GeneratedAt, IsReadWithOrWithoutFractionalSeconds) {
    const DateCase& c = GetParam();
    Json patch = Json::object();
    // The patch is built through Json so the date text is quoted and escaped properly before being
    // dumped back to a string.
    patch["generated_at"] = c.text;
    const AIPlan result = built(planWith(Json::array(), patch.dump().c_str()));
    EXPECT_EQ(result.generatedAt, c.date);
}

// Every expected time is in UTC on one fixed day, so the Offset case must be converted to UTC to
// match.
QDateTime utc(int hour, int minute, int second, int millisecond = 0) {
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

// Fractions past milliseconds are cut rather than rounded, so .345678 gives 345. A time without a
// zone gives nullopt, as does text that is no date.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratedAt,
    testing::Values(DateCase{"WholeSeconds", "2025-03-01T09:41:12Z", utc(9, 41, 12)},
                    DateCase{"Milliseconds", "2025-03-01T09:41:12.345Z", utc(9, 41, 12, 345)},
                    DateCase{"MicrosecondsAreCut", "2025-03-01T09:41:12.345678Z",
                             utc(9, 41, 12, 345)},
                    DateCase{"Offset", "2025-03-01T10:41:12+01:00", utc(9, 41, 12)},
                    DateCase{"NotADate", "a little while ago", std::nullopt},
                    DateCase{"NoZone", "2025-03-01T09:41:12", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    const char* action; // a patch of kAction
    Operation operation;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOperation : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadOperation, TakesTheOperationsKeys) {
    const ReadCase& c = GetParam();
    const AIPlan result = built(planWith(Json::array({actionWith(c.action)})));
    // If the action was dropped, the first drop reason is printed; QList::value gives a default
    // entry when the list is empty.
    ASSERT_EQ(result.actions.size(), 1) << result.dropped.value(0).reason.toStdString();
    EXPECT_EQ(result.actions[0].operation, c.operation);
}

const QString kCache = "/Users/anna/Library/Caches/com.example";

// Non-text names in args are skipped, so 4 is lost. A command without args has no names. A missing
// bundle id becomes nullopt, and missing related paths become an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOperation,
    testing::Values(
        ReadCase{
            "DeleteTheFolders",
            R"({"operation": {"op": "delete", "paths": ["/Users/anna/Library/Caches/com.example"],
                                   "contents_only": false}})",
            Operation::Delete{{kCache}, false}},
        ReadCase{"Trash",
                 R"({"risk": "low", "reversible": true, "operation": {"op": "trash",
                     "paths": ["/Users/anna/Library/Caches/com.example"]}})",
                 Operation::Trash{{kCache}}},
        ReadCase{"Review",
                 R"({"risk": "high", "operation": {"op": "review",
                     "paths": ["/Users/anna/Library/Caches/com.example"], "hint": "Old ones."}})",
                 Operation::Review{{kCache}, "Old ones."}},
        ReadCase{"CommandWithArguments",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["old_pgdata", 4]}}})",
                 Operation::Command{"docker.volume_remove", {"old_pgdata"}}},
        ReadCase{"CommandWithout",
                 R"({"operation": {"op": "command", "command_id": "brew.cleanup"}})",
                 Operation::Command{"brew.cleanup", {}}},
        ReadCase{"Uninstall",
                 R"({"risk": "medium", "reversible": true, "operation": {"op": "uninstall_app",
                     "app_path": "/Applications/Tool.app", "bundle_id": "com.example.Tool",
                     "related_paths": ["/Users/anna/Library/Caches/com.example"]}})",
                 Operation::UninstallApp{"/Applications/Tool.app", "com.example.Tool", {kCache}}},
        ReadCase{"UninstallWithoutBundleOrRelated",
                 R"({"risk": "medium", "reversible": true, "operation": {"op": "uninstall_app",
                     "app_path": "/Applications/Tool.app"}})",
                 Operation::UninstallApp{"/Applications/Tool.app", std::nullopt, {}}},
        ReadCase{"Open",
                 R"({"operation": {"op": "open", "target": "System Settings",
                                   "steps": ["Open General", "Choose Storage"]}})",
                 Operation::Open{"System Settings", {"Open General", "Choose Storage"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanBuilder, ReadsEveryFieldOfAnAction) {
    const JSONValue plan = planWith(Json::array({actionWith(R"({
      "group": "browsers", "app": "Browser", "bytes": 1125899906842624,
      "default_selected": true, "source_ids": [],
      "requires": {"quit_apps": ["Browser", 3], "running_apps": ["Helper"], "admin": true}})")}));
    // Non-text entries in quit_apps are skipped, the JSON "group" becomes category, and group
    // comes out as PlanGroup::Safe for kAction's values.
    const AIPlan result = built(plan);
    ASSERT_EQ(result.actions.size(), 1);

    AIAction expected;
    expected.id = "clear-cache";
    expected.title = "Clear a cache";
    expected.explanation = "It comes back.";
    expected.riskExplanation = "Only a cache.";
    expected.sideEffects = "None.";
    expected.evidence = "100 bytes.";
    expected.group = PlanGroup::Safe;
    expected.category = "browsers";
    expected.app = "Browser";
    // 1 << 50 is the 1125899906842624 written in the JSON, read back exactly as an integer.
    expected.bytes = std::int64_t{1} << 50;
    expected.preselected = true;
    expected.quitApps = {"Browser"};
    expected.runningApps = {"Helper"};
    expected.admin = true;
    expected.operation = Operation::Delete{{kCache}, true};
    EXPECT_EQ(result.actions[0], expected);
}

// ---- cache folders of tool commands ----

struct CacheCase {
    const char* name;
    const char* command;
    const char* sources; // JSON
    const Platform* platform;
    QStringList folders;
    const char* home = "/Users/anna";     // the home the plan is built in
    const char* scanHome = "/Users/anna"; // null: no host in the scan
};

void PrintTo(const CacheCase& c, std::ostream* os) {
    *os << c.name;
}

class CacheFolders : public testing::TestWithParam<CacheCase> {};

TEST_P(CacheFolders, AreTheSourcesCataloguedForTheSameTool) {
    // kAction becomes a command action with the case's source ids. It is built against a copy of
    // the scan whose host home is replaced, or whose host is removed when scanHome is null.
    const CacheCase& c = GetParam();
    Json action = actionWith("{}");
    action["operation"] = Json::object({{"op", "command"}, {"command_id", c.command}});
    // This command is given names so the action is kept and the case can check that a command
    // taking arguments gets no cache folders.
    if (QByteArray(c.command) == "docker.volume_remove")
        action["operation"]["args"] = Json::object({{"names", Json::array({"old_pgdata"})}});
    action["source_ids"] = parsed(c.sources);
    Json scan = parsed(kScan);
    if (c.scanHome)
        scan["host"]["home"] = c.scanHome;
    else
        scan.erase("host");

    const AIPlan result =
        PlanBuilder::build(planWith(Json::array({action})), JSONValue::fromJson(scan), *c.platform,
                           QString::fromUtf8(c.home));
    ASSERT_EQ(result.actions.size(), 1) << result.dropped.value(0).reason.toStdString();
    // cacheFolders must list the matching known items' paths in the scan's order, not the order of
    // the source ids.
    EXPECT_EQ(result.actions[0].cacheFolders, c.folders);
}

// Held by pointer because the platforms are reached by reference and the case struct must be
// copyable; the underscore keeps clear of the linux macro some compilers predefine.
const Platform* mac = &Platform::forMacOS();
const Platform* linux_ = &Platform::forLinux();

// A known item gives its path when a source names it by catalogue id or path. Its action must be a
// known command for the same tool as the action's command, and its path must be a cache place for
// the platform inside the home given to build. Ids match after canonical equivalence only on the
// platform that compares names that way. Commands that empty no cache or take arguments get none.
// Non-text sources are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheFolders,
    testing::Values(
        CacheCase{"ByCatalogueId",
                  "brew.cleanup",
                  R"(["homebrew.cache"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew"}},
        CacheCase{"ByPath",
                  "brew.cleanup",
                  R"(["/Users/anna/Library/Caches/Homebrew"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew"}},
        // The order of the scan, not of the sources.
        CacheCase{"InScanOrder",
                  "brew.cleanup_prune_all",
                  R"(["homebrew.xdg", "homebrew.cache", "homebrew.cellar"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew", "/Users/anna/.cache/Homebrew"}},
        CacheCase{"CataloguedForAnotherTool", "brew.cleanup", R"(["odd.cache"])", mac, {}},
        CacheCase{"CataloguedForNoCommand", "brew.cleanup", R"(["brew.logs"])", mac, {}},
        CacheCase{"CataloguedForAnUnknownCommand", "brew.cleanup", R"(["brew.other"])", mac, {}},
        CacheCase{"NotACachePlace", "brew.cleanup", R"(["homebrew.cellar"])", mac, {}},
        CacheCase{"KnownItemWithoutPath", "brew.cleanup", R"(["no.path"])", mac, {}},
        CacheCase{"NotNamed", "brew.cleanup", R"(["x", 3])", mac, {}},
        CacheCase{
            "CommandThatEmptiesNoCache", "docker.builder_prune", R"(["homebrew.cache"])", mac, {}},
        CacheCase{"CommandWithArguments",
                  "docker.volume_remove",
                  R"(["homebrew.cache", "/Users/anna/Library/Caches/Homebrew"])",
                  mac,
                  {}},
        CacheCase{"ComposedSourceMatchesDecomposedId",
                  "npm.cache_clean",
                  R"(["caf\u00e9"])",
                  mac,
                  {"/Users/anna/.npm/_cacache"}},
        // Where names are their bytes the other spelling names another folder.
        CacheCase{"ComposedSourceIsAnotherNameUnderLinux",
                  "npm.cache_clean",
                  R"(["caf\u00e9"])",
                  linux_,
                  {}},
        CacheCase{
            "StoreOnlyUnderTheLinuxProfile", "pnpm.store_prune", R"(["pnpm.store"])", mac, {}},
        CacheCase{"StoreUnderTheLinuxProfile",
                  "pnpm.store_prune",
                  R"(["pnpm.store"])",
                  linux_,
                  {"/Users/anna/.local/share/pnpm/store"}},
        CacheCase{"OutsideTheHome",
                  "brew.cleanup",
                  R"(["homebrew.cache"])",
                  mac,
                  {},
                  "/Users/bob",
                  "/Users/bob"},
        // The home given decides, whatever host the scan names.
        CacheCase{"ScanNamingAnotherHome",
                  "brew.cleanup",
                  R"(["homebrew.cache"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew"},
                  "/Users/anna",
                  "/Users/bob"},
        CacheCase{"ScanWithAnEmptyHostHome",
                  "brew.cleanup",
                  R"(["homebrew.cache"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew"},
                  "/Users/anna",
                  ""},
        CacheCase{"ScanWithoutHost",
                  "brew.cleanup",
                  R"(["homebrew.cache"])",
                  mac,
                  {"/Users/anna/Library/Caches/Homebrew"},
                  "/Users/anna",
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanBuilder, NoHomeAtAllGivesNoCacheFolders) {
    Json action = actionWith(R"({"source_ids": ["homebrew.cache"]})");
    action["operation"] = Json::object({{"op", "command"}, {"command_id", "brew.cleanup"}});
    Json scan = parsed(kScan);
    // The scan's host home is empty here, as in ScanWithAnEmptyHostHome, but below the home given
    // to build is empty too.
    scan["host"]["home"] = "";
    // Counted as inside an empty home, every absolute path would pass.
    scan["known"].push_back(Json::object({{"catalog_id", "homebrew.cache"},
                                          {"action", "command:brew.cleanup"},
                                          {"path", "/var/tmp/.cache/Homebrew"}}));
    // With no home on either side there is nowhere for a cache folder to lie inside, so even items
    // catalogued for this very command are refused.
    const AIPlan result = PlanBuilder::build(planWith(Json::array({action})),
                                             JSONValue::fromJson(scan), Platform::forMacOS(), "");
    ASSERT_EQ(result.actions.size(), 1);
    EXPECT_EQ(result.actions[0].cacheFolders, QStringList());
}

} // namespace
