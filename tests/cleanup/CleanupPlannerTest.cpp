/*
 * Drives the planner end to end. Each test writes scan report JSON, decodes it with
 * ScanReport::decode, builds a CleanupPlanner from a platform, a set of ignored paths and a home,
 * and inspects the CleanupPlan it returns. Items are found by id, whose prefix tells their source
 * (known:, library:, artifact:, large:), or by the single appcaches id. Disposals are compared as
 * the text describe gives, such as moveToTrash or manual(label: reason). Table suites each cover
 * one rule, while the longer tests check how sources interact: overlap, parts inside folders,
 * ignored paths, naming and sort order.
 */
#include "cleanup/CleanupPlanner.h"

#include "DisposalText.h"
#include "cleanup/KnownItemLabels.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qm;
using Disposal = CleanupItem::Disposal;
using qm::test::describe;

namespace {

// The reason paired with the Needs admin label when a path lies outside the home and is not one of
// the administrator places. Many rows below compare against it.
const QString kOutsideHome =
    QStringLiteral("This is outside your home folder. Quillmoor uses your administrator password "
                   "only for a few known places, and this isn't one of them.");

// The home the planner is given: never the real one, whose Trash the
// administrator check would otherwise look into.
const QString kPlannerHome = QStringLiteral("/Users/a");

// The planner of `report` as the program makes it: in the report's host home,
// else the user's own.
CleanupPlanner plannerOf(const ScanReport& report, const QSet<QString>& ignored,
                         const Platform& platform, const QString& userHome) {
    // The planner takes two homes: the one paths are judged against, and the user's own.
    // ToolItemsOnlyForTheUsersOwnHome shows that tool items need the two to match.
    return CleanupPlanner(report, ignored, platform, report.hostHome().value_or(userHome),
                          userHome);
}

// A report around the given JSON members, measured in the home /Users/a.
CleanupPlan planOf(const std::string& members, const QSet<QString>& ignored = {},
                   const Platform& platform = Platform::forMacOS(),
                   const std::string& home = R"({"home": "/Users/a"})") {
    // Splices the host object and the members into one report object. With no members the comma is
    // dropped so the JSON stays valid, giving for example {"host": {"home": "/Users/a"}}.
    const std::string json = R"({"host": )" + home + (members.empty() ? "" : ", ") + members + "}";
    // The user's own home is always kPlannerHome, even when a Linux host home is passed. A report
    // whose home is /home/a is therefore judged in /home/a, with /Users/a as the user's home.
    return plannerOf(ScanReport::decode(QByteArray::fromStdString(json)), ignored, platform,
                     kPlannerHome)
        .plan();
}

// Wraps catalogue entries in the known member. entries is a comma-separated run of JSON objects.
std::string knownList(const std::string& entries) {
    return R"("known": [)" + entries + "]";
}

// Searches items first, then largeFiles, and returns a pointer into the plan, so the plan must
// outlive the result. nullptr means the id is in neither list.
const CleanupItem* find(const CleanupPlan& plan, const QString& id) {
    for (const QList<CleanupItem>* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            if (item.id == id)
                return &item;
    return nullptr;
}

// Collects ids as std::string so gtest prints readable diffs. Comparing whole vectors checks order
// as well as membership.
std::vector<std::string> ids(const QList<CleanupItem>& items) {
    std::vector<std::string> out;
    for (const CleanupItem& item : items)
        out.push_back(item.id.toStdString());
    return out;
}

// Collects names in list order, for tests where equal names must be told apart.
std::vector<std::string> names(const QList<CleanupItem>& items) {
    std::vector<std::string> out;
    for (const CleanupItem& item : items)
        out.push_back(item.name.toStdString());
    return out;
}

// ---- one known entry: group, disposal and the administrator adjustment ----

struct KnownCase {
    const char* name;
    const char* entry; // JSON members besides catalog_id and bytes
    // group and disposal are the expected outcome. needsAdmin defaults to false and platform to
    // macOS, so only the administrator and Linux rows set them.
    RiskGroup group;
    Disposal disposal;
    bool needsAdmin = false;
    const Platform* platform = &Platform::forMacOS();
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownDisposal : public testing::TestWithParam<KnownCase> {};

// Each row becomes a single catalogue entry of 20,000,000 bytes, above the ten-million-byte
// threshold, so exactly one item is expected. Groups are compared as raw value text so a mismatch
// prints readably.
TEST_P(KnownDisposal, GivesGroupAndDisposal) {
    const KnownCase& c = GetParam();
    const CleanupPlan plan =
        planOf(knownList(std::string(R"({"catalog_id": "test.item", "bytes": 20000000, )") +
                         c.entry + "}"),
               {}, *c.platform);
    // More than one item would mean the entry was split, or joined by something the planner adds
    // by itself.
    ASSERT_EQ(plan.items.size(), 1u);
    const CleanupItem& item = plan.items.front();
    EXPECT_EQ(item.group.rawValue().toStdString(), c.group.rawValue().toStdString());
    EXPECT_EQ(describe(item.disposal), describe(c.disposal));
    EXPECT_EQ(item.needsAdmin, c.needsAdmin);
}

// The disposal for an entry whose action is missing or unrecognised. Matching is case-sensitive,
// so Delete counts as unrecognised.
const Disposal kLeaveAlone = Disposal::manual("Leave alone", "Leave this alone.");

// Risk chooses the group: high gives Personal, safe UsuallySafe, medium YourData and low
// Redownload, while the miscapitalised Safe gives Protected, which overrides any action. Action
// chooses the disposal: a high-risk delete is trashed and a safe one is deleted for good. A
// command runs as a tool only when it needs no arguments, even outside the home. On macOS a few
// places under /Library and /Applications get needsAdmin and others there are manual, while Linux
// has no such places.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownDisposal,
    testing::Values(
        KnownCase{"HighDeleteGoesToTheTrash",
                  R"("path": "/Users/a/Movies/x", "risk": "high", "action": "delete")",
                  RiskGroup::Personal, Disposal::moveToTrash()},
        KnownCase{"SafeDeleteIsForGood",
                  R"("path": "/Users/a/Library/Caches/x", "risk": "safe", "action": "delete")",
                  RiskGroup::UsuallySafe, Disposal::deleteForGood()},
        KnownCase{"NoActionIsLeftAlone", R"("path": "/Users/a/x", "risk": "medium")",
                  RiskGroup::YourData, kLeaveAlone},
        KnownCase{"UnknownActionIsLeftAlone",
                  R"("path": "/Users/a/x", "risk": "low", "action": "Delete")",
                  RiskGroup::Redownload, kLeaveAlone},
        KnownCase{"ProtectedWhateverTheAction",
                  R"("path": "/Users/a/x", "risk": "Safe", "action": "delete")",
                  RiskGroup::Protected,
                  Disposal::manual("Leave alone", "macOS or one of your libraries needs this. "
                                                  "It's listed so you know where the space goes.")},
        KnownCase{"ReviewGoesToTheTrash",
                  R"("path": "/Users/a/Downloads/x", "risk": "safe", "action": "review")",
                  RiskGroup::UsuallySafe, Disposal::moveToTrash()},
        KnownCase{"OpenNamesTheApp",
                  R"("path": "/Users/a/x", "risk": "low", "action": "open", "app": "Xcode")",
                  RiskGroup::Redownload,
                  Disposal::manual("In the app",
                                   "Free this space inside Xcode, so it stays consistent.")},
        KnownCase{"OpenWithoutAnApp", R"("path": "/Users/a/x", "risk": "low", "action": "open")",
                  RiskGroup::Redownload,
                  Disposal::manual("In the app",
                                   "Free this space inside Its app, so it stays consistent.")},
        KnownCase{
            "AllowListedCommand",
            R"("path": "/Users/a/.npm/_cacache", "risk": "low", "action": "command:npm.cache_clean")",
            RiskGroup::Redownload, Disposal::runTool("npm.cache_clean")},
        KnownCase{
            "CommandOutsideHomeStaysATool",
            R"("path": "/opt/homebrew/Cellar", "risk": "low", "action": "command:brew.cleanup")",
            RiskGroup::Redownload, Disposal::runTool("brew.cleanup")},
        KnownCase{
            "CommandWithArgumentsIsNotRun",
            R"("path": "/Users/a/x", "risk": "low", "action": "command:docker.volume_remove", "app": "Docker")",
            RiskGroup::Redownload,
            Disposal::manual("In the app",
                             "Docker frees this itself: remove what you don't need there.")},
        KnownCase{
            "EmptyTrashIsNeverACleanup",
            R"("path": "/Users/a/.Trash", "risk": "safe", "action": "command:finder.empty_trash")",
            RiskGroup::UsuallySafe,
            Disposal::manual("Empty Trash",
                             "Emptying the Trash deletes everything in it for good, so "
                             "it's never part of a cleanup. Use Empty the Trash below.")},
        KnownCase{
            "CrashReportsNeedTheAdministrator",
            R"("path": "/Library/Logs/DiagnosticReports", "risk": "safe", "action": "delete")",
            RiskGroup::UsuallySafe, Disposal::deleteForGood(), true},
        KnownCase{
            "SharedAppSupportIsManual",
            R"("path": "/Library/Application Support/Foo", "risk": "safe", "action": "delete")",
            RiskGroup::UsuallySafe, Disposal::manual("Needs admin", kOutsideHome)},
        KnownCase{"MainFolderOfLibraryIsTooBroad",
                  R"("path": "/Library/Updates", "risk": "safe", "action": "delete")",
                  RiskGroup::UsuallySafe,
                  Disposal::manual("Too broad",
                                   "This is a main folder of /Library. Pick things inside it "
                                   "instead.")},
        KnownCase{"AppMovedByTheAdministrator",
                  R"("path": "/Applications/Foo.app", "risk": "low", "action": "trash")",
                  RiskGroup::Redownload, Disposal::moveToTrash(), true},
        KnownCase{
            "RefusedPath", R"("path": "/Users/a/~tmp", "risk": "safe", "action": "delete")",
            RiskGroup::UsuallySafe,
            Disposal::manual("Not here", "This path isn't exact, so Quillmoor won't touch it.")},
        KnownCase{"LinuxHasNoAdministratorPlaces",
                  R"("path": "/Applications/Foo.app", "risk": "low", "action": "trash")",
                  RiskGroup::Redownload, Disposal::manual("Needs admin", kOutsideHome), false,
                  &Platform::forLinux()},
        KnownCase{"LinuxSystemFolder",
                  R"("path": "/var/log/journal", "risk": "safe", "action": "delete")",
                  RiskGroup::UsuallySafe,
                  Disposal::manual("System",
                                   "This is part of Linux. Quillmoor never removes system files."),
                  false, &Platform::forLinux()}),
    [](const auto& info) { return std::string(info.param.name); });

// A catalogue entry keeps its size, its note as about and its day count. Its id is known: plus the
// path, its name comes from the catalogue label for its catalog_id, and its detail shows the home
// as ~.
TEST(CleanupPlanner, KnownItemCarriesItsFields) {
    const CleanupPlan plan = planOf(knownList(
        R"({"catalog_id": "xcode.derived_data", "path": "/Users/a/Library/Developer/Xcode/DerivedData",
            "bytes": 12345678901, "risk": "safe", "action": "delete", "modified_days_ago": 12,
            "note": "Build products Xcode makes again."})"));
    ASSERT_EQ(plan.items.size(), 1u);
    const CleanupItem& item = plan.items.front();
    EXPECT_EQ(item.id, "known:/Users/a/Library/Developer/Xcode/DerivedData");
    EXPECT_EQ(item.name, "Xcode build data (DerivedData)");
    // Only the home prefix is replaced, so the rest of the path stays as given.
    EXPECT_EQ(item.detail, "~/Library/Developer/Xcode/DerivedData");
    EXPECT_EQ(item.paths, QStringList{"/Users/a/Library/Developer/Xcode/DerivedData"});
    EXPECT_EQ(item.bytes, 12345678901);
    EXPECT_EQ(item.about, "Build products Xcode makes again.");
    EXPECT_EQ(item.modifiedDaysAgo, 12);
    EXPECT_TRUE(plan.largeFiles.isEmpty());
}

// A folder the scan judged likely personal is shown with its app's name and
// never offered; a catalogued place that is one is listed once, as that, and
// one that holds one is not offered whole. Never suggesting it again takes
// it out. A plain catalogued cache beside them is still deleted for good.
TEST(CleanupPlanner, LikelyPersonalFoldersAreShownNeverOffered) {
    const std::string report = knownList(R"(
        {"catalog_id": "personal.likely_1", "group": "apps", "app": "Jotter", "kind": "app_data",
         "risk": "high", "action": "review", "path": "/home/a/.cache/jotter", "bytes": 20000000},
        {"catalog_id": "test.cache", "risk": "safe", "action": "delete",
         "path": "/home/a/.cache/jotter", "bytes": 20000000},
        {"catalog_id": "personal.likely_2", "group": "apps", "kind": "app_data", "risk": "high",
         "action": "review", "path": "/home/a/.cache/ide/Studio2023.1/LocalHistory",
         "bytes": 20000000},
        {"catalog_id": "test.ide", "risk": "safe", "action": "delete",
         "path": "/home/a/.cache/ide", "bytes": 60000000},
        {"catalog_id": "test.plain", "risk": "safe", "action": "delete",
         "path": "/home/a/.cache/plain", "bytes": 20000000})");
    const std::string home = R"({"home": "/home/a"})";
    const CleanupPlan plan = planOf(report, {}, Platform::forLinux(), home);
    // The order is largest first: the 60,000,000-byte folder leads and the three 20,000,000-byte
    // items keep their report order. The two entries at the same personal path are merged into one
    // item.
    EXPECT_EQ(ids(plan.items),
              (std::vector<std::string>{"known:/home/a/.cache/ide", "known:/home/a/.cache/jotter",
                                        "known:/home/a/.cache/ide/Studio2023.1/LocalHistory",
                                        "known:/home/a/.cache/plain"}));
    const CleanupItem* jotter = find(plan, "known:/home/a/.cache/jotter");
    ASSERT_TRUE(jotter);
    // The personal verdict wins over the plain safe catalogue entry at the same path, so the
    // merged item is Personal and manual.
    EXPECT_EQ(jotter->group, RiskGroup::Personal);
    EXPECT_EQ(describe(jotter->disposal),
              describe(Disposal::manual("In the app",
                                        "This likely holds your own data that Jotter keeps, such "
                                        "as messages, notes or logins. Remove what you don't need "
                                        "inside Jotter.")));
    const CleanupItem* history = find(plan, "known:/home/a/.cache/ide/Studio2023.1/LocalHistory");
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->disposal.isManual());
    // Without an app name, the reason falls back to its app.
    EXPECT_TRUE(history->disposal.asManual()->reason.contains(u"that its app keeps"));
    const CleanupItem* ide = find(plan, "known:/home/a/.cache/ide");
    ASSERT_TRUE(ide);
    // The folder holding a likely personal one is not offered whole, so it turns manual too.
    EXPECT_TRUE(ide->disposal.isManual());
    EXPECT_EQ(describe(find(plan, "known:/home/a/.cache/plain")->disposal),
              describe(Disposal::deleteForGood()));

    // Ignoring the personal path drops both report entries at it and leaves the other items alone.
    const CleanupPlan without =
        planOf(report, {"/home/a/.cache/jotter"}, Platform::forLinux(), home);
    EXPECT_FALSE(find(without, "known:/home/a/.cache/jotter"));
    EXPECT_TRUE(find(without, "known:/home/a/.cache/plain"));
}

TEST(CleanupPlanner, EmptyReportGivesTheEmptyPlan) {
    // A report with no members, not even host, gives a default-constructed plan. The planner then
    // judges paths in the kPlannerHome fallback.
    EXPECT_EQ(plannerOf(ScanReport::decode("{}"), {}, Platform::forMacOS(), kPlannerHome).plan(),
              CleanupPlan{});
}

// ---- size threshold, parts inside, ignored paths ----

TEST(CleanupPlanner, ItemsNeedTenMillionBytesButLargeFilesDont) {
    // 10,000,000 bytes is enough (the limit is inclusive) and 9,999,999 is not. An entry with no
    // bytes is dropped. Large files are kept even at 1 byte.
    const CleanupPlan plan = planOf(
        knownList(
            R"({"catalog_id": "a", "path": "/Users/a/exact", "bytes": 10000000, "risk": "safe"},
                     {"catalog_id": "b", "path": "/Users/a/under", "bytes": 9999999, "risk": "safe"},
                     {"catalog_id": "c", "path": "/Users/a/none", "risk": "safe"})") +
        R"(, "large_files": {"items": [{"path": "/Users/a/tiny.bin", "bytes": 1}]})");
    EXPECT_EQ(ids(plan.items), std::vector<std::string>{"known:/Users/a/exact"});
    EXPECT_EQ(ids(plan.largeFiles), std::vector<std::string>{"large:/Users/a/tiny.bin"});
}

TEST(CleanupPlanner, AnAppImageListedAsAnAppIsNoLargeFile) {
    // The Apps screen removes it with its launcher; a lone AppImage with no
    // menu entry is no app and stays a large file.
    const CleanupPlan plan = planOf(
        R"("apps": [{"path": "/home/a/Apps/Kestrel-Notes.AppImage", "name": "Kestrel Notes",
                     "kind": "appimage", "bytes": 120000000}],
           "large_files": {"items": [
               {"path": "/home/a/Apps/Kestrel-Notes.AppImage", "bytes": 120000000, "type": "installer"},
               {"path": "/home/a/Downloads/Other.AppImage", "bytes": 90000000, "type": "installer"}]})",
        {}, Platform::forLinux(), R"({"home": "/home/a"})");
    // Only the AppImage with no apps entry is left. The one at an app's path is removed from the
    // large files.
    EXPECT_EQ(ids(plan.largeFiles),
              std::vector<std::string>{"large:/home/a/Downloads/Other.AppImage"});
}

