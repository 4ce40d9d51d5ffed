/*
 * Runs table-driven GoogleTest cases against the plan validator. Each case starts from a fixed
 * valid plan and a fixed valid action, patches them, and runs SuggestionsValidator::validate with
 * or without a scan report under a platform profile. The rendered issue texts must match exactly
 * and in order. Separate suites cover top-level plan rules, per-action rules, operation kinds,
 * path deny rules, overlapping paths, Unicode spelling of scan paths, and command-argument
 * extraction and lookup. One parsed scan is shared by many cases, and whole-plan tests read
 * fixture files from the configured fixture directory.
 */
#include "plan/SuggestionsValidator.h"

#include "PlanTestSupport.h"
#include "QtPrinters.h"
#include "testkit/PlanJson.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
namespace SV = SuggestionsValidator;
using Level = SV::Issue::Level;

namespace {

using test::kAction;
using test::planjson::patched;

// Plan skeleton that passes every top-level check. Its actions list is empty and its totals claim
// safe_bytes 100 and selected_bytes 0. That matches exactly one default action of 100 safe,
// unselected bytes, so any case that drops the action from the sums or pre-selects it also gets a
// totals warning.
const char* const kPlan = R"({
  "schema": "macos-storage-suggestions/1", "scan_started_at": "2025-03-01T09:30:00Z",
  "generated_at": "2025-03-01T09:41:12Z", "language": "en", "disk": {}, "headline": "Some space",
  "breakdown": [], "actions": [], "keep": [], "warnings": [],
  "totals": {"selected_bytes": 0, "safe_bytes": 100, "low_bytes": 0, "medium_bytes": 0,
             "high_bytes": 0}})";

// A scan in the scanner's own shapes.
const char* const kScan = R"({
  "host": {"user": "anna", "home": "/Users/anna"},
  "known": [{"catalog_id": "x", "path": "/Users/anna/Library/Caches/com.example"},
            {"catalog_id": "y", "path": "/Users/anna/Library/Caches/cafe\u0301"}],
  "disk": {"local_snapshots": [{"date": "2025-02-28-101500"}, {"date": 7}]},
  "docker": {"volumes": [{"name": "old_pgdata", "links": 0}, {"name": "live_db", "links": 1},
                         {"name": "no_links"}, {"name": "float_links", "links": 0.0}]},
  "developer": {"simulator_devices": [{"udid": "0A1B2C3D-0000-4000-8000-00000000ABCD"}],
                "simulator_runtimes": [{"identifier": "com.apple.CoreSimulator.SimRuntime.iOS-17-0"}]},
  "ollama_models": [{"model": "llama3:8b", "name": "llama3"}, {"name": "mistral"}]})";

// Parses a literal into the testkit Json type, which the patch helpers work on; JSONValue is the
// type the validator takes.
Json parsedJson(const char* text) {
    return parseJson(QByteArray(text));
}

// The plan with one action patched by `actionPatch` (when given) and the plan
// itself patched by `planPatch`.
JSONValue planWith(const char* actionPatch, const char* planPatch = "{}") {
    // Start from a fresh copy of the skeleton so cases never share state.
    Json plan = parsedJson(kPlan);
    // A null actionPatch leaves actions as the skeleton's empty list, so a case can put a raw
    // non-object or non-list into actions through planPatch instead.
    if (actionPatch)
        plan["actions"] = Json::array({patched(parsedJson(kAction), parsedJson(actionPatch))});
    // A patch value of "<remove>" deletes the key rather than storing that text. This is why the
    // NoSchema, IdMissing and GroupMissing cases report a missing value ("None") instead of the
    // literal string.
    return JSONValue::fromJson(patched(plan, parsedJson(planPatch)));
}

// Renders each issue with Issue::text() and keeps the validator's order, so a comparison checks
// both wording and sequence.
QStringList texts(const QList<SV::Issue>& issues) {
    QStringList result;
    for (const SV::Issue& issue : issues)
        result << issue.text();
    return result;
}

// Holds the shared scan, in whose entries the lookups find only some values. Only a volume whose
// links is the integer 0 counts as free; a missing, non-zero or float links does not. Device ids
// match case-sensitively. A model entry with a model key is found by that key alone, while one
// with only a name is found by its name. The second cache path uses the decomposed spelling of the
// accented name.
const JSONValue& scan() {
    // A function-local static is initialised once, on first use, so its address stays valid for
    // every test that passes it to validate.
    static const JSONValue value = JSONValue::parse(QByteArray(kScan));
    return value;
}

// ---- one case per rule ----

