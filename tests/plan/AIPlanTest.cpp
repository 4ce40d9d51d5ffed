/*
 * Tests AIPlan's lookups and totals and how an AIAction describes itself. PlanGroup must
 * round-trip exactly its five lower-case raw values, while fromRisk accepts only four risk words.
 * actionsIn and bytesIn filter by group, with keep entries counting toward Keep's bytes. action
 * finds an action by id. A table of operations checks each one's paths, label, and detail with the
 * home shortened.
 */
#include "plan/AIPlan.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Operation = AIAction::Operation;

namespace {

// ---- plan groups ----

TEST(PlanGroup, RawValuesInOrder) {
    // allCases order is part of the contract: safe, low, medium, high, keep.
    QStringList raw;
    for (PlanGroup group : PlanGroup::allCases())
        raw << group.rawValue();
    EXPECT_EQ(raw, (QStringList{"safe", "low", "medium", "high", "keep"}));
    for (PlanGroup group : PlanGroup::allCases())
        EXPECT_EQ(PlanGroup::fromRawValue(group.rawValue()), group);
    // Matching is case-sensitive, and the empty string names no group.
    EXPECT_EQ(PlanGroup::fromRawValue(u"Safe"), std::nullopt);
    EXPECT_EQ(PlanGroup::fromRawValue(u""), std::nullopt);
}

TEST(PlanGroup, RiskWordsGiveTheFourLevelsOnly) {
    EXPECT_EQ(PlanGroup::fromRisk(u"safe"), PlanGroup::Safe);
    EXPECT_EQ(PlanGroup::fromRisk(u"high"), PlanGroup::High);
    // "keep" is a raw value but no risk word, so fromRisk refuses it. Upper case is refused too.
    EXPECT_EQ(PlanGroup::fromRisk(u"keep"), std::nullopt);
    EXPECT_EQ(PlanGroup::fromRisk(u"HIGH"), std::nullopt);
}

// ---- plan queries ----

AIAction sized(const QString& id, PlanGroup group, std::optional<std::int64_t> bytes) {
    // The id doubles as the file name under Downloads, so every sample action has its own path.
    AIAction action = planAction(Operation::Trash{{"/Users/anna/Downloads/" + id}}, id);
    action.group = group;
    action.bytes = bytes;
    return action;
}

AIPlan samplePlan() {
    // Safe holds a, c and d at 100 bytes, no size, and 20 bytes. Low holds b at 7. Keep has two
    // entries, and only Mail has a size, 5.
    AIPlan plan;
    plan.actions = {sized("a", PlanGroup::Safe, 100), sized("b", PlanGroup::Low, 7),
                    sized("c", PlanGroup::Safe, std::nullopt), sized("d", PlanGroup::Safe, 20)};
    plan.keep = {AIPlan::Keep{"keep-0", "Photos", std::nullopt, std::nullopt, "Yours", {}},
                 AIPlan::Keep{"keep-1", "Mail", "/Users/anna/Library/Mail", 5, "Yours", {}}};
    return plan;
}

TEST(AIPlan, ActionsOfAGroupInPlanOrder) {
    const AIPlan plan = samplePlan();
    QStringList ids;
    for (const AIAction& action : plan.actionsIn(PlanGroup::Safe))
        ids << action.id;
    // Plan order is kept, and c is listed although it has no size.
    EXPECT_EQ(ids, (QStringList{"a", "c", "d"}));
    // Keep entries are not actions, so actionsIn(Keep) is empty even though bytesIn(Keep) is not.
    EXPECT_TRUE(plan.actionsIn(PlanGroup::Keep).isEmpty());
    EXPECT_TRUE(plan.actionsIn(PlanGroup::High).isEmpty());
}

TEST(AIPlan, BytesOfAGroupCountMissingSizesAsZero) {
    AIPlan plan = samplePlan();
    // 100 + 0 (c has no size) + 20 = 120.
    EXPECT_EQ(plan.bytesIn(PlanGroup::Safe), 120);
    EXPECT_EQ(plan.bytesIn(PlanGroup::Low), 7);
    EXPECT_EQ(plan.bytesIn(PlanGroup::Medium), 0);
    // Keep's bytes come from the keep entries alone, here Mail's 5. Photos has no size.
    EXPECT_EQ(plan.bytesIn(PlanGroup::Keep), 5);
    plan.keep[1].bytes.reset();
    // With Mail's size reset, both keep entries count as zero.
    EXPECT_EQ(plan.bytesIn(PlanGroup::Keep), 0);
}

TEST(AIPlan, BytesStopAtTheLimitInsteadOfWrapping) {
    AIPlan plan;
    plan.actions = {sized("a", PlanGroup::High, INT64_MAX), sized("b", PlanGroup::High, 1)};
    // INT64_MAX + 1 would wrap to a negative total, so the sum stays at INT64_MAX.
    EXPECT_EQ(plan.bytesIn(PlanGroup::High), INT64_MAX);
}

TEST(AIPlan, ActionById) {
    AIPlan plan = samplePlan();
    // An id found only among dropped actions is not returned by action().
    plan.dropped = {AIPlan::Dropped{"gone", "Gone", "duplicate id"}};
    ASSERT_TRUE(plan.action("c").has_value());
    EXPECT_EQ(plan.action("c")->id, "c");
    EXPECT_EQ(plan.action("gone"), std::nullopt);
    EXPECT_EQ(plan.action(""), std::nullopt);
}

// ---- paths, labels and details ----

struct DescribeCase {
    const char* name;
    Operation operation;
    QStringList paths;
    QString label;
    QString detail;
};

void PrintTo(const DescribeCase& c, std::ostream* os) {
    *os << c.name;
}

// The home handed to detail(), so paths below it print with ~.
const QString home = "/Users/anna";

class AIActionDescription : public testing::TestWithParam<DescribeCase> {};

// paths() gives the operation's target paths in order, kindLabel() its heading, and detail(home) a
// short line for the user.
TEST_P(AIActionDescription, PathsLabelAndDetail) {
    const AIAction action = planAction(GetParam().operation);
    EXPECT_EQ(action.paths(), GetParam().paths);
    EXPECT_EQ(action.kindLabel(), GetParam().label);
    EXPECT_EQ(action.detail(home), GetParam().detail);
}

// detail replaces the home with ~ only on a whole path component, so /Users/annabel/x stays as
// written. Several paths show the first one and "and N more". Uninstall lists the app before its
// related files. Open names a setting or a path. Commands whose arguments pass render as a
// shell-like line. Snapshots show a count of dates. An unknown command, a failed pattern or
// missing arguments show the raw command name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AIActionDescription,
    testing::Values(
        DescribeCase{"DeleteOnePath",
                     Operation::Delete{{"/Users/anna/Library/Caches/x"}, true},
                     {"/Users/anna/Library/Caches/x"},
                     "Deletes",
                     "~/Library/Caches/x"},
        DescribeCase{"DeleteFourFolders",
                     Operation::Delete{{"/Users/anna/a", "/Users/anna/b", "/x", "/y"}, false},
                     {"/Users/anna/a", "/Users/anna/b", "/x", "/y"},
                     "Deletes",
                     "~/a and 3 more"},
        DescribeCase{"DeleteNothing", Operation::Delete{}, {}, "Deletes", ""},
        DescribeCase{"TrashTheHomeItself",
                     Operation::Trash{{"/Users/anna"}},
                     {"/Users/anna"},
                     "To Trash",
                     "~"},
        DescribeCase{"TrashASiblingOfTheHome",
                     Operation::Trash{{"/Users/annabel/x"}},
                     {"/Users/annabel/x"},
                     "To Trash",
                     "/Users/annabel/x"},
        DescribeCase{"ReviewTwo",
                     Operation::Review{{"/Users/anna/Movies/a.mov", "/b"}, "Look"},
                     {"/Users/anna/Movies/a.mov", "/b"},
                     "Look first",
                     "~/Movies/a.mov and 1 more"},
        DescribeCase{"UninstallWithTwoRelated",
                     Operation::UninstallApp{"/Applications/Tool.app",
                                             "com.example.tool",
                                             {"/Users/anna/Library/Application Support/Tool",
                                              "/Users/anna/Library/Preferences/tool.plist"}},
                     {"/Applications/Tool.app", "/Users/anna/Library/Application Support/Tool",
                      "/Users/anna/Library/Preferences/tool.plist"},
                     "Uninstall",
                     "/Applications/Tool.app and 2 more"},
        DescribeCase{"UninstallInsideTheHome",
                     Operation::UninstallApp{"/Users/anna/Applications/Tool.app", {}, {}},
                     {"/Users/anna/Applications/Tool.app"},
                     "Uninstall",
                     "~/Applications/Tool.app"},
        DescribeCase{"OpenByName",
                     Operation::Open{"System Settings", {"Open it"}},
                     {},
                     "In the app",
                     "System Settings"},
        DescribeCase{"OpenAPath",
                     Operation::Open{"/Users/anna/Library/Mail", {}},
                     {"/Users/anna/Library/Mail"},
                     "In the app",
                     "~/Library/Mail"},
        DescribeCase{"DockerPrune",
                     command("docker.builder_prune"),
                     {},
                     "Docker cleanup",
                     "docker builder prune -f"},
        DescribeCase{"DockerVolumes",
                     command("docker.volume_remove", {"old", "older"}),
                     {},
                     "Docker cleanup",
                     "docker volume rm old older"},
        DescribeCase{"DockerVolumeThatFailsThePattern",
                     command("docker.volume_remove", {"-rf"}),
                     {},
                     "Docker cleanup",
                     "docker.volume_remove"},
        DescribeCase{"DockerVolumesWithoutNames",
                     command("docker.volume_remove"),
                     {},
                     "Docker cleanup",
                     "docker.volume_remove"},
        DescribeCase{"SimulatorDevice",
                     command("simctl.delete_device", {"0A1B2C3D-0000-4000-8000-00000000ABCD"}),
                     {},
                     "Simulator cleanup",
                     "simctl delete 0A1B2C3D-0000-4000-8000-00000000ABCD"},
        DescribeCase{"Snapshots",
                     command("tmutil.delete_local_snapshots",
                             {"2025-01-01-101010", "2025-01-02-101010", "2025-01-03-101010"}),
                     {},
                     "Snapshots",
                     "tmutil deletelocalsnapshots, 3 dates"},
        DescribeCase{
            "EmptyTrash", command("finder.empty_trash"), {}, "Empty Trash", "finder.empty_trash"},
        DescribeCase{"ArgumentFreeCommandGivenArguments",
                     command("npm.cache_clean", {"x"}),
                     {},
                     "Tool cleanup",
                     "npm.cache_clean"},
        DescribeCase{
            "UnknownCommand", command("brew.autoremove"), {}, "Tool cleanup", "brew.autoremove"},
        DescribeCase{"ModelName",
                     command("ollama.rm", {"library/llama3:8b"}),
                     {},
                     "Tool cleanup",
                     "ollama rm library/llama3:8b"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