// An unused runtime's path, laid out as runtime/<id>/<arch>/<version>, gives its name from the id
// and version. Its manual reason carries the uninstall command for the scope the path lies in:
// system for /var/lib, user for the home.
TEST(CleanupPlanner, AnUnusedFlatpakRuntimeIsNamedWithTheCommandThatRemovesIt) {
    struct Case {
        const char* name;
        const char* path;
        const char* itemName;
        const char* command;
    };
    const Case cases[] = {
        {"system installation", "/var/lib/flatpak/runtime/org.example.Sdk/x86_64/23.08",
         "Flatpak runtime org.example.Sdk 23.08", "flatpak uninstall --system --unused"},
        {"the user's installation",
         "/home/a/.local/share/flatpak/runtime/org.example.Platform/x86_64/22.08",
         "Flatpak runtime org.example.Platform 22.08", "flatpak uninstall --user --unused"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the installation scope being checked.
        SCOPED_TRACE(c.name);
        const CleanupPlan plan =
            planOf(knownList(R"({"catalog_id": "flatpak.unused_runtime", "app": "Flatpak",
                          "kind": "sdk_runtime", "risk": "low", "action": "open",
                          "bytes": 900000000, "path": ")" +
                             std::string(c.path) + R"("})"),
                   {}, Platform::forLinux(), R"({"home": "/home/a"})");
        ASSERT_EQ(plan.items.size(), 1u);
        const CleanupItem& item = plan.items.front();
        EXPECT_EQ(item.name.toStdString(), c.itemName);
        EXPECT_TRUE(item.disposal.isManual());
        EXPECT_TRUE(describe(item.disposal).find(c.command) != std::string::npos)
            << describe(item.disposal);
    }
}