struct RuleCase {
    // Used by PrintTo and as the generated test name, so it must be unique within its suite and
    // made only of letters, digits and underscores.
    const char* name;
    const char* actionPatch; // null: no action at all
    // Applied to the whole plan after the action is inserted; "{}" leaves the skeleton as it is.
    const char* planPatch;
    // When true the shared scan is passed and paths and command arguments are looked up in it.
    // When false validate gets nullptr and those lookups are skipped.
    bool withScan;
    // Exact issue texts in order; an empty list means the plan must validate with no issue at all.
    QStringList expected;
    // Linux unless a case overrides it; the uninstall_app cases switch to macOS, where an app to
    // uninstall is a .app bundle.
    const Platform* profile = &Platform::forLinux();
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name rather
// than the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameterised fixture shared by the Plan, Action and Operation instantiations below.
class PlanRules : public testing::TestWithParam<RuleCase> {};

// Compares the complete issue list, so an unexpected extra issue fails a case just as a missing
// one does.
TEST_P(PlanRules, GiveExactlyTheseIssues) {
    const RuleCase& c = GetParam();
    const JSONValue plan = planWith(c.actionPatch, c.planPatch);
    // A null scan pointer tells validate to skip every scan-dependent rule.
    EXPECT_EQ(texts(SV::validate(plan, c.withScan ? &scan() : nullptr, *c.profile)), c.expected);
}

// Location prefix of the single default action: its index 0 followed by its id, which the expected
// texts show is clear-cache.
const QString A = "actions[0] clear-cache: ";
// Expected whenever the action stops adding its 100 safe bytes: a null, missing or invalid size,
// an unknown risk, or no action at all. The skeleton still claims 100.
const QString safeSumOff = "WARN  totals: safe_bytes is 100, actions add up to 0";
// Expected when the action becomes pre-selected. Its 100 bytes then count toward selected_bytes,
// which the skeleton leaves at 0.
const QString selectedSumOff = "WARN  totals: selected_bytes is 0, actions add up to 100";

// Top-level kind errors come out in a fixed key order, not in patch order: generated_at, language,
// disk, headline, keep. A warning entry needs a non-empty message to avoid an error, and a missing
// or non-string code prints as None. Breakdown bytes must be integers from 0 up to the disk limit,
// and 1.0 counts as not an integer. A totals key that is missing, fractional or text reads as
// None. An actions value that is not a list still gets sums of 0, which adds the safe_bytes
// warning.
INSTANTIATE_TEST_SUITE_P(
    Plan, PlanRules,
    testing::Values(
        RuleCase{"ValidAction", "{}", "{}", true, {}},
        RuleCase{"ValidActionWithoutScan", "{}", "{}", false, {}},
        RuleCase{"OtherSchema",
                 "{}",
                 R"({"schema": "macos-storage-suggestions/2"})",
                 false,
                 {R"(ERROR schema: must be "macos-storage-suggestions/1")"}},
        RuleCase{"NoSchema",
                 "{}",
                 R"({"schema": "<remove>"})",
                 false,
                 {R"(ERROR schema: must be "macos-storage-suggestions/1")"}},
        RuleCase{"TopLevelKindsWrong",
                 "{}",
                 R"({"headline": 5, "disk": [], "keep": {}, "language": "<remove>",
                     "generated_at": null})",
                 false,
                 {"ERROR generated_at: missing or not a str",
                  "ERROR language: missing or not a str", "ERROR disk: missing or not a dict",
                  "ERROR headline: missing or not a str", "ERROR keep: missing or not a list"}},
        RuleCase{"ActionsNotAList",
                 nullptr,
                 R"({"actions": {"a": 1}})",
                 false,
                 {"ERROR actions: missing or not a list", safeSumOff}},
        RuleCase{"WarningEntries",
                 "{}",
                 R"({"warnings": [{"message": ""}, 3, {"message": "m", "code": "odd"},
                                  {"message": "m"}, {"message": "m", "code": 5},
                                  {"message": "m", "code": "docker_not_running"}]})",
                 false,
                 {"ERROR warnings[0]: needs code and message",
                  "ERROR warnings[1]: needs code and message",
                  "WARN  warnings[2]: unknown code odd", "WARN  warnings[3]: unknown code None",
                  "WARN  warnings[4]: unknown code None"}},
        RuleCase{"BreakdownEntries",
                 "{}",
                 R"({"breakdown": [{"label": "a", "bytes": 1.0}, {"label": "b", "bytes": -1},
                                   {"label": "c", "bytes": 1125899906842625},
                                   {"label": "", "bytes": 1}, {"bytes": 1},
                                   {"label": "f", "bytes": 1125899906842624},
                                   {"label": "g", "bytes": 0}]})",
                 false,
                 {"ERROR breakdown[0]: needs label and integer bytes",
                  "ERROR breakdown[1]: needs label and integer bytes",
                  "ERROR breakdown[2]: needs label and integer bytes",
                  "ERROR breakdown[3]: needs label and integer bytes",
                  "ERROR breakdown[4]: needs label and integer bytes"}},
        RuleCase{"KeepEntries",
                 "{}",
                 R"({"keep": [{"label": "x"}, {"label": "x", "reason": "y"}, "z",
                              {"label": 0, "reason": "y"}]})",
                 false,
                 {"ERROR keep[0]: needs label and reason", "ERROR keep[2]: needs label and reason",
                  "ERROR keep[3]: needs label and reason"}},
        RuleCase{"TotalsKeyMissing",
                 "{}",
                 R"({"totals": {"selected_bytes": 0, "safe_bytes": 100, "low_bytes": 0,
                                "medium_bytes": 0}})",
                 false,
                 {"WARN  totals: high_bytes is None, actions add up to 0"}},
        RuleCase{"TotalsNotIntegers",
                 "{}",
                 R"({"totals": {"selected_bytes": 0.0, "safe_bytes": "100", "low_bytes": 0,
                                "medium_bytes": 0, "high_bytes": 0}})",
                 false,
                 {"WARN  totals: selected_bytes is None, actions add up to 0",
                  "WARN  totals: safe_bytes is None, actions add up to 100"}},
        RuleCase{"TotalsWrong",
                 "{}",
                 R"({"totals": {"selected_bytes": 0, "safe_bytes": 99, "low_bytes": 0,
                                "medium_bytes": 0, "high_bytes": 0}})",
                 false,
                 {"WARN  totals: safe_bytes is 99, actions add up to 100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An id must be kebab-case, so capitals, a doubled or trailing hyphen and a final line feed are
// refused; a missing or non-text id shows as ? in the location. A title of only whitespace counts
// as empty, and text errors keep the validator's field order. An unknown risk or an invalid size
// removes the action from the sums. A null or missing size is allowed but uncounted, and draws a
// warning only when the action is pre-selected. The largest accepted size passes once the totals
// match it.
INSTANTIATE_TEST_SUITE_P(
    Action, PlanRules,
    testing::Values(
        RuleCase{"NotAnObject",
                 nullptr,
                 R"({"actions": [5]})",
                 false,
                 {"ERROR actions[0] ?: not an object", safeSumOff}},
        RuleCase{"IdWithCapitals",
                 R"({"id": "Clear-Cache"})",
                 "{}",
                 false,
                 {"ERROR actions[0] Clear-Cache: id must be kebab-case"}},
        RuleCase{"IdWithDoubleHyphen",
                 R"({"id": "clear--cache"})",
                 "{}",
                 false,
                 {"ERROR actions[0] clear--cache: id must be kebab-case"}},
        RuleCase{"IdWithTrailingHyphen",
                 R"({"id": "clear-"})",
                 "{}",
                 false,
                 {"ERROR actions[0] clear-: id must be kebab-case"}},
        RuleCase{"IdWithFinalLineFeed",
                 R"({"id": "clear\n"})",
                 "{}",
                 false,
                 {"ERROR actions[0] clear\n: id must be kebab-case"}},
        RuleCase{"IdMissing",
                 R"({"id": "<remove>"})",
                 "{}",
                 false,
                 {"ERROR actions[0] ?: id must be kebab-case"}},
        RuleCase{"IdNotText",
                 R"({"id": 5})",
                 "{}",
                 false,
                 {"ERROR actions[0] ?: id must be kebab-case"}},
        RuleCase{"BlankTitle",
                 R"({"title": " \n\t "})",
                 "{}",
                 false,
                 {"ERROR " + A + "title missing or empty"}},
        RuleCase{"TextsMissingOrNotText",
                 R"({"explanation": "<remove>", "evidence": 5, "side_effects": ""})",
                 "{}",
                 false,
                 {"ERROR " + A + "explanation missing or empty",
                  "ERROR " + A + "side_effects missing or empty",
                  "ERROR " + A + "evidence missing or empty"}},
        RuleCase{
            "UnknownRisk",
            R"({"risk": "keep"})",
            "{}",
            false,
            {"ERROR " + A + "risk must be one of ('safe', 'low', 'medium', 'high')", safeSumOff}},
        RuleCase{"UnknownGroup",
                 R"({"group": "music"})",
                 "{}",
                 false,
                 {"ERROR " + A + "unknown group music"}},
        RuleCase{"GroupMissing",
                 R"({"group": "<remove>"})",
                 "{}",
                 false,
                 {"ERROR " + A + "unknown group None"}},
        RuleCase{"PreselectionNotBoolean",
                 R"({"default_selected": "yes"})",
                 "{}",
                 false,
                 {"ERROR " + A + "default_selected must be true/false"}},
        RuleCase{
            "NegativeSize",
            R"({"bytes": -1})",
            "{}",
            false,
            {"ERROR " + A + "bytes must be a non-negative integer no larger than a disk, or null",
             safeSumOff}},
        RuleCase{
            "SizeAboveADisk",
            R"({"bytes": 1125899906842625})",
            "{}",
            false,
            {"ERROR " + A + "bytes must be a non-negative integer no larger than a disk, or null",
             safeSumOff}},
        RuleCase{
            "SizeAsText",
            R"({"bytes": "100"})",
            "{}",
            false,
            {"ERROR " + A + "bytes must be a non-negative integer no larger than a disk, or null",
             safeSumOff}},
        RuleCase{"LargestSize",
                 R"({"bytes": 1125899906842624})",
                 R"({"totals": {"selected_bytes": 0, "safe_bytes": 1125899906842624,
                                "low_bytes": 0, "medium_bytes": 0, "high_bytes": 0}})",
                 false,
                 {}},
        RuleCase{"NullSize", R"({"bytes": null})", "{}", false, {safeSumOff}},
        RuleCase{"NoSize", R"({"bytes": "<remove>"})", "{}", false, {safeSumOff}},
        RuleCase{"PreselectedWithoutSize",
                 R"({"bytes": null, "default_selected": true})",
                 "{}",
                 false,
                 {"WARN  " + A + "pre-selected action with unknown size", safeSumOff}},
        RuleCase{"RequirementsWithoutAdmin",
                 R"({"requires": {"quit_apps": [], "running_apps": []}})",
                 "{}",
                 false,
                 {"ERROR " + A + "requires needs quit_apps[], running_apps[] and admin (bool)"}},
        RuleCase{"RequirementsNotAnObject",
                 R"({"requires": []})",
                 "{}",
                 false,
                 {"ERROR " + A + "requires needs quit_apps[], running_apps[] and admin (bool)"}},
        RuleCase{"SourcesNull",
                 R"({"source_ids": null})",
                 "{}",
                 false,
                 {"ERROR " + A + "source_ids must be a list"}},
        RuleCase{"SourcesMissing",
                 R"({"source_ids": "<remove>"})",
                 "{}",
                 false,
                 {"ERROR " + A + "source_ids must be a list"}},
        // Nothing after the operation's check runs: no path rule, no sums.
        RuleCase{"UnknownOperation",
                 R"({"operation": {"op": "rm", "paths": ["/usr"]}, "reversible": true,
                     "default_selected": true, "risk": "high"})",
                 "{}",
                 false,
                 {"ERROR " + A +
                      "operation.op must be one of ('delete', 'trash', 'command', "
                      "'uninstall_app', 'open', 'review')",
                  safeSumOff}},
        RuleCase{"OperationMissing",
                 R"({"operation": "<remove>"})",
                 "{}",
                 false,
                 {"ERROR " + A +
                      "operation.op must be one of ('delete', 'trash', 'command', "
                      "'uninstall_app', 'open', 'review')",
                  safeSumOff}}),
    [](const auto& info) { return std::string(info.param.name); });

