/*
 * Tests how AIAction::cleanupItem turns a planned operation into a CleanupItem for a given home
 * and platform. Each case checks whether an item exists at all, which disposal it gets (delete for
 * good, move to Trash, run a tool, or a manual step with a title and message), and whether it asks
 * for the administrator password. The parameterised cases cover commands with their argument
 * checks, then paths judged against the home, shared caches and refusal rules. The plain tests
 * check the fields copied from the action, how cache folders join the item, and how plan groups
 * map to risk groups.
 */
#include "PlanTestSupport.h"
#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Operation = AIAction::Operation;
using Disposal = CleanupItem::Disposal;

namespace {

const QString macHome = "/Users/anna";
const QString linuxHome = "/home/anna";

// The manual disposal expected for any command the program won't run: an unknown name, arguments
// given to a command that takes none, or arguments that fail the command's pattern.
Disposal notHere() {
    return Disposal::manual("Not here", "Quillmoor can't run this cleanup.");
}

// The manual disposal for a path the program may not touch without administrator rights.
Disposal needsAdmin() {
    return Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
}

// Builds the expected value from refusalReason itself, so the cases follow its wording. A path it
// doesn't refuse yields a "not refused" disposal that no real item matches, so a case that picks
// the wrong path fails.
Disposal refusedAs(const QString& path, const Platform& platform) {
    const auto refusal = refusalReason(path, platform);
    return refusal ? Disposal::manual(refusal->title, refusal->message)
                   : Disposal::manual("not refused", path);
}

struct ItemCase {
    const char* name;
    Operation operation;
    const Platform* platform;
    // needsAdmin defaults to false, so only cases that set it expect the password.
    std::optional<Disposal> disposal; // nothing: no item
    bool needsAdmin = false;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.name;
}

class AIActionItem : public testing::TestWithParam<ItemCase> {};

// The home follows the platform, matched by address against Platform::forMacOS(). Paths under
// /Users/anna are judged on macOS and those under /home/anna on Linux.
TEST_P(AIActionItem, DisposalAndPassword) {
    const ItemCase& c = GetParam();
    const QString home = c.platform == &Platform::forMacOS() ? macHome : linuxHome;
    const std::optional<CleanupItem> item = planAction(c.operation).cleanupItem(home, *c.platform);
    // Checking presence first keeps the dereference below from running on a missing item.
    ASSERT_EQ(item.has_value(), c.disposal.has_value());
    if (!item)
        return;
    EXPECT_EQ(item->disposal, *c.disposal);
    EXPECT_EQ(item->needsAdmin, c.needsAdmin);
}

const Platform* mac = &Platform::forMacOS();
const Platform* linux_ = &Platform::forLinux();

// Used both as the snapshot command's arguments and as its expected list, so the list passes
// through unchanged.
const QStringList dates{"2025-02-28-101500", "2025-03-01-080000"};

// Open, Review and empty-trash commands give no item. A volume name that starts with '-', ends in
// a line feed or holds a tab makes the item manual, and so does a device name where an id is
// expected or a volume command without names. Lower-case ids and model tags pass. Snapshot
// deletion always asks for the password and carries its dates unchecked, even an empty list,
// "soon", or a run under Linux.
INSTANTIATE_TEST_SUITE_P(
    Commands, AIActionItem,
    testing::Values(
        ItemCase{"OpenIsDoneByHand", Operation::Open{"/Users/anna/Library/Mail", {"Open Mail"}},
                 mac, std::nullopt},
        ItemCase{"ReviewIsDoneByHand", Operation::Review{{"/Users/anna/Movies/a.mov"}, "Look"}, mac,
                 std::nullopt},
        ItemCase{"EmptyTrashIsNeverAnItem", command("finder.empty_trash"), mac, std::nullopt},
        ItemCase{"ArgumentFreeCommand", command("npm.cache_clean"), mac,
                 Disposal::runTool("npm.cache_clean", std::nullopt)},
        ItemCase{"ArgumentFreeCommandGivenArguments", command("npm.cache_clean", {"x"}), mac,
                 notHere()},
        ItemCase{"UnknownCommand", command("brew.autoremove"), mac, notHere()},
        ItemCase{"VolumeNames", command("docker.volume_remove", {"old_pgdata", "cache.v2"}), mac,
                 Disposal::runTool("docker.volume_remove", QStringList{"old_pgdata", "cache.v2"})},
        ItemCase{"VolumeNameLikeAnOption", command("docker.volume_remove", {"ok", "-rf"}), mac,
                 notHere()},
        ItemCase{"VolumeNameEndingInLineFeed", command("docker.volume_remove", {"old\n"}), mac,
                 notHere()},
        ItemCase{"VolumeNameWithControlCharacter", command("docker.volume_remove", {"a\tb"}), mac,
                 notHere()},
        ItemCase{"VolumesWithoutNames", command("docker.volume_remove"), mac, notHere()},
        ItemCase{"LowerCaseDeviceId",
                 command("simctl.delete_device", {"0a1b2c3d-0000-4000-8000-00000000abcd"}), mac,
                 Disposal::runTool("simctl.delete_device",
                                   QStringList{"0a1b2c3d-0000-4000-8000-00000000abcd"})},
        ItemCase{"DeviceNameForDeviceId", command("simctl.delete_device", {"iPhone 15"}), mac,
                 notHere()},
        ItemCase{"ModelWithTag", command("ollama.rm", {"llama3:8b"}), linux_,
                 Disposal::runTool("ollama.rm", QStringList{"llama3:8b"})},
        ItemCase{"SnapshotsNeedThePassword", command("tmutil.delete_local_snapshots", dates), mac,
                 Disposal::runTool("tmutil.delete_local_snapshots", dates), true},
        // The snapshot item carries its list even when empty, and whatever is in it.
        ItemCase{"SnapshotsWithoutDates", command("tmutil.delete_local_snapshots"), mac,
                 Disposal::runTool("tmutil.delete_local_snapshots", QStringList{}), true},
        ItemCase{"SnapshotsWithOddDates", command("tmutil.delete_local_snapshots", {"soon"}),
                 linux_, Disposal::runTool("tmutil.delete_local_snapshots", QStringList{"soon"}),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths inside the home get the operation's own disposal. A shared cache under /Library may be
// deleted with the password on macOS but not trashed; on Linux it is simply outside the home.
// /Users/annabel is no part of /Users/anna. The first path that makes the item manual decides its
// message: a refused path gives its refusal, and an outside path gives needsAdmin. A byte that
// isn't UTF-8 turns into U+FFFD, and the path rule refuses the result.
INSTANTIATE_TEST_SUITE_P(
    Paths, AIActionItem,
    testing::Values(
        ItemCase{"DeleteInsideTheHome", Operation::Delete{{"/Users/anna/Library/Caches/x"}, true},
                 mac, Disposal::deleteForGood()},
        ItemCase{"TrashInsideTheHome", Operation::Trash{{"/Users/anna/Downloads/a.dmg"}}, mac,
                 Disposal::moveToTrash()},
        ItemCase{"DeleteASharedCache", Operation::Delete{{"/Library/Caches/com.example.app"}, true},
                 mac, Disposal::deleteForGood(), true},
        ItemCase{"DeleteOutsideTheAllowedPlaces", Operation::Delete{{"/opt/homebrew/x"}, false},
                 mac, needsAdmin()},
        ItemCase{"TrashASharedCache", Operation::Trash{{"/Library/Caches/com.example.app"}}, mac,
                 needsAdmin()},
        ItemCase{"UninstallAnApp",
                 Operation::UninstallApp{"/Applications/Tool.app",
                                         "com.example.tool",
                                         {"/Users/anna/Library/Application Support/Tool"}},
                 mac, Disposal::moveToTrash()},
        ItemCase{"UninstallWithRelatedFilesOutside",
                 Operation::UninstallApp{"/Applications/Tool.app",
                                         {},
                                         {"/Users/anna/Library/Caches/com.example.tool",
                                          "/Library/Caches/com.example.tool"}},
                 mac, needsAdmin()},
        ItemCase{"UninstallFromTheSiblingOfTheHome",
                 Operation::UninstallApp{"/Users/annabel/Applications/Tool.app", {}, {}}, mac,
                 needsAdmin()},
        ItemCase{"FirstRefusedPathDecides",
                 Operation::Trash{{"/Users/anna/Library/Mail/V10", "/opt/homebrew/x"}}, mac,
                 refusedAs("/Users/anna/Library/Mail/V10", Platform::forMacOS())},
        ItemCase{"OutsidePathBeforeARefusedOne",
                 Operation::Trash{{"/opt/homebrew/x", "/Users/anna/Library/Mail/V10"}}, mac,
                 needsAdmin()},
        // Once a shared cache asked for the password, a later path that makes
        // the item manual leaves the flag set.
        ItemCase{"PasswordStaysWhenALaterPathIsOutside",
                 Operation::Delete{{"/Library/Caches/com.example.app", "/opt/homebrew/x"}, true},
                 mac, needsAdmin(), true},
        ItemCase{"RefusedHomeFolder", Operation::Delete{{"/Users/anna"}, true}, mac,
                 refusedAs("/Users/anna", Platform::forMacOS())},
        ItemCase{"LinuxInsideTheHome", Operation::Delete{{"/home/anna/.cache/pip"}, true}, linux_,
                 Disposal::deleteForGood()},
        ItemCase{"LinuxSharedCacheHasNoAdmin",
                 Operation::Delete{{"/Library/Caches/com.example.app"}, true}, linux_,
                 needsAdmin()},
        ItemCase{"LinuxOutsideTheHome", Operation::Trash{{"/mnt/disk/old.iso"}}, linux_,
                 needsAdmin()},
        // A plan written for another system naming a home folder: the path rule stops it.
        ItemCase{"LinuxHomeFolderOfAnother", Operation::Trash{{"/home/bob"}}, linux_,
                 refusedAs("/home/bob", Platform::forLinux())},
        ItemCase{"LinuxSecretsFolder", Operation::Delete{{"/home/anna/.ssh/id_ed25519"}, false},
                 linux_, refusedAs("/home/anna/.ssh/id_ed25519", Platform::forLinux())},
        // A byte that wasn't UTF-8 arrives as U+FFFD, which names another file.
        ItemCase{"LinuxPathThatIsNotUtf8",
                 Operation::Delete{{QStringLiteral("/home/anna/.cache/caf\uFFFD")}, true}, linux_,
                 refusedAs(QStringLiteral("/home/anna/.cache/caf\uFFFD"), Platform::forLinux())},
        ItemCase{
            "MacTrashOfAPathThatIsNotUtf8",
            Operation::Trash{{QStringLiteral("/Users/anna/Downloads/\uFFFD.dmg")}}, mac,
            refusedAs(QStringLiteral("/Users/anna/Downloads/\uFFFD.dmg"), Platform::forMacOS())}),
    [](const auto& info) { return std::string(info.param.name); });

// The id gains the ai: prefix. The detail shortens the home to ~ and names the first path plus
// "and 1 more". Title, bytes and explanation are copied as they are. needsAdmin stays false
// although action.admin is true, because the paths inside the home decide it.
TEST(AIActionItem, CarriesTheActionsFields) {
    AIAction action = planAction(
        Operation::Delete{{"/Users/anna/Library/Caches/a", "/Users/anna/Library/Caches/b"}, true},
        "clear-caches");
    action.title = "Clear caches";
    action.explanation = "They come back.";
    action.bytes = 4096;
    action.admin = true; // the plan's own flag is not what decides
    const auto item = action.cleanupItem(macHome, Platform::forMacOS());
    ASSERT_TRUE(item.has_value());
    CleanupItem expected;
    expected.id = "ai:clear-caches";
    expected.name = "Clear caches";
    expected.detail = "~/Library/Caches/a and 1 more";
    expected.paths = {"/Users/anna/Library/Caches/a", "/Users/anna/Library/Caches/b"};
    expected.bytes = 4096;
    expected.group = RiskGroup::UsuallySafe;
    expected.disposal = Disposal::deleteForGood();
    expected.about = "They come back.";
    expected.needsAdmin = false;
    EXPECT_EQ(*item, expected);
}

// The cache folders become the item's paths as they stand, including one outside the home. The
// disposal is still the argument-free tool run. bytes is 0 because the action's size was never
// set.
TEST(AIActionItem, CacheFoldersJoinThePathsUntested) {
    AIAction action = planAction(command("npm.cache_clean"));
    // Judged again by the executor before anything happens to them.
    action.cacheFolders = {"/Users/anna/.npm/_cacache", "/opt/elsewhere"};
    const auto item = action.cleanupItem(macHome, Platform::forMacOS());
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->paths, action.cacheFolders);
    EXPECT_EQ(item->disposal, Disposal::runTool("npm.cache_clean", std::nullopt));
    EXPECT_EQ(item->bytes, 0);
    EXPECT_EQ(item->detail, "npm cache clean --force");
}

// The five plan groups map one to one onto risk groups. The raw value names the row that fails.
TEST(AIActionItem, GroupFollowsTheRiskLevel) {
    const std::pair<PlanGroup, RiskGroup> cases[] = {
        {PlanGroup::Safe, RiskGroup::UsuallySafe}, {PlanGroup::Low, RiskGroup::Redownload},
        {PlanGroup::Medium, RiskGroup::YourData},  {PlanGroup::High, RiskGroup::Personal},
        {PlanGroup::Keep, RiskGroup::Protected},
    };
    for (const auto& [plan, risk] : cases) {
        AIAction action = planAction(Operation::Trash{{"/Users/anna/Downloads/x"}});
        action.group = plan;
        EXPECT_EQ(action.cleanupItem(macHome, Platform::forMacOS())->group, risk)
            << qPrintable(plan.rawValue());
    }
}

} // namespace