// The sdk folder's 30,000,000,000 bytes lose its two parts: 30e9 - 12e9 - 8e9 = 10e9 remain. Its
// name gains ", the rest" and it becomes a manual Pick inside. Sorting by size puts the 10e9
// remainder between the 12e9 and 8e9 parts.
TEST(CleanupPlanner, FolderWithPartsListedSeparatelyKeepsTheRest) {
    const CleanupPlan plan = planOf(knownList(
        R"({"catalog_id": "android.sdk", "path": "/Users/a/Library/Android/sdk", "bytes": 30000000000,
            "risk": "low", "action": "trash"},
           {"catalog_id": "android.system_images", "path": "/Users/a/Library/Android/sdk/system-images/android-34",
            "bytes": 12000000000, "risk": "low", "action": "trash", "inside": "/Users/a/Library/Android/sdk"},
           {"catalog_id": "android.ndk", "path": "/Users/a/Library/Android/sdk/ndk",
            "bytes": 8000000000, "risk": "low", "action": "trash", "inside": "/Users/a/Library/Android/sdk"})"));
    const CleanupItem* sdk = find(plan, "known:/Users/a/Library/Android/sdk");
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->bytes, 10000000000);
    EXPECT_EQ(sdk->name, "Android SDK, the rest");
    EXPECT_EQ(describe(sdk->disposal),
              "manual(Pick inside: Parts of this folder are listed separately. Pick those "
              "instead; the rest stays.)");
    EXPECT_EQ(ids(plan.items),
              (std::vector<std::string>{
                  "known:/Users/a/Library/Android/sdk/system-images/android-34",
                  "known:/Users/a/Library/Android/sdk", "known:/Users/a/Library/Android/sdk/ndk"}));
}

// Two parts of INT64_MAX bytes each dwarf the 5-byte folder. Their sum must not wrap, the folder
// itself is not listed, and every listed item keeps a size of at least 0.
TEST(CleanupPlanner, PartsLargerThanTheirFolderLeaveNothingNegative) {
    const CleanupPlan plan = planOf(knownList(
        R"({"catalog_id": "a", "path": "/Users/a/F", "bytes": 5, "risk": "low"},
           {"catalog_id": "b", "path": "/Users/a/F/p", "bytes": 9223372036854775807, "risk": "low", "inside": "/Users/a/F"},
           {"catalog_id": "c", "path": "/Users/a/F/q", "bytes": 9223372036854775807, "risk": "low", "inside": "/Users/a/F"})"));
    EXPECT_EQ(find(plan, "known:/Users/a/F"), nullptr);
    for (const CleanupItem& item : plan.items)
        EXPECT_GE(item.bytes, 0);
}

// The ignored cache is not listed, yet it still comes off its data folder: 30e9 - 20e9 = 10e9. It
// also still covers what lies under it: the library cache, the artifact at its path and the large
// file inside it.
TEST(CleanupPlanner, IgnoredKnownEntryStillShapesThePlan) {
    const QString part = "/Users/a/Library/Application Support/Big/Cache";
    const CleanupPlan plan = planOf(
        knownList(R"({"catalog_id": "big.data", "path": "/Users/a/Library/Application Support/Big",
                      "bytes": 30000000000, "risk": "medium", "action": "trash", "app": "Big"},
                     {"catalog_id": "big.cache", "path": "/Users/a/Library/Application Support/Big/Cache",
                      "bytes": 20000000000, "risk": "safe", "action": "delete",
                      "inside": "/Users/a/Library/Application Support/Big"})") +
            R"(, "library": {"caches": [{"path": "/Users/a/Library/Application Support/Big/Cache/x", "bytes": 50000000}],
                             "application_support": [{"path": "/Users/a/Library/Application Support/Big", "bytes": 30000000000}]},
                "project_artifacts": {"items": [{"path": "/Users/a/Library/Application Support/Big/Cache", "bytes": 20000000000}]},
                "large_files": {"items": [{"path": "/Users/a/Library/Application Support/Big/Cache/blob", "bytes": 20000000}]})",
        {part});
    EXPECT_EQ(find(plan, "known:" + part), nullptr);
    const CleanupItem* big = find(plan, "known:/Users/a/Library/Application Support/Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->bytes, 10000000000);
    // Nothing else is offered: the ignored path still covers the cache, the
    // artifact, the large file and (with the known folder) the library entry.
    EXPECT_EQ(ids(plan.items),
              std::vector<std::string>{"known:/Users/a/Library/Application Support/Big"});
    EXPECT_TRUE(plan.largeFiles.isEmpty());
}

// Ignoring /Users/a/Movies does not hide a file inside it. Only a.mov, named exactly, is dropped.
TEST(CleanupPlanner, IgnoringMatchesExactPathsOnly) {
    const std::string members =
        R"("large_files": {"items": [{"path": "/Users/a/Movies/a.mov", "bytes": 5},
                                                             {"path": "/Users/a/Movies/b.mov", "bytes": 6}]})";
    EXPECT_EQ(ids(planOf(members, {"/Users/a/Movies/a.mov", "/Users/a/Movies"}).largeFiles),
              std::vector<std::string>{"large:/Users/a/Movies/b.mov"});
}

// ---- overlap with known paths ----