// Most operation kinds keep the rest of the default action intact. An open target may be a plain
// name or a path, but a path must appear in the scan. Commands need an allowlisted id plus the
// argument keys that id expects, and those arguments are looked up in the scan only when one is
// given. Shell and command keys are refused even when null. Delete is limited to safe or low risk,
// and reversible must be true for trash and uninstall_app and for nothing else. A pre-selected
// high-risk review breaks two rules and three sums.
INSTANTIATE_TEST_SUITE_P(
    Operation, PlanRules,
    testing::Values(
        RuleCase{"OpenByName",
                 R"({"operation": {"op": "open", "target": "System Settings", "steps": ["a"]}})",
                 "{}",
                 true,
                 {}},
        RuleCase{"OpenWithoutSteps",
                 R"({"operation": {"op": "open", "target": "/Users/anna/x", "steps": []}})",
                 "{}",
                 true,
                 {"ERROR " + A + "open needs target and steps[]"}},
        RuleCase{"OpenAPathNotInTheScan",
                 R"({"operation": {"op": "open", "target": "/Users/anna/x", "steps": ["a"]}})",
                 "{}",
                 true,
                 {"ERROR " + A + "path not found in the scan: /Users/anna/x"}},
        RuleCase{"UninstallWithoutDotApp",
                 R"({"operation": {"op": "uninstall_app", "app_path": "/Applications/Tool"},
                     "reversible": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "uninstall_app needs app_path ending in .app"},
                 &Platform::forMacOS()},
        RuleCase{"UninstallRelatedNull",
                 R"({"operation": {"op": "uninstall_app", "app_path": "/Applications/Tool.app",
                                   "related_paths": null}, "reversible": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "related_paths must be a list"},
                 &Platform::forMacOS()},
        RuleCase{"UninstallFromApplications",
                 R"({"operation": {"op": "uninstall_app", "app_path": "/Applications/Tool.app",
                                   "related_paths": ["/Users/anna/Library/Caches/tool", 5]},
                     "reversible": true})",
                 "{}",
                 false,
                 {},
                 &Platform::forMacOS()},
        RuleCase{"UninstallPreselected",
                 R"({"operation": {"op": "uninstall_app", "app_path": "/Applications/Tool.app"},
                     "reversible": true, "default_selected": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "uninstall_app actions must not be pre-selected", selectedSumOff},
                 &Platform::forMacOS()},
        RuleCase{"CommandWithoutArguments",
                 R"({"operation": {"op": "command", "command_id": "brew.cleanup"}})",
                 "{}",
                 true,
                 {}},
        RuleCase{"CommandIdMissing",
                 R"({"operation": {"op": "command"}})",
                 "{}",
                 false,
                 {"ERROR " + A + "command_id None is not in the allowlist"}},
        RuleCase{"CommandNotAllowed",
                 R"({"operation": {"op": "command", "command_id": "rm.rf"}})",
                 "{}",
                 false,
                 {"ERROR " + A + "command_id 'rm.rf' is not in the allowlist"}},
        RuleCase{"ArgumentFreeCommandWithArgsNotAnObject",
                 R"({"operation": {"op": "command", "command_id": "brew.cleanup", "args": 5}})",
                 "{}",
                 false,
                 {"ERROR " + A + "brew.cleanup needs args []"}},
        RuleCase{"ArgsNull",
                 R"({"operation": {"op": "command", "command_id": "brew.cleanup", "args": null}})",
                 "{}",
                 false,
                 {"ERROR " + A + "brew.cleanup needs args []"}},
        RuleCase{"VolumesWithoutArgs",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove"}})",
                 "{}",
                 true,
                 {"ERROR " + A + R"(docker.volume_remove needs args ["names"])"}},
        RuleCase{"VolumesWithEmptyNames",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": []}}})",
                 "{}",
                 true,
                 {"ERROR " + A + R"(docker.volume_remove needs args ["names"])"}},
        RuleCase{"VolumeInTheScan",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["old_pgdata"]}}})",
                 "{}",
                 true,
                 {}},
        RuleCase{"VolumeWithoutScanIsNotLookedUp",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["anything"]}}})",
                 "{}",
                 false,
                 {}},
        RuleCase{"VolumeStillLinked",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["live_db"]}}})",
                 "{}",
                 true,
                 {"ERROR " + A + "docker.volume_remove argument isn't in the scan: live_db"}},
        RuleCase{"VolumeNameAsOneText",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": "old_pgdata"}}})",
                 "{}",
                 true,
                 {"ERROR " + A + "docker.volume_remove has nothing to act on"}},
        RuleCase{"VolumeNameWithLineFeed",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["old_pgdata\n"]}}})",
                 "{}",
                 true,
                 {"ERROR " + A +
                  "docker.volume_remove argument isn't one Quillmoor can pass on: old_pgdata\n"}},
        RuleCase{"SnapshotsWithoutAdmin",
                 R"({"operation": {"op": "command", "command_id": "tmutil.delete_local_snapshots",
                                   "args": {"dates": ["2025-02-28-101500"]}}})",
                 "{}",
                 true,
                 {"ERROR " + A + "deleting snapshots needs requires.admin = true"}},
        RuleCase{"SnapshotsRequirementsWithoutAdmin",
                 R"({"operation": {"op": "command", "command_id": "tmutil.delete_local_snapshots",
                                   "args": {"dates": ["2025-02-28-101500"]}},
                     "requires": {"quit_apps": [], "running_apps": []}})",
                 "{}",
                 true,
                 {"ERROR " + A + "requires needs quit_apps[], running_apps[] and admin (bool)",
                  "ERROR " + A + "deleting snapshots needs requires.admin = true"}},
        RuleCase{"SnapshotsWithAdmin",
                 R"({"operation": {"op": "command", "command_id": "tmutil.delete_local_snapshots",
                                   "args": {"dates": [5, "2025-02-28-101500"]}},
                     "requires": {"quit_apps": [], "running_apps": [], "admin": true}})",
                 "{}",
                 true,
                 {}},
        RuleCase{"NeverPreselectedCommand",
                 R"({"operation": {"op": "command", "command_id": "docker.volume_remove",
                                   "args": {"names": ["old_pgdata"]}}, "default_selected": true})",
                 "{}",
                 true,
                 {"ERROR " + A + "docker.volume_remove must not be pre-selected", selectedSumOff}},
        RuleCase{"DeleteWithoutPaths",
                 R"({"operation": {"op": "delete", "paths": [], "contents_only": true}})",
                 "{}",
                 false,
                 {"ERROR " + A + "delete needs a non-empty paths[] of strings"}},
        RuleCase{"TrashWithAPathNotText",
                 R"({"operation": {"op": "trash", "paths": ["/Users/anna/x", 5]},
                     "reversible": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "trash needs a non-empty paths[] of strings"}},
        RuleCase{
            "DeleteWithoutContentsOnly",
            R"({"operation": {"op": "delete", "paths": ["/Users/anna/Library/Caches/com.example"]}})",
            "{}",
            true,
            {"ERROR " + A + "delete needs contents_only (bool)"}},
        RuleCase{"ReviewWithoutHint",
                 R"({"operation": {"op": "review", "paths": ["/tmp/x"]}})",
                 "{}",
                 false,
                 {"WARN  " + A + "review should have a hint"}},
        RuleCase{
            "FreeFormShell",
            R"({"operation": {"op": "command", "command_id": "brew.cleanup",
                                   "shell": "rm -rf ~", "command": null}})",
            "{}",
            false,
            {"ERROR " + A + "operation.command: free-form shell is not allowed - use command_id",
             "ERROR " + A + "operation.shell: free-form shell is not allowed - use command_id"}},
        RuleCase{"DeleteOfMediumRisk",
                 R"({"risk": "medium"})",
                 "{}",
                 false,
                 {"ERROR " + A +
                      "delete is only for safe or low-risk data; personal files go to the Trash "
                      "or to review",
                  safeSumOff, "WARN  totals: medium_bytes is 0, actions add up to 100"}},
        RuleCase{"ReversibleDelete",
                 R"({"reversible": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "reversible must be true exactly for trash and uninstall_app"}},
        RuleCase{"TrashNotReversible",
                 R"({"operation": {"op": "trash", "paths": ["/Users/anna/x/y"]},
                     "reversible": "<remove>"})",
                 "{}",
                 false,
                 {"ERROR " + A + "reversible must be true exactly for trash and uninstall_app"}},
        RuleCase{"PreselectedHighRiskReview",
                 R"({"operation": {"op": "review", "paths": ["/Users/anna/x/y"], "hint": "h"},
                     "risk": "high", "default_selected": true})",
                 "{}",
                 false,
                 {"ERROR " + A + "medium/high actions must not be pre-selected",
                  "ERROR " + A + "review actions must not be pre-selected",
                  "WARN  totals: selected_bytes is 0, actions add up to 100", safeSumOff,
                  "WARN  totals: high_bytes is 0, actions add up to 100"}},
        RuleCase{"PreselectedReinstallByHand",
                 R"({"operation": {"op": "delete", "contents_only": false,
                                   "paths": ["/Users/anna/.nvm/versions/node/v18",
                                             "/Users/anna/.pyenv/versions/3.9"]},
                     "default_selected": true})",
                 "{}",
                 false,
                 {"WARN  " + A +
                      "removes something the person must reinstall by hand - usually not "
                      "pre-selected",
                  selectedSumOff}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- paths ----