struct OverlapCase {
    const char* name;
    const char* path;
    // Whether the large file at path survives beside the two known entries.
    bool offered;
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(KnownOverlap, LeavesCoveredPathsToTheKnownItem) {
    // Known entries sit at /Users/a/K and /Users/a/L/deep/down. A large file is hidden when its
    // path equals, lies inside or contains a known path, compared by whole components, so
    // /Users/a/Kx, /Users/a/K-1 and /Users/a/L/dee still stand.
    const CleanupPlan plan =
        planOf(knownList(R"({"catalog_id": "k", "path": "/Users/a/K", "bytes": 1, "risk": "low"},
                     {"catalog_id": "k", "path": "/Users/a/L/deep/down", "bytes": 1, "risk": "low"})") +
               R"(, "large_files": {"items": [{"path": ")" + std::string(GetParam().path) +
               R"(", "bytes": 100}]})");
    // Each known entry is 1 byte, below the item threshold, so it still hides a large file without
    // being listed itself.
    EXPECT_EQ(plan.largeFiles.size(), GetParam().offered ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownOverlap,
                         testing::Values(OverlapCase{"Equal", "/Users/a/K", false},
                                         OverlapCase{"Inside", "/Users/a/K/x/y", false},
                                         OverlapCase{"Contains", "/Users/a/L", false},
                                         OverlapCase{"ContainsDeeply", "/Users/a", false},
                                         OverlapCase{"SharesAPrefixOnly", "/Users/a/Kx", true},
                                         OverlapCase{"SharesAPrefixWithAHyphen", "/Users/a/K-1",
                                                     true},
                                         OverlapCase{"PrefixOfAComponent", "/Users/a/L/dee", true},
                                         OverlapCase{"Sibling", "/Users/a/M", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- names ----

struct NameCase {
    const char* name;
    const char* entries; // the known list
    const char* id;      // the item to look at
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownName : public testing::TestWithParam<NameCase> {};

TEST_P(KnownName, IsShownAs) {
    // Two backup entries come with every row so the backup rows can find their device data. One
    // has a device name and the other has none.
    const CleanupPlan plan = planOf(
        knownList(GetParam().entries) +
        R"(, "ios_backups": [{"path": "/Users/a/Library/Application Support/MobileSync/Backup/00008",
                               "device_name": "Anna's iPhone"},
                              {"path": "/Users/a/Library/Application Support/MobileSync/Backup/00009"}])");
    const CleanupItem* item = find(plan, QString::fromUtf8(GetParam().id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name.toStdString(), GetParam().expected);
}

// Builds an entry object of 20,000,000 bytes by string-literal concatenation and leaves it
// unclosed. Each use adds } or more members and then }, which is why the rows end in "}".
#define ENTRY(id, path) R"({"catalog_id": ")" id R"(", "path": ")" path R"(", "bytes": 20000000)"

// A catalogue label wins. Otherwise the name is the app plus a word for its kind, or App data.
// Disk images keep their extension, while an app loses both its extension and a trailing slash.
// Entries sharing a catalog_id get a suffix from the first component where their paths differ,
// from the last component without its extension, or from the shorter path's last component when
// one path holds the other. A folder with parts inside adds ", the rest".
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownName,
    testing::Values(
        NameCase{"CatalogueLabel", ENTRY("gradle.caches", "/Users/a/.gradle/caches") "}",
                 "known:/Users/a/.gradle/caches", "Gradle caches"},
        NameCase{
            "AppAndKindWord",
            ENTRY("flatpak.unused", "/Users/a/x") R"(, "app": "Flatpak", "kind": "sdk_runtime"})",
            "known:/Users/a/x", "Flatpak SDK"},
        NameCase{"NoAppAndUnknownKind", ENTRY("new.thing", "/Users/a/x") R"(, "kind": "blob"})",
                 "known:/Users/a/x", "App data"},
        NameCase{"DiskImageKeepsItsExtension",
                 ENTRY("system.updates", "/Users/a/Downloads/Setup.DMG") "}",
                 "known:/Users/a/Downloads/Setup.DMG", "Setup.DMG"},
        NameCase{"AppLosesItsExtension", ENTRY("xcode.clt", "/Users/a/Applications/Tool.app/") "}",
                 "known:/Users/a/Applications/Tool.app/", "Tool"},
        NameCase{"BackupOfADevice",
                 ENTRY("system.ios_backups",
                       "/Users/a/Library/Application Support/MobileSync/Backup/00008") "}",
                 "known:/Users/a/Library/Application Support/MobileSync/Backup/00008",
                 "Backup of Anna's iPhone"},
        NameCase{
            "BackupWithoutDeviceName",
            ENTRY("system.ios_backups", "/Users/a/Library/Application "
                                        "Support/MobileSync/Backup/00009") R"(, "kind": "backup"})",
            "known:/Users/a/Library/Application Support/MobileSync/Backup/00009", "App backup"},
        NameCase{"SuffixWherePathsFirstDiffer",
                 ENTRY("xcode.archives", "/Users/a/Archives/2024-01-02/A.xcarchive") "}, " ENTRY(
                     "xcode.archives", "/Users/a/Archives/2024-03-04/B.xcarchive") "}",
                 "known:/Users/a/Archives/2024-03-04/B.xcarchive", "Xcode archive: 2024-03-04"},
        NameCase{"SuffixFromTheLastComponentWithoutExtension",
                 ENTRY("android.avd", "/Users/a/.android/avd/Pixel.avd") "}, " ENTRY(
                     "android.avd", "/Users/a/.android/avd/Tablet.avd") "}",
                 "known:/Users/a/.android/avd/Tablet.avd", "Android emulator: Tablet"},
        NameCase{"SuffixWhenOnePathHoldsTheOther",
                 ENTRY("conda.envs", "/Users/a/envs/base") "}, " ENTRY(
                     "conda.envs", "/Users/a/envs/base/sub") "}",
                 "known:/Users/a/envs/base", "Conda environment: base"},
        NameCase{
            "SuffixAndTheRest",
            ENTRY("huggingface.hub", "/Users/a/hf/models--a") "}, " ENTRY(
                "huggingface.hub",
                "/Users/a/hf/models--b") "}, "
                                         R"({"catalog_id": "other", "path": "/Users/a/hf/models--a/blobs", "bytes": 1,
                     "inside": "/Users/a/hf/models--a"})",
            "known:/Users/a/hf/models--a", "Hugging Face model: models--a, the rest"}),
    [](const auto& info) { return std::string(info.param.name); });

// 85 labels in all. The backups id has none, since its items take their names from device data, as
// the backup rows show.
TEST(CleanupPlanner, CatalogueHasItsLabels) {
    EXPECT_EQ(knownItemLabels().size(), 85);
    EXPECT_EQ(knownItemLabels().value("system.diag_reports"), "Crash reports (all users)");
    EXPECT_EQ(knownItemLabels().value("outlook.data"), "Outlook mailbox");
    EXPECT_FALSE(knownItemLabels().contains("system.ios_backups"));
}

TEST(CleanupPlanner, LookAlikeNamesGetTheirLastComponent) {
    // Library folders here run from 40,000,000 bytes down; the 9,000,000-byte one falls under the
    // threshold.
    const CleanupPlan plan = planOf(
        R"("library": {"application_support": [
              {"path": "/Users/a/Library/Application Support/One", "name": "Same", "bytes": 40000000},
              {"path": "/Users/a/Library/Application Support/Two", "name": "Same", "bytes": 30000000},
              {"path": "/Users/a/Library/Containers/Kit", "name": "Kit", "bytes": 20000000},
              {"path": "/Users/a/Library/Group Containers/Kit", "name": "Kit", "bytes": 10000000},
              {"path": "/Users/a/Library/Group Containers/small", "name": "Same", "bytes": 9000000}]},
           "large_files": {"items": [{"path": "/Users/a/a/clip.mov", "bytes": 2},
                                     {"path": "/Users/a/b/clip.mov", "bytes": 1}]})");
    // The small one left before names were counted; names that already hold
    // their last component stay; large files keep theirs.
    EXPECT_EQ(names(plan.items),
              (std::vector<std::string>{"Same (One)", "Same (Two)", "Kit", "Kit"}));
    EXPECT_EQ(names(plan.largeFiles), (std::vector<std::string>{"clip.mov", "clip.mov"}));
}

// ---- App caches ----

TEST(CleanupPlanner, AppCachesGatherEveryAppsCachesInTheHome) {
    // The six non-Apple caches become one appcaches item: 5,000,000 + 4,000,000 + 3,000,000 +
    // 2,000,000 + 1,000,000 + 500,000 = 15,500,000, while the 90,000,000-byte Apple cache is left
    // out. The detail names three entries: matched_app wins over name, and C with neither falls
    // back to its last component. It then counts the other distinct names, D and E, as 2 more,
    // since E appears twice.
    const CleanupPlan plan = planOf(
        R"("library": {"caches": [
              {"path": "/Users/a/Library/Caches/a", "matched_app": "A", "name": "ignored name", "bytes": 5000000},
              {"path": "/Users/a/Library/Caches/b", "name": "B", "bytes": 4000000},
              {"path": "/Users/a/Library/Caches/C", "bytes": 3000000},
              {"path": "/Users/a/Library/Caches/d", "name": "D", "bytes": 2000000},
              {"path": "/Users/a/Library/Caches/e", "name": "E", "bytes": 1000000},
              {"path": "/Users/a/Library/Caches/e2", "name": "E", "bytes": 500000},
              {"path": "/Users/a/Library/Caches/com.apple.x", "name": "Apple", "apple": true, "bytes": 90000000}]})");
    const CleanupItem* caches = find(plan, "appcaches");
    ASSERT_NE(caches, nullptr);
    EXPECT_EQ(caches->name, "App caches");
    EXPECT_EQ(caches->detail.toStdString(), "A, B, C and 2 more \u00b7 ~/Library/Caches");
    EXPECT_EQ(caches->bytes, 15500000);
    EXPECT_EQ(caches->paths.size(), 6);
    // Paths keep report order, whatever order the names are shown in.
    EXPECT_EQ(caches->paths.front(), "/Users/a/Library/Caches/a");
    EXPECT_EQ(describe(caches->disposal), "deleteForGood");
    EXPECT_EQ(caches->group, RiskGroup::UsuallySafe);
    EXPECT_FALSE(caches->needsAdmin);
    EXPECT_FALSE(caches->modifiedDaysAgo.has_value());
}

// app_caches parts join the library caches: 8,000,000 + 1,000,000 + 600,000 + 400,000 =
// 10,000,000. The part outside the home and the refused * path add nothing. owner wins over name,
// and the unnamed last part is the 1 more.
TEST(CleanupPlanner, AppCachesOfAppDataAndTheirFallbackNames) {
    const std::string members =
        R"("library": {"caches": [{"path": "/Users/a/Library/Caches/big", "name": "Big", "bytes": 8000000}]},
           "app_caches": [{"path": "/Users/a/Library/Containers/x/Data/Library/Caches", "owner": "Owner", "name": "N", "bytes": 1000000},
                          {"path": "/Users/a/Library/Caches/y", "name": "Named", "bytes": 600000},
                          {"path": "/Users/a/Library/Caches/z", "bytes": 400000},
                          {"path": "/Library/Caches/outside", "owner": "Outside", "bytes": 900000000},
                          {"path": "/Users/a/Library/Caches/*", "owner": "Refused", "bytes": 900000000}])";
    const CleanupPlan plan = planOf(members);
    const CleanupItem* caches = find(plan, "appcaches");
    ASSERT_NE(caches, nullptr);
    EXPECT_EQ(caches->bytes, 10000000);
    // The place text adds "and app data" once app_caches parts are counted.
    EXPECT_EQ(caches->detail.toStdString(),
              "Big, Owner, Named and 1 more \u00b7 ~/Library/Caches and app data");

    const CleanupPlan linuxPlan = planOf(members, {}, Platform::forLinux());
    const CleanupItem* linux = find(linuxPlan, "appcaches");
    ASSERT_NE(linux, nullptr);
    // The place text changes with the platform's cache folder.
    EXPECT_EQ(linux->detail.toStdString(),
              "Big, Owner, Named and 1 more \u00b7 ~/.cache and app data");
}

TEST(CleanupPlanner, SmallAppCachesStillComeOffTheirLibraryFolder) {
    const CleanupPlan plan = planOf(
        R"("library": {"containers": [{"path": "/Users/a/Library/Containers/com.x", "matched_app": "com.x", "orphan_guess": false, "bytes": 20000000}]},
           "app_caches": [{"path": "/Users/a/Library/Containers/com.x/Data/Library/Caches", "bytes": 4999999},
                          {"path": "/Users/a/Library/Containers/com.x/Data/Library/Caches", "bytes": 4000000},
                          {"path": "/Users/a/Library/Containers/com.x-helper/Caches", "bytes": 1000000}])");
    // 9,999,999 bytes in all: no App caches item, yet the parts inside the
    // folder (the path listed twice, not its look-alike neighbour) come off it.
    EXPECT_EQ(find(plan, "appcaches"), nullptr);
    const CleanupItem* folder = find(plan, "library:/Users/a/Library/Containers/com.x");
    ASSERT_NE(folder, nullptr);
    // 20,000,000 - (4,999,999 + 4,000,000) = 11,000,001 remain in the folder.
    EXPECT_EQ(folder->bytes, 20000000 - 8999999);
    EXPECT_EQ(folder->name, "com.x data");
}

// ---- project artifacts ----

TEST(CleanupPlanner, ArtifactsAreNamedAfterTheirProject) {
    // An artifact is named "<kind word> in <project folder>", the project being its parent folder.
    // An untyped one uses its own folder name, as ArtifactAtTheTop shows. The 75 untouched days
    // show as 2 months in the detail. The [x] path is refused as inexact.
    const CleanupPlan plan = planOf(
        R"("project_artifacts": {"count": 4, "items": [
              {"type": "node_modules", "path": "/Users/a/Code/web-app/node_modules", "bytes": 400000000, "project_modified_days_ago": 75},
              {"type": "python_venv", "path": "/Users/a/Code/tool/.venv", "bytes": 300000000},
              {"path": "/Users/b/Code/other/target", "bytes": 200000000},
              {"type": "rust_target", "path": "/Users/a/Code/[x]/target", "bytes": 100000000}]})");
    ASSERT_EQ(plan.items.size(), 4u);
    const CleanupItem& web = plan.items[0];
    EXPECT_EQ(web.id, "artifact:/Users/a/Code/web-app/node_modules");
    EXPECT_EQ(web.name, "node_modules in web-app");
    EXPECT_EQ(web.detail.toStdString(),
              "~/Code/web-app/node_modules \u00b7 project untouched for 2 months");
    EXPECT_EQ(web.group, RiskGroup::Redownload);
    EXPECT_EQ(describe(web.disposal), "moveToTrash");
    EXPECT_EQ(web.modifiedDaysAgo, 75);
    EXPECT_EQ(plan.items[1].name, "Python environment in tool");
    EXPECT_EQ(plan.items[1].detail, "~/Code/tool/.venv");
    // Another account's folder is outside this home; a refused path says why.
    EXPECT_EQ(plan.items[2].detail, "/Users/b/Code/other/target");
    EXPECT_EQ(describe(plan.items[2].disposal),
              describe(Disposal::manual("Needs admin", kOutsideHome)));
    EXPECT_EQ(plan.items[3].name, "Rust build output in [x]");
    EXPECT_EQ(plan.items[3].disposal.asManual()->label, "Not here");
}

// ---- Library folders ----

TEST(CleanupPlanner, LibraryFoldersByWhatIsKnownOfThem) {
    // A matched_app with orphan_guess false gives "<name> data" in YourData. The name is that of
    // the first installed app with the bundle id, the id itself when that app has no name, or the
    // match when no app has it. orphan_guess true gives Unknown with the left-behind text. No
    // match, or a match with no verdict, gives Unknown with the unrecognised text. Apple folders
    // are skipped, and every listed folder goes to the Trash.
    const CleanupPlan plan = planOf(
        R"("apps": [{"path": "/Applications/Slack.app", "name": "Slack", "bundle_id": "com.slack"},
                    {"path": "/Applications/Slack2.app", "name": "Other", "bundle_id": "com.slack"},
                    {"path": "/Applications/Nameless.app", "bundle_id": "com.nameless"}],
           "library": {
             "application_support": [
               {"path": "/Users/a/Library/Application Support/Slack", "matched_app": "com.slack", "orphan_guess": false, "bytes": 90000000},
               {"path": "/Users/a/Library/Application Support/Gone", "name": "Gone App", "orphan_guess": true, "matched_app": "com.gone", "bytes": 80000000},
               {"path": "/Users/a/Library/Application Support/Mystery", "orphan_guess": false, "bytes": 70000000},
               {"path": "/Users/a/Library/Application Support/com.apple.x", "apple": true, "bytes": 99000000}],
             "containers": [{"path": "/Users/a/Library/Containers/com.nameless", "matched_app": "com.nameless", "orphan_guess": false, "bytes": 60000000},
                            {"path": "/Users/a/Library/Containers/com.unsure", "name": "Unsure", "matched_app": "com.slack", "bytes": 55000000}],
             "group_containers": [{"path": "/Users/a/Library/Group Containers/group.x", "matched_app": "group.x", "orphan_guess": false, "bytes": 50000000}]})");
    ASSERT_EQ(plan.items.size(), 6u);
    EXPECT_EQ(names(plan.items),
              (std::vector<std::string>{"Slack data", "Gone App", "Mystery", "com.nameless data",
                                        "Unsure", "group.x data"}));
    EXPECT_EQ(plan.items[0].group, RiskGroup::YourData);
    EXPECT_EQ(plan.items[0].about,
              "Data that Slack keeps. It can include things you made or saved in Slack.");
    EXPECT_EQ(plan.items[1].group, RiskGroup::Unknown);
    EXPECT_EQ(plan.items[1].about, "Named after an app that isn't installed any more, so it's "
                                   "probably left behind. We can't see what's inside.");
    EXPECT_EQ(plan.items[2].group, RiskGroup::Unknown);
    EXPECT_EQ(plan.items[2].about,
              "We don't recognize this folder, so we can't tell what's inside.");
    // A matched app without a verdict on being left behind is not enough.
    EXPECT_EQ(plan.items[4].group, RiskGroup::Unknown);
    EXPECT_EQ(plan.items[4].about, plan.items[2].about);
    EXPECT_EQ(plan.items[0].id, "library:/Users/a/Library/Application Support/Slack");
    EXPECT_EQ(plan.items[0].detail, "~/Library/Application Support/Slack");
    for (const CleanupItem& item : plan.items)
        EXPECT_EQ(describe(item.disposal), "moveToTrash") << item.name.toStdString();
}

// ---- large files ----