struct PathCase {
    const char* name;
    const char* op; // "delete", "trash", "uninstall_app" or "review"
    // Placed in paths[] for most ops, or as the single app_path for uninstall_app.
    QString path;
    // Written to requires.admin. A path outside the home folder draws a warning unless this is
    // true.
    bool admin;
    QStringList expected; // messages after the action location
    // Linux by default; only the uninstall_app cases use macOS, where a .app path is expected.
    const Platform* profile = &Platform::forLinux();
};

// Prints only the case name in GoogleTest output.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixture for the path rules, where the action is built in code so that each op gets exactly the
// fields its own rules need.
class PlanPathRules : public testing::TestWithParam<PathCase> {};

TEST_P(PlanPathRules, GiveExactlyTheseIssues) {
    const PathCase& c = GetParam();
    // Starts from the default action, so only operation, reversible and admin differ between
    // cases.
    Json action = parsedJson(kAction);
    const QString op = QString::fromLatin1(c.op);
    // The op text is stored as given; only the four names handled below get extra fields.
    Json operation = {{"op", c.op}};
    // uninstall_app takes a single app_path instead of a paths list.
    if (op == "uninstall_app")
        operation["app_path"] = toUtf8(c.path);
    else
        operation["paths"] = Json::array({toUtf8(c.path)});
    // contents_only is set so the delete rule that requires it adds no error of its own to every
    // delete case.
    if (op == "delete")
        operation["contents_only"] = true;
    // A hint keeps the review-without-hint warning out of the expected lists.
    if (op == "review")
        operation["hint"] = "h";
    action["operation"] = operation;
    // Set so the reversibility rule holds for every op, leaving only path messages in the output.
    action["reversible"] = op == "trash" || op == "uninstall_app";
    // Only the admin flag inside requires changes; the rest of requires comes from the default
    // action.
    action["requires"]["admin"] = c.admin;
    Json plan = parsedJson(kPlan);
    plan["actions"] = Json::array({action});
    // With no scan, the not-found rule never fires. The totals from kPlan match the action's 100
    // safe bytes, so InsideTheHome gives no issue at all.
    EXPECT_EQ(texts(SV::validate(JSONValue::fromJson(plan), nullptr, *c.profile)), c.expected);
}

// Error line for the single action at index 0, which keeps the default id.
QString err(const QString& message) {
    return "ERROR " + A + message;
}

// Warning that a path outside a home folder is used while admin is false.
QString outside(const QString& path) {
    return "WARN  " + A +
           "path outside the home folder probably needs requires.admin = true: " + path;
}