TEST(CleanupPlanner, LargeFilesSayWhereTheyAre) {
    // Large files are sorted largest first: 9e9, 5e9, 3e9, then 1 byte. Each is named after its
    // file and placed in Personal. Its detail is the parent folder with the home shown as ~,
    // followed by the type when given.
    const CleanupPlan plan = planOf(
        R"("large_files": {"items": [
              {"path": "/Users/a/Movies/trip.mov", "bytes": 3000000000, "type": "video", "modified_days_ago": 400},
              {"path": "/Users/a/big.iso", "bytes": 9000000000},
              {"path": "/Volumes/Ext/disk.img", "bytes": 5000000000},
              {"path": "/Users/a/Mail Downloads/x.pdf", "bytes": 1}]})");
    EXPECT_EQ(ids(plan.largeFiles),
              (std::vector<std::string>{"large:/Users/a/big.iso", "large:/Volumes/Ext/disk.img",
                                        "large:/Users/a/Movies/trip.mov",
                                        "large:/Users/a/Mail Downloads/x.pdf"}));
    const CleanupItem& trip = plan.largeFiles[2];
    EXPECT_EQ(trip.name, "trip.mov");
    EXPECT_EQ(trip.detail.toStdString(), "~/Movies \u00b7 video");
    EXPECT_EQ(trip.group, RiskGroup::Personal);
    EXPECT_EQ(describe(trip.disposal), "moveToTrash");
    EXPECT_EQ(trip.modifiedDaysAgo, 400);
    EXPECT_EQ(trip.about,
              "A big file outside app data. It's probably yours, so open it before you decide.");
    EXPECT_EQ(plan.largeFiles[0].detail, "~");
    // On macOS a file on another volume is outside the home, so it needs admin.
    EXPECT_EQ(describe(plan.largeFiles[1].disposal),
              describe(Disposal::manual("Needs admin", kOutsideHome)));
    // Large files never add to items.
    EXPECT_TRUE(plan.items.isEmpty());
}

// A large file no one may remove for the user says why and what to do,
// never that it is a main folder or that an administrator could help.
TEST(CleanupPlanner, LargeFilesLeftToTheUserSayWhereAndHow) {
    const struct {
        const char* name;
        const Platform* platform;
        const char* home;
        const char* path;
        std::string disposal;
    } cases[] = {
        {"LinuxTopOfHome", &Platform::forLinux(), "/home/a", "/home/a/ubuntu.iso",
         "manual(Left to you: Quillmoor removes nothing that lies directly in your home folder. "
         "Move it to the Trash in the file manager if you don't need it.)"},
        {"MacTopOfHome", &Platform::forMacOS(), "/Users/a", "/Users/a/big.iso",
         "manual(Left to you: Quillmoor removes nothing that lies directly in your home folder. "
         "Move it to the Trash in the Finder if you don't need it.)"},
        {"LinuxSharedTemporaryFolder", &Platform::forLinux(), "/home/a", "/tmp/mine.tar",
         "manual(Outside home: This is outside your home folder, so Quillmoor leaves it to you. "
         "Delete it in the file manager if you don't need it.)"},
        {"LinuxOtherDisk", &Platform::forLinux(), "/home/a", "/media/a/Ext/disk.img",
         "manual(Outside home: This is outside your home folder, so Quillmoor leaves it to you. "
         "Delete it in the file manager if you don't need it.)"},
        {"MacOtherDisk", &Platform::forMacOS(), "/Users/a", "/Volumes/Ext/disk.img",
         describe(Disposal::manual("Needs admin", kOutsideHome))},
        {"LinuxInAFolder", &Platform::forLinux(), "/home/a", "/home/a/Videos/trip.mkv",
         "moveToTrash"},
    };
    // Each case builds its own report whose host home is also the user's home. A file directly in
    // the home, or on Linux any file outside it, is left to the user in platform wording. macOS
    // still reports another disk as needing admin, and a file in a folder of the home is trashed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CleanupPlan plan = plannerOf(ScanReport::decode(QByteArray::fromStdString(
                                               std::string(R"({"host": {"home": ")") + c.home +
                                               R"("}, "large_files": {"items": [{"path": ")" +
                                               c.path + R"(", "bytes": 200000000}]}})")),
                                           {}, *c.platform, QString::fromLatin1(c.home))
                                     .plan();
        ASSERT_EQ(plan.largeFiles.size(), 1);
        EXPECT_EQ(describe(plan.largeFiles.front().disposal), c.disposal);
    }
}

// The Trash filled again after the scan comes back as the scan would have
// shown it, at any size; an ignored Trash does not.
TEST(CleanupPlanner, TrashItemAtAnySize) {
    // The scan's Trash entry, at the same place trashItem builds its item for.
    const std::string scanned =
        knownList(R"({"catalog_id": "system.trash", "app": "Trash", "kind": "trash",
                      "risk": "medium", "action": "command:finder.empty_trash",
                      "path": "/home/a/.local/share/Trash", "bytes": 30000000,
                      "note": "What the scan said."})");
    const QString trash = QStringLiteral("/home/a/.local/share/Trash");
    const struct {
        const char* name;
        std::string members;
        QSet<QString> ignored;
        const char* about; // nullptr: no item
    } cases[] = {
        {"FromTheScan", scanned, {}, "What the scan said."},
        {"NotInTheScan",
         "",
         {},
         "Files you moved to the Trash; emptying it deletes them for good."},
        {"Ignored", scanned, {trash}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json =
            R"({"host": {"home": "/home/a"})" + (c.members.empty() ? "" : ", " + c.members) + "}";
        const CleanupPlanner planner =
            plannerOf(ScanReport::decode(QByteArray::fromStdString(json)), c.ignored,
                      Platform::forLinux(), QStringLiteral("/home/a"));
        // trashItem takes the current size and uses it whatever the scan measured. 4096 bytes is
        // far below the item threshold yet still yields an item.
        const std::optional<CleanupItem> item = planner.trashItem(4096);
        if (!c.about) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        // The id matches the scanned entry's id, so an item built after the scan replaces the
        // scanned one.
        EXPECT_EQ(item->id, "known:" + trash);
        EXPECT_EQ(item->name, "Trash");
        EXPECT_EQ(item->bytes, 4096);
        EXPECT_EQ(item->group, RiskGroup::YourData);
        // The scan's note when the scan listed the Trash, otherwise the stock text.
        EXPECT_EQ(item->about, c.about);
        ASSERT_TRUE(item->disposal.asManual());
        EXPECT_EQ(item->disposal.asManual()->label, "Empty Trash");
    }
}

// Version folders keep their whole version in the item's name.
TEST(CleanupPlanner, VersionFoldersKeepTheirVersion) {
    // Three entries of one catalog_id differ only in their last component, which is kept whole as
    // the suffix, dots included.
    const CleanupPlan plan =
        planOf(knownList(R"({"catalog_id": "nvm.versions", "risk": "low", "action": "delete",
                      "path": "/home/a/.nvm/versions/node/v20.11.0", "bytes": 50000000},
                     {"catalog_id": "nvm.versions", "risk": "low", "action": "delete",
                      "path": "/home/a/.nvm/versions/node/v20.11.1", "bytes": 40000000},
                     {"catalog_id": "nvm.versions", "risk": "low", "action": "delete",
                      "path": "/home/a/.nvm/versions/node/v18.19.0", "bytes": 30000000})"),
               {}, Platform::forLinux(), R"({"home": "/home/a"})");
    // Sorted by size: 50e6, 40e6, then 30e6.
    EXPECT_EQ(names(plan.items), (std::vector<std::string>{"Node.js version (nvm): v20.11.0",
                                                           "Node.js version (nvm): v20.11.1",
                                                           "Node.js version (nvm): v18.19.0"}));
}

// ---- order and home ----

TEST(CleanupPlanner, LargestFirstAndEqualSizesKeepTheirSourceOrder) {
    // k2 at 30,000,000 leads. The rest are equal at 20,000,000 and keep the order of their
    // sources: known entries, then app caches, artifacts and library folders.
    const CleanupPlan plan = planOf(
        knownList(R"({"catalog_id": "a", "path": "/Users/a/k1", "bytes": 20000000, "risk": "low"},
                     {"catalog_id": "b", "path": "/Users/a/k2", "bytes": 30000000, "risk": "low"})") +
        R"(, "library": {"caches": [{"path": "/Users/a/Library/Caches/c", "bytes": 20000000}],
                         "application_support": [{"path": "/Users/a/Library/Application Support/l", "bytes": 20000000}]},
             "project_artifacts": {"items": [{"path": "/Users/a/p/node_modules", "bytes": 20000000}]})");
    EXPECT_EQ(ids(plan.items),
              (std::vector<std::string>{"known:/Users/a/k2", "known:/Users/a/k1", "appcaches",
                                        "artifact:/Users/a/p/node_modules",
                                        "library:/Users/a/Library/Application Support/l"}));
}