// Without a scan, a path counts as inside a home folder when it lies under /Users/<name>/.
// MailWithLineFeed shows this for another user, and LinuxHome shows a /home path warned about even
// under the Linux profile. Relative and tilde paths get both the form error and the outside
// warning, while a wildcard inside a home gets only the error. Deny rules still match with a
// trailing line feed. A photos library directly in a home folder breaks two rules, and both are
// reported. Review paths are never judged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanPathRules,
    testing::Values(
        PathCase{"InsideTheHome", "delete", "/Users/anna/Library/Caches/a", false, {}},
        PathCase{
            "Relative",
            "delete",
            "Library/x",
            false,
            {err("path must be absolute with no ~ or wildcards: Library/x"), outside("Library/x")}},
        PathCase{"Tilde",
                 "trash",
                 "~/x/y",
                 false,
                 {err("path must be absolute with no ~ or wildcards: ~/x/y"), outside("~/x/y")}},
        PathCase{"Wildcard",
                 "delete",
                 "/Users/anna/Logs/*.log",
                 false,
                 {err("path must be absolute with no ~ or wildcards: /Users/anna/Logs/*.log")}},
        PathCase{"SystemLocation",
                 "delete",
                 "/usr/local/x",
                 true,
                 {err("forbidden target (system location): /usr/local/x")}},
        // The deny tables still see "/usr" followed by a line feed.
        PathCase{"SystemLocationWithLineFeed",
                 "delete",
                 "/usr\n",
                 true,
                 {err("forbidden target (system location): /usr\n")}},
        PathCase{"MailWithLineFeed",
                 "delete",
                 "/Users/a/Library/Mail\n",
                 false,
                 {err("forbidden target (personal or synced data): /Users/a/Library/Mail\n")}},
        PathCase{"InsideMail",
                 "trash",
                 "/Users/anna/Library/Mail/V10",
                 false,
                 {err("forbidden target (personal or synced data): /Users/anna/Library/Mail/V10")}},
        PathCase{"PhotosLibraryDirectlyInAHomeFolder",
                 "trash",
                 "/Users/anna/Old.photoslibrary",
                 false,
                 {err("forbidden target (Photos library): /Users/anna/Old.photoslibrary"),
                  err("forbidden target (a folder directly inside a home folder - target a "
                      "subfolder): /Users/anna/Old.photoslibrary")}},
        PathCase{"DockerImage",
                 "delete",
                 "/Users/anna/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
                 false,
                 {err("forbidden target (Docker disk image (use the docker.* commands)): "
                      "/Users/anna/Library/Containers/com.docker.docker/Data/vms/0/data/"
                      "Docker.raw")}},
        PathCase{
            "ApplicationsItself",
            "delete",
            "/Applications",
            false,
            {err("forbidden target (top-level folder): /Applications"), outside("/Applications")}},
        PathCase{"Root", "trash", "/", true, {err("forbidden target (top-level folder): /")}},
        PathCase{"AHomeFolder",
                 "delete",
                 "/Users/anna/",
                 false,
                 {err("forbidden target (a home folder): /Users/anna/")}},
        PathCase{"DirectlyInsideLibrary",
                 "delete",
                 "/Library/Caches",
                 true,
                 {err("forbidden target (a folder directly inside /Library - target a "
                      "subfolder): /Library/Caches")}},
        PathCase{"AppInApplications",
                 "uninstall_app",
                 "/Applications/Tool.app",
                 false,
                 {},
                 &Platform::forMacOS()},
        PathCase{"AppInAHomeFolder",
                 "uninstall_app",
                 "/Users/anna/Tool.app",
                 false,
                 {err("forbidden target (a folder directly inside a home folder - target a "
                      "subfolder): /Users/anna/Tool.app")},
                 &Platform::forMacOS()},
        PathCase{"TemporaryFolderWithoutAdmin", "trash", "/tmp/x", false, {outside("/tmp/x")}},
        PathCase{"TemporaryFolderWithAdmin", "trash", "/tmp/x", true, {}},
        PathCase{"ReviewIsNotJudged", "review", "/usr/local/x", false, {}},
        // A plan for another system names its own homes: only the path rule
        // of the cleanup items stops those.
        PathCase{"LinuxHome",
                 "delete",
                 "/home/anna/.cache/pip",
                 false,
                 {outside("/home/anna/.cache/pip")}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whole plans ----

JSONValue fixture(const char* name) {
    // QM_FIXTURE_DIR must expand to a string literal, because it is joined to "/" by literal
    // concatenation.
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/") + QLatin1String(name));
    // An unreadable file yields a default JSONValue, which the callers' objectValue() assertions
    // turn into a plain failure instead of a long list of validation errors.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return JSONValue::parse(file.readAll());
}

// Both runs must be clean. With the scan every path and argument is looked up; without it those
// lookups are skipped, so the fixture must also satisfy every rule that needs no scan.
TEST(PlanChecks, ARealisticPlanPassesWithAndWithoutItsScan) {
    const JSONValue plan = fixture("plan.json");
    const JSONValue scanReport = fixture("scan-mac.json");
    // Stop at once if either fixture is absent or not an object, since validate would otherwise
    // report every top-level key as missing.
    ASSERT_TRUE(plan.objectValue());
    ASSERT_TRUE(scanReport.objectValue());
    // A Mac's plan and scan: its app is a bundle.
    EXPECT_EQ(texts(SV::validate(plan, &scanReport, Platform::forMacOS())), QStringList());
    EXPECT_EQ(texts(SV::validate(plan, nullptr, Platform::forMacOS())), QStringList());
}

// Under the Linux profile an app to uninstall is one the scan listed as an
// AppImage or a Flatpak of the user's installation; the Mac's bundles and
// the apps a package manager removes are refused, as is any app without a
// scan to check it against.
TEST(PlanChecks, OnLinuxAnUninstalledAppIsAnAppImageOrAUserFlatpakTheScanListed) {
    // Each listed app carries a kind, and flatpak entries also carry an installation. The known
    // entry makes the related path used by every row exist in the scan, so accepted rows can
    // expect no error at all.
    const JSONValue linuxScan = JSONValue::parse(R"({
      "host": {"user": "anna", "home": "/home/anna"},
      "apps": [
        {"name": "Paint", "path": "/home/anna/Apps/Paint.AppImage", "kind": "appimage"},
        {"name": "Notes", "path": "/home/anna/.local/share/flatpak/app/org.example.Notes",
         "kind": "flatpak", "installation": "user", "package": "org.example.Notes"},
        {"name": "Maps", "path": "/var/lib/flatpak/app/org.example.Maps", "kind": "flatpak",
         "installation": "system", "package": "org.example.Maps"},
        {"name": "Viewer", "path": "/usr/share/applications/viewer.desktop", "kind": "package",
         "package": "viewer"},
        {"name": "Chat", "path": "/snap/chat", "kind": "snap", "package": "chat"},
        {"name": "Old", "path": "/home/anna/Applications/Old.app"}
      ],
      "known": [{"catalog_id": "x", "path": "/home/anna/.config/Paint"}]})");
    // Exact refusal text; refused rows may draw other errors too, so for them only this message's
    // presence is checked.
    const QString refused = "uninstall_app needs app_path of an AppImage or a user Flatpak the "
                            "scan listed";
    // Rows show that only the appimage kind and flatpak apps with the user installation are
    // accepted. The scan must list the path with the same case. Any row without a scan is refused.
    const struct {
        const char* name;
        QString app;
        bool withScan;
        // True means the refusal must be absent and no other error may appear; false means the
        // refusal must be present.
        bool accepted;
    } rows[] = {
        {"an AppImage", "/home/anna/Apps/Paint.AppImage", true, true},
        {"a user Flatpak", "/home/anna/.local/share/flatpak/app/org.example.Notes", true, true},
        {"a system Flatpak", "/var/lib/flatpak/app/org.example.Maps", true, false},
        {"a package", "/usr/share/applications/viewer.desktop", true, false},
        {"a snap", "/snap/chat", true, false},
        {"a bundle", "/home/anna/Applications/Old.app", true, false},
        {"an AppImage the scan didn't list", "/home/anna/Apps/Other.AppImage", true, false},
        {"an AppImage spelled in another case", "/home/anna/Apps/paint.AppImage", true, false},
        {"an AppImage without a scan", "/home/anna/Apps/Paint.AppImage", false, false},
    };
    // Each row builds a fresh plan holding one reversible uninstall_app action and runs it under
    // the Linux profile.
    for (const auto& row : rows) {
        Json action = parsedJson(kAction);
        action["operation"] = {{"op", "uninstall_app"},
                               {"app_path", toUtf8(row.app)},
                               {"related_paths", Json::array({"/home/anna/.config/Paint"})}};
        action["reversible"] = true;
        Json plan = parsedJson(kPlan);
        plan["actions"] = Json::array({action});
        // Only errors are collected, so warnings never change a row's outcome.
        QStringList errors;
        for (const SV::Issue& issue :
             SV::validate(JSONValue::fromJson(plan), row.withScan ? &linuxScan : nullptr,
                          Platform::forLinux()))
            if (issue.level == Level::Error)
                errors << issue.message;
        // The row name and the joined errors go into the failure text to show which row broke.
        EXPECT_EQ(errors.contains(refused), !row.accepted)
            << row.name << errors.join("; ").toStdString();
        // Accepted rows must also have no other error, which shows the related path and the rest
        // of the action pass.
        if (row.accepted) {
            EXPECT_EQ(errors, QStringList()) << row.name;
        }
    }
}

// Any non-object root gives the same full list. Every top-level key is reported missing in fixed
// order, then each of the five totals reads None against sums of 0. Passing the scan does not
// change this.
TEST(PlanChecks, APlanThatIsNotAnObject) {
    const QStringList expected{
        R"(ERROR schema: must be "macos-storage-suggestions/1")",
        "ERROR scan_started_at: missing or not a str",
        "ERROR generated_at: missing or not a str",
        "ERROR language: missing or not a str",
        "ERROR disk: missing or not a dict",
        "ERROR headline: missing or not a str",
        "ERROR breakdown: missing or not a list",
        "ERROR actions: missing or not a list",
        "ERROR keep: missing or not a list",
        "ERROR warnings: missing or not a list",
        "ERROR totals: missing or not a dict",
        "WARN  totals: selected_bytes is None, actions add up to 0",
        "WARN  totals: safe_bytes is None, actions add up to 0",
        "WARN  totals: low_bytes is None, actions add up to 0",
        "WARN  totals: medium_bytes is None, actions add up to 0",
        "WARN  totals: high_bytes is None, actions add up to 0",
    };
    // Array, null, string and number roots must each give identical output.
    for (const char* text : {"[]", "null", "\"plan\"", "42"})
        EXPECT_EQ(
            texts(SV::validate(JSONValue::parse(QByteArray(text)), &scan(), Platform::forLinux())),
            expected)
            << text;
}

// Default action with a patch, returned as raw Json so a test can assemble several actions into
// one plan.
Json actionWith(const char* patch) {
    return patched(parsedJson(kAction), parsedJson(patch));
}

// An action of its own path, so that actions do not overlap.
Json separateAction(const char* patch, int index) {
    Json action = actionWith(patch);
    // A path unique per index keeps the actions from overlapping, so no overlap warning joins the
    // expected issues.
    action["operation"]["paths"] =
        Json::array({"/Users/anna/Library/Caches/c" + std::to_string(index)});
    return action;
}

// Errors from any source come before every warning, even when the warning's action comes first.
// Each kind keeps the order in which it was found.
TEST(PlanChecks, ErrorsComeBeforeWarningsEachInTheOrderFound) {
    Json plan = parsedJson(kPlan);
    // The first action is a review without a hint (a warning); the second has an empty title (an
    // error). Both are 0 bytes.
    plan["actions"] = Json::array(
        {actionWith(R"({"id": "first", "operation": {"op": "review", "paths": ["/Users/a/b/c"]},
                       "bytes": 0})"),
         actionWith(R"({"id": "last", "title": "", "bytes": 0})")});
    // An empty keep entry adds a plan-level error that lands between the action error and the
    // warning.
    plan["keep"] = Json::array({Json::object()});
    // Both actions are 0 bytes, so safe_bytes is set to 0 to keep the totals rule quiet.
    plan["totals"]["safe_bytes"] = 0;
    const QList<SV::Issue> issues =
        SV::validate(JSONValue::fromJson(plan), nullptr, Platform::forLinux());
    EXPECT_EQ(texts(issues), (QStringList{"ERROR actions[1] last: title missing or empty",
                                          "ERROR keep[0]: needs label and reason",
                                          "WARN  actions[0] first: review should have a hint"}));
    // Checked before indexing so a wrong count fails cleanly instead of reading out of range.
    ASSERT_EQ(issues.size(), 3);
    // actionIndex ties an issue to its action and is empty for plan-level issues. location and
    // message are the two parts that text() joins.
    EXPECT_EQ(issues[0].actionIndex, 1);
    EXPECT_EQ(issues[0].level, Level::Error);
    EXPECT_EQ(issues[1].actionIndex, std::nullopt);
    EXPECT_EQ(issues[2].actionIndex, 0);
    EXPECT_EQ(issues[2].level, Level::Warning);
    EXPECT_EQ(issues[2].location, "actions[0] first");
    EXPECT_EQ(issues[2].message, "review should have a hint");
}