TEST(CleanupPlanner, WithoutAHostHomeTheGivenHomeIsUsed) {
    const QString home = QStringLiteral("/home/real"); // not a home under macOS: nothing refused
    const std::string files = R"("large_files": {"items": [{"path": ")" +
                              (home + "/film.mov").toStdString() +
                              R"(", "bytes": 7}, {"path": "/Volumes/x/film.mov", "bytes": 6}]})";
    // An empty home would put every path inside it.
    for (const std::string host : {"", R"("host": {"user": "a"}, )", R"("host": {"home": ""}, )"}) {
        SCOPED_TRACE(host);
        const CleanupPlanner planner =
            plannerOf(ScanReport::decode(QByteArray::fromStdString("{" + host + files + "}")), {},
                      Platform::forMacOS(), home);
        // home() is the home paths are judged against. A missing host, a host without a home and
        // an empty home all fall back to the given one.
        EXPECT_EQ(planner.home(), home);
        const CleanupPlan plan = planner.plan();
        // Nothing hides either file, whatever the host.
        ASSERT_EQ(plan.largeFiles.size(), 2u);
        EXPECT_EQ(plan.largeFiles[0].detail, "~");
        EXPECT_EQ(describe(plan.largeFiles[0].disposal), "moveToTrash");
        EXPECT_EQ(describe(plan.largeFiles[1].disposal),
                  describe(Disposal::manual("Needs admin", kOutsideHome)));
    }
}

// A tool cleans the cache of whoever runs it, so its item is offered only
// when the report's home is the user's own, spelled exactly so; the file
// items beside it follow the home rule as before.
TEST(CleanupPlanner, ToolItemsOnlyForTheUsersOwnHome) {
    struct Row {
        const char* name;
        const char* reportHome;
        bool runnable;
        const char* realHome = "/home/a"; // as the program gives it
    } rows[] = {
        {"TheUsersHome", "/home/a", true},
        {"TheUsersHomeGivenWithASlash", "/home/a", true, "/home/a/"},
        {"TheRootFolder", "/", false},
        {"ATrailingSlash", "/home/a/", false},
        {"ARelativePath", "home/a", false},
        {"AnotherAccount", "/home/b", false},
    };
    const std::string tools = knownList(
        R"({"catalog_id": "pip", "path": "/home/a/.cache/pip", "bytes": 20000000,
            "risk": "low", "action": "command:pip.cache_purge"},
           {"catalog_id": "npm", "path": "/home/a/.npm/_cacache", "bytes": 30000000,
            "risk": "low", "action": "command:npm.cache_clean"},
           {"catalog_id": "go", "path": "/home/a/go/pkg/mod", "bytes": 40000000,
            "risk": "low", "action": "command:go.clean_modcache"})");
    // Three tool entries lie inside /home/a. They run as tools only when the report home equals
    // the real one, allowing a trailing slash on the real home only. The root, a report home with
    // a trailing slash, a relative path and another account all give the outside-home manual.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string json =
            std::string(R"({"host": {"home": ")") + row.reportHome + R"("}, )" + tools + "}";
        // The real home varies per row; the report home alone decides which paths are inside.
        const CleanupPlan plan = plannerOf(ScanReport::decode(QByteArray::fromStdString(json)), {},
                                           Platform::forLinux(), row.realHome)
                                     .plan();
        const std::pair<const char*, const char*> items[] = {
            {"pip.cache_purge", "/home/a/.cache/pip"},
            {"npm.cache_clean", "/home/a/.npm/_cacache"},
            {"go.clean_modcache", "/home/a/go/pkg/mod"},
        };
        for (const auto& [command, path] : items) {
            SCOPED_TRACE(command);
            const CleanupItem* item = find(plan, "known:" + QString::fromLatin1(path));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(describe(item->disposal),
                      row.runnable ? describe(Disposal::runTool(command))
                                   : describe(Disposal::manual("Needs admin", kOutsideHome)));
            // Neither outcome asks for an administrator.
            EXPECT_FALSE(item->needsAdmin);
        }
    }
}

// ---- texts, trust in the report, inner caches ----

struct PlannedCase {
    const char* name;
    const Platform* platform;
    std::string report; // the members after the host, whose home is /Users/a or /home/a
    const char* id;     // the item looked at
    // Expected, each checked when given; a null name: the item is absent.
    const char* itemName;
    const char* detail = nullptr;
    const char* disposal = nullptr;
    // Optional, so a row can leave the size unchecked.
    std::optional<qint64> bytes = std::nullopt;
};

void PrintTo(const PlannedCase& c, std::ostream* os) {
    *os << c.name;
}

class Planned : public testing::TestWithParam<PlannedCase> {};

TEST_P(Planned, GivesTheItem) {
    const PlannedCase& c = GetParam();
    // The platform pointer picks the home: /Users/a for macOS, /home/a otherwise.
    const bool mac = c.platform == &Platform::forMacOS();
    const CleanupPlan plan = planOf(c.report, {}, *c.platform,
                                    mac ? R"({"home": "/Users/a"})" : R"({"home": "/home/a"})");
    const CleanupItem* item = find(plan, QString::fromUtf8(c.id));
    // A null expected name asserts the id is absent.
    if (!c.itemName) {
        EXPECT_EQ(item, nullptr);
        return;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name.toStdString(), c.itemName);
    if (c.detail) {
        EXPECT_EQ(item->detail.toStdString(), c.detail);
    }
    if (c.disposal) {
        EXPECT_EQ(describe(item->disposal), c.disposal);
    }
    if (c.bytes) {
        EXPECT_EQ(item->bytes, *c.bytes);
    }
}

const Platform* const kMac = &Platform::forMacOS();
const Platform* const kLinux = &Platform::forLinux();
// Size of an app cache part, above the ten-million threshold, so appcaches appears whenever the
// part is accepted.
const std::string kTwentyMB = "20000000";

// A 5-byte large file. Large files have no threshold, so only overlap can remove it.
std::string largeFile(const std::string& path) {
    return R"("large_files": {"items": [{"path": ")" + path + R"(", "bytes": 5}]})";
}

// One app cache part at path, with an owner so the item has a name to show.
std::string appCache(const std::string& path) {
    return R"("app_caches": [{"path": ")" + path + R"(", "owner": "Cam", "bytes": )" + kTwentyMB +
           "}]";
}

// Everything a known path could hide: a large file, an artifact, a Library folder.
const std::string kUnderTheHome =
    R"("large_files": {"items": [{"path": "/Users/a/film.mov", "bytes": 5}]},
       "project_artifacts": {"items": [{"path": "/Users/a/p/node_modules", "bytes": 20000000}]},
       "library": {"application_support": [{"path": "/Users/a/Library/Application Support/F",
                                             "bytes": 20000000}]})";

// One safe, deleted catalogue entry of 20,000,000 bytes at path, used to test how broad known
// paths overlap the kUnderTheHome items.
std::string knownAt(const std::string& path) {
    return knownList(R"({"catalog_id": "x.y", "app": "X", "path": ")" + path +
                     R"(", "bytes": 20000000, "risk": "safe", "action": "delete"})");
}

// A Library folder of 50,000,000 bytes holding a 10-byte cache, and maybe a
// part of 2^63-1 bytes elsewhere that sorts before it.
// A large file at `file`, with a library folder and a cache of a Linux home.
std::string largeFileBeside(const std::string& file) {
    // One library folder and two caches, the second marked apple so no item offers it. A large
    // file inside an offered place is dropped, while one inside the apple cache is kept.
    return R"("large_files": {"items": [{"path": ")" + file +
           R"(", "bytes": 300000000}]}, "library": {"application_support": [{"path": )"
           R"("/home/a/.local/share/IDE", "bytes": 400000000}], "caches": [{"path": )"
           R"("/home/a/.cache/torch", "bytes": 400000000}, {"path": "/home/a/.cache/fontconfig", )"
           R"("bytes": 400000000, "apple": true}]})";
}

// A library folder of 50,000,000 bytes holds a 10-byte cache part, with paths in each platform's
// layout. With huge set, a second part of INT64_MAX bytes sits outside the folder and must not
// change its remainder of 50,000,000 - 10 = 49,999,990.
std::string innerCaches(bool mac, bool huge) {
    const std::string home = mac ? "/Users/a" : "/home/a";
    const std::string folder = mac ? home + "/Library/Containers/X" : home + "/.var/app/X";
    const std::string inner = mac ? folder + "/Data/Library/Caches" : folder + "/cache";
    const std::string hugePart = mac ? home + "/Library/Caches/huge" : home + "/.cache/huge";
    return R"("library": {"application_support": [{"path": ")" + folder +
           R"(", "name": "X", "bytes": 50000000}]}, "app_caches": [{"path": ")" + inner +
           R"(", "bytes": 10})" +
           (huge ? R"(, {"path": ")" + hugePart + R"(", "bytes": 9223372036854775807})" : "") + "]";
}