// Ids that fail the kebab-case rule are not compared for duplicates, so the repeated Bad-Id gives
// two format errors and no duplicate error. Only the second "good" is flagged, at its own index.
// It keeps the default 100 bytes and still counts toward the sums, which is why safe_bytes 100
// matches and no totals warning appears.
TEST(PlanChecks, DuplicateIdsOnlyAmongWellFormedOnes) {
    Json plan = parsedJson(kPlan);
    plan["actions"] = Json::array({separateAction(R"({"id": "Bad-Id", "bytes": 0})", 0),
                                   separateAction(R"({"id": "Bad-Id", "bytes": 0})", 1),
                                   separateAction(R"({"id": "good", "bytes": 0})", 2),
                                   separateAction(R"({"id": "good"})", 3)});
    EXPECT_EQ(texts(SV::validate(JSONValue::fromJson(plan), nullptr, Platform::forLinux())),
              (QStringList{"ERROR actions[0] Bad-Id: id must be kebab-case",
                           "ERROR actions[1] Bad-Id: id must be kebab-case",
                           "ERROR actions[3] good: duplicate id"}));
}

// With 40 actions the plan is clean and with 41 it gets exactly one warning, so 40 is the largest
// count without one. Every action is 0 bytes with its own id and path, and safe_bytes is zeroed to
// match.
TEST(PlanChecks, ActionCountWarningFromFortyOne) {
    for (int count : {40, 41}) {
        Json plan = parsedJson(kPlan);
        plan["actions"] = Json::array();
        for (int i = 0; i < count; ++i)
            plan["actions"].push_back(separateAction(
                ("{\"id\": \"a" + std::to_string(i) + "\", \"bytes\": 0}").c_str(), i));
        plan["totals"]["safe_bytes"] = 0;
        const QStringList issues =
            texts(SV::validate(JSONValue::fromJson(plan), nullptr, Platform::forLinux()));
        if (count == 40)
            EXPECT_EQ(issues, QStringList());
        else
            EXPECT_EQ(issues, QStringList{"WARN  actions: 41 actions - merge items that are "
                                          "decided together (aim for 15-40)"});
    }
}

struct OverlapCase {
    const char* name;
    std::vector<std::pair<const char*, std::vector<const char*>>> actions; // id, trashed paths
    QStringList expected;
    // macOS by default, where a composed and a decomposed spelling name the same path.
    const Platform* platform = &Platform::forMacOS();
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanOverlaps : public testing::TestWithParam<OverlapCase> {};

// Paths from all actions are compared in sorted order, and only adjacent ones. A warning is given
// when one path equals another or lies under it after a slash, and the two belong to different
// actions. Paths within one action are never compared with each other.
TEST_P(PlanOverlaps, WarnOnNeighbours) {
    Json plan = parsedJson(kPlan);
    plan["actions"] = Json::array();
    for (const auto& [id, paths] : GetParam().actions) {
        // Reversible is set because each action is turned into a trash operation below; 0 bytes
        // keeps sizes out of the check.
        Json action = actionWith(R"({"bytes": 0, "reversible": true})");
        action["id"] = id;
        action["operation"] = {{"op", "trash"}, {"paths", paths}};
        plan["actions"].push_back(action);
    }
    // All actions are 0 bytes, so safe_bytes is zeroed to keep the totals rule quiet.
    plan["totals"]["safe_bytes"] = 0;
    EXPECT_EQ(texts(SV::validate(JSONValue::fromJson(plan), nullptr, *GetParam().platform)),
              GetParam().expected);
}

// In AnotherPathBetween the sorted order is Old, Old-b, Old/z, because '-' sorts before '/'. Old
// and Old/z are therefore never neighbours, and no warning is given. The warning names the two ids
// in the order shown and the deeper path. A plain prefix such as Old against Older is not an
// overlap.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanOverlaps,
    testing::Values(
        OverlapCase{"FolderAndFileInside",
                    {{"inner", {"/Users/a/x/Old/file"}}, {"outer", {"/Users/a/x/Old/"}}},
                    {"WARN  actions outer / inner: overlapping paths, bytes may be counted "
                     "twice: /Users/a/x/Old/file"}},
        OverlapCase{"SamePathTwice",
                    {{"one", {"/Users/a/x/y"}}, {"two", {"/Users/a/x/y"}}},
                    {"WARN  actions one / two: overlapping paths, bytes may be counted twice: "
                     "/Users/a/x/y"}},
        OverlapCase{"SamePathWithinOneAction", {{"one", {"/Users/a/x/y", "/Users/a/x/y/z"}}}, {}},
        OverlapCase{
            "PrefixWithoutSlash", {{"one", {"/Users/a/x/Old"}}, {"two", {"/Users/a/x/Older"}}}, {}},
        // Only neighbours are compared: another path sorts between the two.
        OverlapCase{"AnotherPathBetween",
                    {{"one", {"/Users/a/x/Old"}},
                     {"two", {"/Users/a/x/Old-b"}},
                     {"three", {"/Users/a/x/Old/z"}}},
                    {}},
        OverlapCase{"ComposedAndDecomposedNames",
                    {{"one", {"/Users/a/x/Caf\u00e9"}}, {"two", {"/Users/a/x/Cafe\u0301/y"}}},
                    {"WARN  actions one / two: overlapping paths, bytes may be counted twice: "
                     "/Users/a/x/Cafe\u0301/y"}},
        // Two spellings are two files where names are their bytes.
        OverlapCase{"ComposedAndDecomposedNamesUnderLinux",
                    {{"one", {"/Users/a/x/Caf\u00e9"}}, {"two", {"/Users/a/x/Cafe\u0301/y"}}},
                    {},
                    &Platform::forLinux()}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan holds ".../Caches/cafe\u0301" (decomposed). Where a name is its
// bytes, a plan naming the composed spelling names another file, which must
// never be cleaned in its place nor counted as already gone.
struct SpellingCase {
    const char* name;
    const char* path;
    const Platform* platform;
    // True when the path should be found in the shared scan; false expects a not-found error
    // naming the path as given.
    bool found;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanPathSpelling : public testing::TestWithParam<SpellingCase> {};

// Builds a delete action with contents_only set and the case's single path, then inserts it
// through planWith so the rest of the default action stays intact.
TEST_P(ScanPathSpelling, MatchesAsTheProfileSays) {
    const SpellingCase& c = GetParam();
    Json action = parsedJson(R"({"operation": {"op": "delete", "contents_only": true}})");
    action["operation"]["paths"] = Json::array({c.path});
    // The action is serialised to text because planWith takes its patch as a string.
    const JSONValue plan = planWith(jsonBytes(action, false).constData());
    const QStringList expected =
        c.found ? QStringList()
                : QStringList{"ERROR " + A +
                              "path not found in the scan: " + QString::fromUtf8(c.path)};
    EXPECT_EQ(texts(SV::validate(plan, &scan(), *c.platform)), expected);
}

const Platform* const macProfile = &Platform::forMacOS();
const Platform* const linuxProfile = &Platform::forLinux();

// The scan holds the decomposed spelling. macOS finds it from either spelling; Linux finds it only
// from the same bytes. A name without the accent is found under neither profile.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanPathSpelling,
    testing::Values(
        SpellingCase{"SameSpellingMac", "/Users/anna/Library/Caches/cafe\u0301", macProfile, true},
        SpellingCase{"SameSpellingLinux", "/Users/anna/Library/Caches/cafe\u0301", linuxProfile,
                     true},
        SpellingCase{"ComposedSpellingMac", "/Users/anna/Library/Caches/caf\u00e9", macProfile,
                     true},
        SpellingCase{"ComposedSpellingLinux", "/Users/anna/Library/Caches/caf\u00e9", linuxProfile,
                     false},
        SpellingCase{"AnotherNameMac", "/Users/anna/Library/Caches/cafe", macProfile, false},
        SpellingCase{"AnotherNameLinux", "/Users/anna/Library/Caches/cafe", linuxProfile, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanChecks, IssueTextForm) {
    // WARN is followed by two spaces so that locations line up with those after ERROR.
    EXPECT_EQ((SV::Issue{Level::Error, "schema", "m", std::nullopt}.text()), "ERROR schema: m");
    EXPECT_EQ((SV::Issue{Level::Warning, "totals", "m", std::nullopt}.text()), "WARN  totals: m");
}

// Pins the size of each table, so editing an allowlist or deny table requires updating this test.
// It also checks that every never-pre-selected id is an allowed command.
TEST(PlanChecks, FixedTables) {
    EXPECT_EQ(SV::allowedCommands().size(), 22u);
    EXPECT_EQ(SV::contentGroups().size(), 18);
    EXPECT_EQ(SV::neverPreselected().size(), 7);
    EXPECT_EQ(SV::forbiddenTargets().size(), 8u);
    for (const QString& id : SV::neverPreselected())
        EXPECT_TRUE(SV::allowedCommands().contains(id)) << qPrintable(id);
}

// ---- command arguments ----

struct ArgumentCase {
    const char* name;
    const char* commandId;
    const char* args; // null: missing
    // Strings commandArguments should extract, in order; entries that are not strings are skipped.
    QStringList arguments;
    // Expected error from checkCommandArguments, or nullopt when every argument passes.
    std::optional<QString> message;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandArguments : public testing::TestWithParam<ArgumentCase> {};

// Both functions get the same args pointer, which is null when the case gives no args. The check
// runs against the shared scan under the Linux profile.
TEST_P(CommandArguments, ListAndCheck) {
    const ArgumentCase& c = GetParam();
    const std::optional<JSONValue> args =
        c.args ? std::optional(JSONValue::parse(QByteArray(c.args))) : std::nullopt;
    const JSONValue* given = args ? &*args : nullptr;
    const QString id = QString::fromLatin1(c.commandId);
    EXPECT_EQ(SV::commandArguments(id, given), c.arguments);
    EXPECT_EQ(SV::checkCommandArguments(id, given, scan(), Platform::forLinux()), c.message);
}

// Each command reads its own key: names, udid, identifier, model or dates. A string where a list
// is expected, missing args, or args that are not an object all give nothing to act on. The form
// of each argument is checked before any lookup, so -f is reported instead of the unknown first
// name. Device ids match case-sensitively. A model entry with a model key is found only by that
// key. A command that takes no arguments ignores any given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandArguments,
    testing::Values(
        ArgumentCase{"VolumeFree",
                     "docker.volume_remove",
                     R"({"names": ["old_pgdata"]})",
                     {"old_pgdata"},
                     std::nullopt},
        ArgumentCase{"VolumeLinked",
                     "docker.volume_remove",
                     R"({"names": ["live_db"]})",
                     {"live_db"},
                     "docker.volume_remove argument isn't in the scan: live_db"},
        ArgumentCase{"VolumeWithoutLinks",
                     "docker.volume_remove",
                     R"({"names": ["no_links"]})",
                     {"no_links"},
                     "docker.volume_remove argument isn't in the scan: no_links"},
        ArgumentCase{"VolumeLinksNotAnInteger",
                     "docker.volume_remove",
                     R"({"names": ["float_links"]})",
                     {"float_links"},
                     "docker.volume_remove argument isn't in the scan: float_links"},
        // The form of every argument is tested before any is looked up.
        ArgumentCase{"SecondVolumeLikeAnOption",
                     "docker.volume_remove",
                     R"({"names": ["missing", "-f", 3]})",
                     {"missing", "-f"},
                     "docker.volume_remove argument isn't one Quillmoor can pass on: -f"},
        ArgumentCase{"VolumeNamesAsText",
                     "docker.volume_remove",
                     R"({"names": "old_pgdata"})",
                     {},
                     "docker.volume_remove has nothing to act on"},
        ArgumentCase{"VolumeArgsMissing",
                     "docker.volume_remove",
                     nullptr,
                     {},
                     "docker.volume_remove has nothing to act on"},
        ArgumentCase{"VolumeArgsNotAnObject",
                     "docker.volume_remove",
                     R"(["old_pgdata"])",
                     {},
                     "docker.volume_remove has nothing to act on"},
        ArgumentCase{"LowerCaseDeviceNotInScan",
                     "simctl.delete_device",
                     R"({"udid": "0a1b2c3d-0000-4000-8000-00000000abcd"})",
                     {"0a1b2c3d-0000-4000-8000-00000000abcd"},
                     "simctl.delete_device argument isn't in the scan: "
                     "0a1b2c3d-0000-4000-8000-00000000abcd"},
        ArgumentCase{"DeviceInScan",
                     "simctl.delete_device",
                     R"({"udid": "0A1B2C3D-0000-4000-8000-00000000ABCD"})",
                     {"0A1B2C3D-0000-4000-8000-00000000ABCD"},
                     std::nullopt},
        ArgumentCase{"DeviceName",
                     "simctl.delete_device",
                     R"({"udid": "iPhone 15"})",
                     {"iPhone 15"},
                     "simctl.delete_device argument isn't one Quillmoor can pass on: iPhone 15"},
        ArgumentCase{"EmptyDeviceText",
                     "simctl.delete_device",
                     R"({"udid": ""})",
                     {""},
                     "simctl.delete_device argument isn't one Quillmoor can pass on: "},
        ArgumentCase{"Runtime",
                     "simctl.runtime_delete",
                     R"({"identifier": "com.apple.CoreSimulator.SimRuntime.iOS-17-0"})",
                     {"com.apple.CoreSimulator.SimRuntime.iOS-17-0"},
                     std::nullopt},
        ArgumentCase{"ModelByItsModelKey",
                     "ollama.rm",
                     R"({"model": "llama3:8b"})",
                     {"llama3:8b"},
                     std::nullopt},
        ArgumentCase{"ModelNameWhenModelIsGiven",
                     "ollama.rm",
                     R"({"model": "llama3"})",
                     {"llama3"},
                     "ollama.rm argument isn't in the scan: llama3"},
        ArgumentCase{
            "ModelOnlyNamed", "ollama.rm", R"({"model": "mistral"})", {"mistral"}, std::nullopt},
        ArgumentCase{"ModelWithSpace",
                     "ollama.rm",
                     R"({"model": "a b"})",
                     {"a b"},
                     "ollama.rm argument isn't one Quillmoor can pass on: a b"},
        ArgumentCase{"SnapshotNumberPassedOver",
                     "tmutil.delete_local_snapshots",
                     R"({"dates": [20250228, "2025-02-28-101500"]})",
                     {"2025-02-28-101500"},
                     std::nullopt},
        ArgumentCase{"SnapshotNotInScan",
                     "tmutil.delete_local_snapshots",
                     R"({"dates": ["2025-02-27-101500"]})",
                     {"2025-02-27-101500"},
                     "tmutil.delete_local_snapshots argument isn't in the scan: "
                     "2025-02-27-101500"},
        ArgumentCase{"SnapshotWithLineFeed",
                     "tmutil.delete_local_snapshots",
                     R"({"dates": ["2025-02-28-101500\n"]})",
                     {"2025-02-28-101500\n"},
                     "tmutil.delete_local_snapshots argument isn't one Quillmoor can pass on: "
                     "2025-02-28-101500\n"},
        ArgumentCase{"OtherCommand", "brew.cleanup", R"({"names": ["x"]})", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A scan with no docker key, or with volumes that are not a list, offers no free volume. A name
// that is free in the shared scan is then reported as not in the scan rather than passing.
TEST(CommandArguments, AScanWithoutDockerAllowsNoVolume) {
    const JSONValue args = JSONValue::parse(QByteArray(R"({"names": ["old_pgdata"]})"));
    // An empty object as the scan, so every section the lookup reads is absent.
    const JSONValue empty = JSONValue::Object{};
    EXPECT_EQ(SV::checkCommandArguments("docker.volume_remove", &args, empty, Platform::forLinux()),
              "docker.volume_remove argument isn't in the scan: old_pgdata");
    // Volumes given as an object instead of a list must be treated the same as no volumes.
    const JSONValue oddShape = JSONValue::parse(QByteArray(R"({"docker": {"volumes": {}}})"));
    EXPECT_EQ(
        SV::checkCommandArguments("docker.volume_remove", &args, oddShape, Platform::forLinux()),
        "docker.volume_remove argument isn't in the scan: old_pgdata");
}

} // namespace