// The root has no last component, so names built from it come out empty. A doubled slash still
// yields the file name and folder. Protected wording names the platform. An app cache part counts
// only inside the platform's cache folder or an app's own cache folder, never as that folder
// itself. Known paths as broad as the root, the home or a main disk folder hide nothing yet are
// listed. A main folder of the home still covers what it holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Planned,
    testing::Values(
        // "/" has no last component, everywhere.
        PlannedCase{"LargeFileAtTheRoot", kMac, largeFile("/"), "large:/", "", "/"},
        PlannedCase{"ArtifactAtTheTop", kMac,
                    R"("project_artifacts": {"items": [{"path": "/top", "bytes": 20000000}]})",
                    "artifact:/top", "top in ", "/top"},
        PlannedCase{"CatalogueSuffixOfTheRoot", kMac,
                    knownList(R"({"catalog_id": "x.y", "app": "X", "path": "/", "bytes": 20000000},
                                 {"catalog_id": "x.y", "app": "X", "path": "/v", "bytes": 20000000})"),
                    "known:/", "X data: ", "/"},
        PlannedCase{"DoubledSlashBeforeTheName", kMac, largeFile("/Users/a/Downloads//big.iso"),
                    "large:/Users/a/Downloads//big.iso", "big.iso", "~/Downloads"},
        PlannedCase{"ProtectedUnderLinux", kLinux,
                    knownList(R"({"catalog_id": "x.y", "app": "X", "path": "/home/a/.x",
                                 "bytes": 20000000, "risk": "protected"})"),
                    "known:/home/a/.x", "X data", nullptr,
                    "manual(Leave alone: Linux or one of your libraries needs this. It's listed "
                    "so you know where the space goes.)"},
        PlannedCase{"ProtectedUnderMacOS", kMac,
                    knownList(R"({"catalog_id": "x.y", "app": "X", "path": "/Users/a/.x",
                                 "bytes": 20000000, "risk": "protected"})"),
                    "known:/Users/a/.x", "X data", nullptr,
                    "manual(Leave alone: macOS or one of your libraries needs this. It's listed "
                    "so you know where the space goes.)"},
        // Root's home is a home like any other.
        PlannedCase{"RootsMailUnderLinux", kLinux,
                    knownList(R"({"catalog_id": "x.y", "app": "X", "path": "/root/Library/Mail/V10",
                                 "bytes": 20000000, "risk": "high", "action": "trash"})"),
                    "known:/root/Library/Mail/V10", "X data", nullptr,
                    "manual(In the app: Mail, browser profiles, keys and keyrings are managed by "
                    "their apps. Deleting files here can lose data or delete it in the cloud.)"},
        // App caches parts only come from the places caches live in.
        PlannedCase{"AppCacheAmongPictures", kMac, appCache("/Users/a/Pictures/Camera"),
                    "appcaches", nullptr},
        PlannedCase{"AppCacheIsTheCachesFolder", kMac, appCache("/Users/a/Library/Caches"),
                    "appcaches", nullptr},
        PlannedCase{"AppCacheInTheCachesFolder", kMac, appCache("/Users/a/Library/Caches/cam"),
                    "appcaches", "App caches", nullptr, "deleteForGood"},
        PlannedCase{"AppCacheOfAContainer", kMac,
                    appCache("/Users/a/Library/Containers/c/Data/Library/Caches"), "appcaches",
                    "App caches"},
        PlannedCase{"AppCacheOfAContainerElsewhere", kMac,
                    appCache("/Users/a/Library/Containers/c/Data/Documents"), "appcaches", nullptr},
        PlannedCase{"AppCacheAmongLinuxPictures", kLinux, appCache("/home/a/Pictures/Camera"),
                    "appcaches", nullptr},
        PlannedCase{"AppCacheInLinuxCaches", kLinux, appCache("/home/a/.cache/cam"), "appcaches",
                    "App caches"},
        PlannedCase{"AppCacheOfAFlatpak", kLinux, appCache("/home/a/.var/app/org.x.Cam/cache"),
                    "appcaches", "App caches"},
        // A known path too broad to be one thing overlaps nothing.
        PlannedCase{"KnownRootHidesNoLargeFile", kMac, knownAt("/") + ", " + kUnderTheHome,
                    "large:/Users/a/film.mov", "film.mov"},
        PlannedCase{"KnownRootHidesNoArtifact", kMac, knownAt("/") + ", " + kUnderTheHome,
                    "artifact:/Users/a/p/node_modules", "node_modules in p"},
        PlannedCase{"KnownRootHidesNoLibraryFolder", kMac, knownAt("/") + ", " + kUnderTheHome,
                    "library:/Users/a/Library/Application Support/F", "F"},
        PlannedCase{"KnownWholeHomeHidesNothing", kMac, knownAt("/Users/a") + ", " + kUnderTheHome,
                    "large:/Users/a/film.mov", "film.mov"},
        PlannedCase{"KnownMainFolderOfTheDiskHidesNothing", kMac,
                    knownAt("/Users") + ", " + kUnderTheHome, "large:/Users/a/film.mov",
                    "film.mov"},
        PlannedCase{"KnownRootIsStillListed", kMac, knownAt("/") + ", " + kUnderTheHome, "known:/",
                    "X data", nullptr, "manual(Too broad: This is the whole disk.)"},
        // A main folder of the home is where catalogue places live: it still
        // keeps what it holds from being counted twice.
        PlannedCase{"KnownMainFolderOfTheHomeStillCovers", kMac,
                    knownAt("/Users/a/p") + ", " + kUnderTheHome,
                    "artifact:/Users/a/p/node_modules", nullptr},
        // The inner caches of a Library folder count only the parts inside it.
        PlannedCase{"InnerCaches", kMac, innerCaches(true, false),
                    "library:/Users/a/Library/Containers/X", "X", nullptr, nullptr, 49'999'990},
        PlannedCase{"InnerCachesBesideAHugePart", kMac, innerCaches(true, true),
                    "library:/Users/a/Library/Containers/X", "X", nullptr, nullptr, 49'999'990},
        PlannedCase{"InnerCachesUnderLinux", kLinux, innerCaches(false, false),
                    "library:/home/a/.var/app/X", "X", nullptr, nullptr, 49'999'990},
        PlannedCase{"InnerCachesBesideAHugePartUnderLinux", kLinux, innerCaches(false, true),
                    "library:/home/a/.var/app/X", "X", nullptr, nullptr, 49'999'990},
        // A large file inside a place another item offers is not offered again.
        PlannedCase{"LargeFileInsideALibraryItem", kLinux,
                    largeFileBeside("/home/a/.local/share/IDE/lib/app.jar"),
                    "large:/home/a/.local/share/IDE/lib/app.jar", nullptr},
        PlannedCase{"LargeFileInsideAppCaches", kLinux,
                    largeFileBeside("/home/a/.cache/torch/hub/model.pt"),
                    "large:/home/a/.cache/torch/hub/model.pt", nullptr},
        PlannedCase{"LargeFileInAppDataNoItemOffers", kLinux,
                    largeFileBeside("/home/a/.cache/fontconfig/huge.bin"),
                    "large:/home/a/.cache/fontconfig/huge.bin", "huge.bin"},
        PlannedCase{"LargeFileBesideAnItemOfASimilarName", kLinux,
                    largeFileBeside("/home/a/.local/share/IDE2/app.jar"),
                    "large:/home/a/.local/share/IDE2/app.jar", "app.jar"}),
    [](const auto& info) { return std::string(info.param.name); });

// Day counts beyond 32 bits survive from all three sources, and a negative one is kept. A large
// file without bytes is still listed.
TEST(CleanupPlanner, DayCountsKeepSixtyFourBits) {
    const CleanupPlan plan = planOf(
        knownList(R"({"catalog_id": "x.y", "path": "/Users/a/k/x", "bytes": 20000000,
                     "modified_days_ago": 3000000000})") +
        R"(, "large_files": {"items": [{"path": "/Users/a/f", "modified_days_ago": -3000000000}]},
           "project_artifacts": {"items": [{"path": "/Users/a/p/t", "bytes": 20000000,
                                            "project_modified_days_ago": 3000000000}]})");
    EXPECT_EQ(find(plan, "known:/Users/a/k/x")->modifiedDaysAgo, 3'000'000'000);
    EXPECT_EQ(find(plan, "large:/Users/a/f")->modifiedDaysAgo, -3'000'000'000);
    const CleanupItem* artifact = find(plan, "artifact:/Users/a/p/t");
    EXPECT_EQ(artifact->modifiedDaysAgo, 3'000'000'000);
    // 3,000,000,000 / 365 = 8,219,178, with the remainder dropped.
    EXPECT_TRUE(artifact->detail.endsWith(u"for 8219178 years"_qs))
        << artifact->detail.toStdString();
}

} // namespace
