// The scanner script's catalogue of cleanable things, run on fake homes with
// known contents.

#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/SharedScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;

// Converts a Qt path to std::string, since the report's JSON strings are compared as std::string
// throughout.
std::string s(const QString& text) {
    return text.toStdString();
}

// One scan's outcome: the script's process result, the raw report bytes and their parsed JSON.
// sharedScan leaves process default-constructed because it never runs the script itself.
struct Report {
    Subprocess::Result process;
    QByteArray bytes;
    Json json;
};

// Reads the report's JSON; a report the program can't decode fails the test.
void readJson(Report& r) {
    // Parsing comes first, so json already holds the report when ScanReport::decode throws.
    // Decode's result is discarded; only whether it throws matters. An exception from either step
    // becomes a test failure, and the test goes on.
    try {
        r.json = parseJson(r.bytes);
        ScanReport::decode(r.bytes);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "report does not decode: " << e.what();
    }
}

// In walked mode the script first prints a walk spec for the home. DiskWalker runs it into a
// folder that is removed beforehand, so no earlier walk's output is read. The report run is then
// pointed at that folder with --walked. Otherwise the script measures the places itself. extraPath
// goes to runScanScript as the folder of fake tools.
Report scan(const FakeHome& fh, bool walked, const QString& extraPath = {}) {
    QStringList extra;
    if (walked) {
        const auto spec = test::runScanScript({"--walk-spec", "--home", fh.home()}, fh.sysroot());
        const QString folder = fh.outFolder() + "/walk";
        // Removing the folder first keeps files from a previous walk of the same fake home out of
        // this one.
        QDir(folder).removeRecursively();
        DiskWalker(WalkSpec::parse(spec.output.toStdString())).run(folder, 4);
        extra = {"--walked", folder};
    }
    Report r;
    const QString out = fh.outFolder() + "/report.json";
    r.process = test::runScanScript(QStringList{"--out", out, "--home", fh.home()} + extra,
                                    fh.sysroot(), false, extraPath);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A failed run still falls through to readJson, which reports the missing or broken
    // report as well.
    EXPECT_TRUE(r.process.exit && r.process.exit->succeeded()) << r.process.error.constData();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    r.bytes = file.readAll();
    readJson(r);
    return r;
}

// The fallback report of a home as FakeHome made it, shared with the run's
// other scans of an alike home (SharedScan.h): for the tests that read the
// report, not the run that made it.
Report sharedScan(const FakeHome& fh) {
    // Left without a process result: only the bytes scanFakeHome hands back are parsed and
    // decoded, through the same readJson as scan().
    Report r;
    const test::FakeHomeScan scan = test::scanFakeHome(fh, fh.outFolder() + "/report.json");
    EXPECT_TRUE(scan.ok) << scan.error.constData();
    r.bytes = scan.report;
    readJson(r);
    return r;
}

// Rounds the allocated size up to a whole KiB. For example, 4097 allocated bytes give (4097 +
// 1023) / 1024 * 1024 = 5120, while 4096 stays 4096. Expected sizes are compared exactly against
// the report's bytes, so they go through this rounding.
std::int64_t realBytes(const std::string& path) {
    return (test::allocatedBytes(QString::fromStdString(path)) + 1023) / 1024 * 1024;
}

// One place a report must list. id must match catalog_id. An empty risk or action expects the key
// to be absent or empty. inside names the listed place that contains this one, written like path.
struct Expected {
    const char* id;
    const char* path; // "~/" under the home, "/" under the fake system root
    const char* risk; // "" for none
    const char* action;
    const char* inside = "";
};

// rfind with position 0 matches only at the start, so this is a prefix test. "~/.npm" becomes home
// + "/.npm", because substr(1) keeps the slash. "/var/log" becomes sysroot + "/var/log".
std::string resolve(const FakeHome& fh, const std::string& path) {
    if (path.rfind("~/", 0) == 0)
        return s(fh.home()) + path.substr(1);
    return s(fh.sysroot()) + path;
}

// Linear search for an exact path match. An entry without a path counts as the empty string. The
// pointer returned points into list and stays valid as long as list does; nullptr means no entry
// has that path.
const Json* findByPath(const Json& list, const std::string& path) {
    for (const auto& e : list)
        if (e.value("path", std::string()) == path)
            return &e;
    return nullptr;
}

// Catalogue places both layouts hold.
const Expected kShared[] = {
    {"npm.cache", "~/.npm/_cacache", "safe", "command:npm.cache_clean"},
    {"npm.npx", "~/.npm/_npx", "safe", "delete"},
    {"gradle.caches", "~/.gradle/caches", "low", "delete"},
    {"gradle.wrapper", "~/.gradle/wrapper/dists", "low", "delete"},
    {"gradle.daemon", "~/.gradle/daemon", "safe", "delete"},
    {"nvm.versions", "~/.nvm/versions/node/v20.11.0", "low", "delete"},
    {"nvm.versions", "~/.nvm/versions/node/v18.19.0", "low", "delete"},
    {"conda.envs", "~/miniconda3/envs/ml", "medium", "review"},
    {"docker.buildx", "~/.docker/buildx", "safe", "command:docker.builder_prune"},
    {"ollama.models", "~/.ollama/models", "low", "open"},
    {"huggingface.hub", "~/.cache/huggingface/hub/models--org--tiny", "low", "delete"},
    {"pip.cache_xdg", "~/.cache/pip", "safe", "command:pip.cache_purge"},
    {"android.avd", "~/.android/avd/Pixel_7.avd", "medium", "delete"},
    {"zoom.recordings", "~/Documents/Zoom", "high", "review"},
    {"system.swap", "/swapfile", "", ""},
};

// Places only the Linux layout holds. The two entries with a fifth field lie inside ~/Android/Sdk,
// which is listed itself as android.sdk.
const Expected kLinux[] = {
    {"system.trash", "~/.local/share/Trash", "medium", "command:finder.empty_trash"},
    {"chrome.cache", "~/.cache/google-chrome", "safe", "delete"},
    {"thumbnails.cache", "~/.cache/thumbnails", "safe", "delete"},
    {"yarn.cache", "~/.cache/yarn", "safe", "command:yarn.cache_clean"},
    {"go.build_cache", "~/.cache/go-build", "safe", "delete"},
    {"uv.cache", "~/.cache/uv", "safe", "command:uv.cache_clean"},
    {"spotify.storage", "~/.cache/spotify/Storage", "low", "open"},
    {"steam.games", "~/.local/share/Steam/steamapps/common/Some Game", "low", "open"},
    {"pnpm.store", "~/.local/share/pnpm/store", "low", "command:pnpm.store_prune"},
    {"cargo.registry", "~/.cargo/registry", "low", "delete"},
    {"go.mod_cache", "~/go/pkg/mod", "low", "command:go.clean_modcache"},
    {"android.sdk", "~/Android/Sdk", "low", "delete"},
    {"android.system_images", "~/Android/Sdk/system-images", "low", "delete", "~/Android/Sdk"},
    {"android.ndk", "~/Android/Sdk/ndk", "low", "delete", "~/Android/Sdk"},
    {"android.studio_caches", "~/.cache/Google/AndroidStudio2023.1", "safe", "delete"},
    {"system.var_log", "/var/log", "safe", "delete"},
    {"system.diag_reports", "/var/crash", "safe", "delete"},
    {"flatpak.unused_runtime", "/var/lib/flatpak/runtime/org.example.Platform/x86_64/22.08", "low",
     "open"},
    {"snap.old_revision", "/var/lib/snapd/snaps/hello_41.snap", "low", "open"},
    {"homebrew.cellar", "/home/linuxbrew/.linuxbrew/Cellar", "low", "command:brew.cleanup"},
};

// Places only the macOS layout holds. system.shared expects no action at all, and the two Android
// entries lie inside the listed sdk folder.
const Expected kMacOS[] = {
    {"system.trash", "~/.Trash", "medium", "command:finder.empty_trash"},
    {"system.user_logs", "~/Library/Logs", "safe", "delete"},
    {"safari.cache", "~/Library/Caches/com.apple.Safari", "safe", "delete"},
    {"homebrew.cache", "~/Library/Caches/Homebrew", "safe", "command:brew.cleanup_prune_all"},
    {"pip.cache", "~/Library/Caches/pip", "safe", "command:pip.cache_purge"},
    {"chrome.cache", "~/Library/Caches/Google/Chrome", "safe", "delete"},
    {"steam.games", "~/Library/Application Support/Steam/steamapps/common/Some Game", "low",
     "open"},
    {"telegram.desktop", "~/Library/Application Support/Telegram Desktop", "medium", "open"},
    {"xcode.derived_data", "~/Library/Developer/Xcode/DerivedData", "safe", "delete"},
    {"xcode.archives", "~/Library/Developer/Xcode/Archives/2025-01-01", "medium", "review"},
    {"xcode.ios_device_support", "~/Library/Developer/Xcode/iOS DeviceSupport", "low", "delete"},
    {"xcode.sim_devices", "~/Library/Developer/CoreSimulator/Devices", "medium",
     "command:simctl.delete_unavailable"},
    {"xcode.sim_caches", "~/Library/Developer/CoreSimulator/Caches", "safe", "delete"},
    {"android.sdk", "~/Library/Android/sdk", "low", "delete"},
    {"android.system_images", "~/Library/Android/sdk/system-images", "low", "delete",
     "~/Library/Android/sdk"},
    {"android.ndk", "~/Library/Android/sdk/ndk", "low", "delete", "~/Library/Android/sdk"},
    {"system.messages", "~/Library/Messages", "high", "open"},
    {"system.music_media", "~/Music/Music/Media", "high", "open"},
    {"office.group", "~/Library/Group Containers/UBF8T346G9.Office", "medium", "open"},
    {"system.ios_backups",
     "~/Library/Application Support/MobileSync/Backup/00008030-001A2B3C4D5E6F70", "high", "review"},
    {"system.diag_reports", "/Library/Logs/DiagnosticReports", "safe", "delete"},
    {"homebrew.cellar", "/opt/homebrew/Cellar", "low", "command:brew.cleanup"},
    {"system.var_log", "/var/log", "safe", "delete"},
    {"system.shared", "/Users/Shared", "high", ""},
};

// Each test runs once per home layout and per mode: walked by DiskWalker or measured by the
// script.
class ScannerCatalogue : public ::testing::TestWithParam<std::tuple<Layout, bool>> {};

// Names the four instances LinuxWalked, LinuxFallback, MacOSWalked and MacOSFallback.
INSTANTIATE_TEST_SUITE_P(
    LayoutsAndModes, ScannerCatalogue,
    ::testing::Combine(::testing::Values(Layout::Linux, Layout::MacOS), ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Layout::Linux ? "Linux" : "MacOS") +
               (std::get<1>(info.param) ? "Walked" : "Fallback");
    });

TEST_P(ScannerCatalogue, ListsEveryPlaceWithItsSizeRiskAndAction) {
    const auto [layout, walked] = GetParam();
    FakeHome fh(layout);
    // Only fallback runs can use the shared report, because it is made without a walk. Walked runs
    // always scan the new home themselves.
    const Report r = walked ? scan(fh, true) : sharedScan(fh);
    const Json& known = r.json.at("known");

    // The expected list is the shared places followed by those of this layout.
    std::vector<Expected> expected(std::begin(kShared), std::end(kShared));
    if (layout == Layout::Linux)
        expected.insert(expected.end(), std::begin(kLinux), std::end(kLinux));
    else
        expected.insert(expected.end(), std::begin(kMacOS), std::end(kMacOS));

    // Sizes are checked exactly against what the disk allocates. note, kind and group are only
    // checked for being non-empty, and modified_days_ago only for being present.
    for (const auto& e : expected) {
        const std::string path = resolve(fh, e.path);
        const Json* item = findByPath(known, path);
        ASSERT_TRUE(item) << e.id << " at " << e.path << " is missing";
        EXPECT_EQ(item->at("catalog_id"), e.id) << e.path;
        EXPECT_EQ(item->value("risk", std::string()), e.risk) << e.id;
        EXPECT_EQ(item->value("action", std::string()), e.action) << e.id;
        EXPECT_EQ(item->value("bytes", std::int64_t(-1)), realBytes(path)) << e.id;
        // *e.inside tests for an empty string: no containing place expects no inside key.
        EXPECT_EQ(item->value("inside", std::string()),
                  *e.inside ? resolve(fh, e.inside) : std::string())
            << e.id;
        EXPECT_TRUE(item->contains("modified_days_ago")) << e.id;
        EXPECT_FALSE(item->value("note", std::string()).empty()) << e.id;
        EXPECT_FALSE(item->value("kind", std::string()).empty()) << e.id;
        EXPECT_FALSE(item->value("group", std::string()).empty()) << e.id;
    }
    // Every expected path is distinct and was found, so equal counts leave no room for any other
    // entry in known.
    EXPECT_EQ(known.size(), expected.size()) << "nothing else is listed:\n" << known.dump(1);

    // Catalogued places that lie in a personal store, or are one: the store
    // table wins, so they are in no list.
    if (layout == Layout::Linux) {
        for (const char* store : {"~/.config/google-chrome/Default/Service Worker/CacheStorage",
                                  "~/.local/share/TelegramDesktop"})
            EXPECT_FALSE(findByPath(known, resolve(fh, store))) << store;
    }

    // The runtime an app uses, the codecs that extend it and the snap revision
    // in use are never offered.
    for (const char* kept : {"/var/lib/flatpak/runtime/org.example.Platform/x86_64/23.08",
                             "/var/lib/flatpak/runtime/org.example.Platform.Codecs/x86_64/1.0",
                             "/var/lib/snapd/snaps/hello_42.snap"})
        EXPECT_FALSE(findByPath(known, resolve(fh, kept))) << kept;
}

// Things of the desktop and the system, and secrets: never offered anywhere.
TEST_P(ScannerCatalogue, NeverOffersDesktopFoldersOrSecrets) {
    // The same fake home as the catalogue test, checked this time for what must never be offered.
    const auto [layout, walked] = GetParam();
    FakeHome fh(layout);
    const Report r = walked ? scan(fh, true) : sharedScan(fh);
    const std::string home = s(fh.home());

    // Desktop folders the library lists must each carry apple=true. The Linux Trash is among them,
    // even though it is also a catalogue place.
    std::set<std::string> desktop;
    if (layout == Layout::Linux) {
        // The keyring folder is a store of keys: never listed at all.
        desktop = {home + "/.config/dconf", home + "/.local/share/Trash",
                   home + "/.local/share/Quillmoor", home + "/.cache/fontconfig"};
    } else {
        desktop = {home + "/Library/Containers/com.apple.mail",
                   home + "/Library/Caches/com.apple.akd",
                   home + "/Library/Application Support/com.apple.sharedfilelist",
                   home + "/Library/Caches/com.apple.Safari"};
    }
    // seen collects each desktop folder met in any library list, so that the final comparison
    // proves each one appeared.
    std::set<std::string> seen;
    const Json& library = r.json.at("library");
    for (const auto& [list, entries] : library.items()) {
        for (const auto& e : entries) {
            const std::string path = e.at("path");
            if (desktop.count(path)) {
                seen.insert(path);
                EXPECT_EQ(e.value("apple", false), true) << path;
            }
            // Paths under ~/.ssh or any keyrings folder must not appear in any library list,
            // marked or not.
            EXPECT_EQ(path.find("/.ssh"), std::string::npos);
            EXPECT_EQ(path.find("/keyrings"), std::string::npos);
        }
    }
    // Set equality: every desktop folder is listed somewhere, and seen can only hold desktop
    // folders.
    EXPECT_EQ(seen, desktop) << "each desktop folder is listed, marked";

    // Nothing of them, nor of ~/.ssh, in a list that offers things to clean
    // (the Trash and the browser cache are catalogue places of their own).
    std::set<std::string> never = {home + "/.ssh",
                                   home + "/.local/share/keyrings",
                                   home + "/.config/dconf",
                                   home + "/.cache/fontconfig",
                                   home + "/.local/share/Quillmoor",
                                   home + "/Library/Containers/com.apple.mail",
                                   home + "/Library/Caches/com.apple.akd"};
    // A path counts as offered if it is one of the never paths or lies beneath one. The appended
    // "/" keeps a sibling such as home + "/.sshx" from matching home + "/.ssh".
    auto offered = [&](const std::string& path) {
        for (const auto& n : never)
            if (path == n || path.rfind(n + "/", 0) == 0)
                return true;
        return false;
    };
    // known and app_caches are plain arrays; project_artifacts and large_files keep theirs under
    // items.
    for (const char* key : {"known", "app_caches"})
        for (const auto& e : r.json.at(key))
            EXPECT_FALSE(offered(e.at("path"))) << key << " " << e.at("path");
    for (const auto& e : r.json.at("project_artifacts").at("items"))
        EXPECT_FALSE(offered(e.at("path"))) << e.at("path");
    for (const auto& e : r.json.at("large_files").at("items"))
        EXPECT_FALSE(offered(e.at("path"))) << e.at("path");
    // Entries marked apple are skipped, because the desktop folders in never are expected in the
    // library, marked.
    for (const auto& [list, entries] : library.items()) {
        for (const auto& e : entries) {
            if (!e.value("apple", false)) {
                EXPECT_FALSE(offered(e.at("path"))) << e.at("path");
            }
        }
    }
}

// Checks what each layout's fake home puts in the library lists, the apps list and the iOS
// backups, then the project output both layouts share.
TEST_P(ScannerCatalogue, ListsLibraryFoldersAppsAndProjects) {
    const auto [layout, walked] = GetParam();
    FakeHome fh(layout);
    const Report r = walked ? scan(fh, true) : sharedScan(fh);
    const std::string home = s(fh.home());
    const Json& library = r.json.at("library");

    // Returns nullptr when the list itself is absent, so a missing list fails the ASSERT below
    // instead of throwing from at.
    auto entry = [&](const char* list, const std::string& path) -> const Json* {
        if (!library.contains(list))
            return nullptr;
        return findByPath(library.at(list), path);
    };

    if (layout == Layout::Linux) {
        const Json* notes = entry("application_support", home + "/.local/share/notes-app");
        ASSERT_TRUE(notes);
        // The default given to value is the opposite of what is expected, so a missing key fails
        // the check as surely as a wrong value does.
        EXPECT_EQ(notes->value("apple", true), false);
        EXPECT_EQ(notes->value("bytes", std::int64_t(-1)),
                  realBytes(home + "/.local/share/notes-app"));
        EXPECT_FALSE(notes->contains("matched_app"));
        EXPECT_FALSE(notes->contains("orphan_guess"));
        ASSERT_TRUE(entry("application_support", home + "/.config/SomeEditor"));
        const Json* viewer = entry("application_support", home + "/.var/app/org.example.Viewer");
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->value("matched_app", std::string()), "org.example.Viewer");
        EXPECT_EQ(viewer->value("orphan_guess", true), false);
        const Json* gone = entry("application_support", home + "/.var/app/org.gone.Player");
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->value("orphan_guess", false), true);
        ASSERT_TRUE(entry("caches", home + "/.cache/pip"));
        // A Linux report holds no containers list at all.
        EXPECT_FALSE(library.contains("containers"));

        const Json* cache =
            findByPath(r.json.at("app_caches"), home + "/.var/app/org.example.Viewer/cache");
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->value("owner", std::string()), "org.example.Viewer");
        EXPECT_EQ(cache->value("bytes", std::int64_t(-1)),
                  realBytes(home + "/.var/app/org.example.Viewer/cache"));

        // The only app in the default Linux home is the Tool AppImage under ~/Applications.
        ASSERT_EQ(r.json.at("apps").size(), 1u);
        const Json& app = r.json.at("apps")[0];
        EXPECT_EQ(app.at("path"), home + "/Applications/Tool-2.4.1-x86_64.AppImage");
        EXPECT_EQ(app.value("name", std::string()), "Tool");
        EXPECT_EQ(app.value("bundle_id", std::string()), "appimagekit-tool");
        EXPECT_EQ(app.value("version", std::string()), "2.4.1");
        EXPECT_EQ(app.value("bytes", std::int64_t(-1)),
                  realBytes(home + "/Applications/Tool-2.4.1-x86_64.AppImage"));
        EXPECT_EQ(app.value("app_store", true), false);
        EXPECT_TRUE(app.contains("last_used_days_ago"));
        // The ios_backups key is absent on Linux rather than an empty list.
        EXPECT_FALSE(r.json.contains("ios_backups"));
    } else {
        const Json* editor = entry("containers", home + "/Library/Containers/com.example.Editor");
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->value("matched_app", std::string()), "com.example.Editor");
        // Known to belong to an installed app, so the planner shows it as that app's data.
        EXPECT_EQ(editor->value("orphan_guess", true), false);
        EXPECT_EQ(editor->value("apple", true), false);
        ASSERT_TRUE(
            entry("group_containers", home + "/Library/Group Containers/group.com.example.Editor"));
        ASSERT_TRUE(entry("application_support", home + "/Library/Application Support/Editor"));
        ASSERT_TRUE(entry("caches", home + "/Library/Caches/com.example.Editor"));

        const std::string cachePath =
            home + "/Library/Containers/com.example.Editor/Data/Library/Caches";
        const Json* cache = findByPath(r.json.at("app_caches"), cachePath);
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->value("owner", std::string()), "Editor");
        EXPECT_EQ(cache->value("bytes", std::int64_t(-1)), realBytes(cachePath));

        const Json& apps = r.json.at("apps");
        const Json* editorApp = findByPath(apps, s(fh.sysroot()) + "/Applications/Editor.app");
        ASSERT_TRUE(editorApp);
        EXPECT_EQ(editorApp->value("bundle_id", std::string()), "com.example.Editor");
        EXPECT_EQ(editorApp->value("version", std::string()), "2.1");
        EXPECT_EQ(editorApp->value("name", std::string()), "Editor");
        EXPECT_EQ(editorApp->value("bytes", std::int64_t(-1)),
                  realBytes(s(fh.sysroot()) + "/Applications/Editor.app"));
        const Json* tool = findByPath(apps, home + "/Applications/Tool.app");
        ASSERT_TRUE(tool);
        // Tool.app's last use is expected at exactly 400 days, without the any-age leeway the
        // Linux AppImage gets.
        EXPECT_EQ(tool->value("last_used_days_ago", std::int64_t(-1)), 400);
        EXPECT_EQ(tool->value("version", std::string()), "1.0.3");

        ASSERT_EQ(r.json.at("ios_backups").size(), 1u);
        const Json& backup = r.json.at("ios_backups")[0];
        EXPECT_EQ(backup.value("device_name", std::string()), "Alice's iPhone");
        EXPECT_EQ(backup.value("product_type", std::string()), "iPhone15,2");
        EXPECT_EQ(backup.value("os_version", std::string()), "17.2");
        EXPECT_EQ(backup.value("last_backup", std::string()), "2025-01-02T03:04:05Z");
        EXPECT_TRUE(backup.contains("last_backup_days_ago"));
    }

    // Project output, outermost folders only, with the project's own age.
    const Json& artifacts = r.json.at("project_artifacts");
    // Paths relative to the home. Each is the outermost output folder of its project.
    const struct {
        const char* type;
        const char* path;
    } projects[] = {
        {"node_modules", "/Projects/web/node_modules"},
        {"python_venv", "/Projects/py/.venv"},
        {"rust_target", "/Projects/rs/target"},
        {"gradle_project_cache", "/Projects/app/.gradle"},
        {"build_output", "/Projects/app/build"},
    };
    // The report's total must equal the sum of the listed items, so no folder may be counted
    // twice, for example once as build output and again inside another.
    std::int64_t total = 0;
    for (const auto& p : projects) {
        const Json* a = findByPath(artifacts.at("items"), home + p.path);
        ASSERT_TRUE(a) << p.path;
        EXPECT_EQ(a->value("type", std::string()), p.type);
        EXPECT_EQ(a->value("bytes", std::int64_t(-1)), realBytes(home + p.path)) << p.path;
        // Every project is expected at 40 days old, the age of the project around the folder.
        EXPECT_EQ(a->value("project_modified_days_ago", std::int64_t(-1)), 40) << p.path;
        total += realBytes(home + p.path);
    }
    // Both the item count and the count field must equal the five projects, so nothing nested or
    // extra is listed.
    EXPECT_EQ(artifacts.at("items").size(), std::size(projects));
    EXPECT_EQ(artifacts.at("count"), std::size(projects));
    EXPECT_EQ(artifacts.at("bytes"), total);
}

// A folder named Library in a Linux home doesn't make the desktop's own
// folders look like apps' data.
TEST(ScannerCatalogue, LibraryFolderKeepsDesktopFoldersMarked) {
    // The Linux home gets a macOS-style ~/Library/Caches/SomeApp, a shape that must not change how
    // the desktop's own folders are marked.
    FakeHome fh(Layout::Linux);
    FakeHome::writeFile(fh.home() + "/Library/Caches/SomeApp/x", 4096);
    const Report r = scan(fh, false);
    const std::string home = s(fh.home());
    for (const auto& [list, path] : std::vector<std::pair<const char*, std::string>>{
             {"application_support", home + "/.config/dconf"},
             {"application_support", home + "/.local/share/Quillmoor"},
             {"caches", home + "/.cache/fontconfig"},
         }) {
        // Each desktop folder must still be found in its list and marked apple.
        const Json* e = findByPath(r.json.at("library").at(list), path);
        ASSERT_TRUE(e) << path;
        EXPECT_EQ(e->value("apple", false), true) << path;
    }
    // A store of keys is not listed at all.
    EXPECT_FALSE(findByPath(r.json.at("library").at("application_support"),
                            home + "/.local/share/keyrings"));
}

// A desktop entry's texts can't move an AppImage's fields into other columns.
TEST(ScannerCatalogue, DesktopEntryTextsStayInTheirFields) {
    // An AppImage whose desktop entry puts tab characters inside Name and X-AppImage-Version.
    FakeHome fh(Layout::Linux);
    const QString app = fh.home() + "/Applications/Odd.AppImage";
    FakeHome::writeAppImage(app, 64 * 1024);
    FakeHome::writeText(fh.home() + "/.local/share/applications/odd.desktop",
                        "[Desktop Entry]\nType=Application\nName=Odd\t/etc/passwd\tx\n"
                        "Exec=" +
                            QFile::encodeName(app) + " %U\nX-AppImage-Version=1\t2\n");
    const Report r = scan(fh, false);
    const Json* odd = findByPath(r.json.at("apps"), s(app));
    ASSERT_TRUE(odd) << r.json.at("apps").dump(1);
    // Each tab comes out as a single space, for example "1\t2" gives "1 2", so the texts stay in
    // their own fields.
    EXPECT_EQ(odd->value("name", std::string()), "Odd /etc/passwd x");
    // The bundle id is the entry's file name without .desktop.
    EXPECT_EQ(odd->value("bundle_id", std::string()), "odd");
    EXPECT_EQ(odd->value("version", std::string()), "1 2");
    EXPECT_EQ(odd->value("app_store", true), false);
    // Two apps: the home's own Tool AppImage and this one.
    EXPECT_EQ(r.json.at("apps").size(), 2u) << r.json.at("apps").dump(1);
}

// A desktop entry or property list that can't be read leaves the others'
// names, ids and versions in place.
TEST(ScannerCatalogue, UnreadableDesktopEntriesDontHideTheOthers) {
    FakeHome fh(Layout::Linux);
    const QString entries = fh.home() + "/.local/share/applications";
    // A dangling symlink and a directory, both named like desktop entries and neither readable as
    // a file.
    ASSERT_EQ(::symlink("gone.desktop", QFile::encodeName(entries + "/a-gone.desktop")), 0);
    ASSERT_TRUE(QDir().mkpath(entries + "/ab.desktop"));
    const Report r = scan(fh, false);
    // The Tool AppImage must still get its name, id and version from its own entry.
    const Json* tool =
        findByPath(r.json.at("apps"), s(fh.home()) + "/Applications/Tool-2.4.1-x86_64.AppImage");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->value("name", std::string()), "Tool");
    EXPECT_EQ(tool->value("bundle_id", std::string()), "appimagekit-tool");
    EXPECT_EQ(tool->value("version", std::string()), "2.4.1");
}

TEST(ScannerCatalogue, UnreadablePropertyListsDontHideTheOthers) {
    FakeHome fh(Layout::MacOS);
    QM_NEEDS_NOBODY({fh.root()});
    // The whole fake tree is made readable and searchable by any user, then the next line leaves
    // Editor.app's Info.plist readable by its owner alone.
    std::system(("chmod -R a+rX " + s(fh.root())).c_str());
    ::chmod(QFile::encodeName(fh.sysroot() + "/Applications/Editor.app/Contents/Info.plist"), 0600);
    const QString out = fh.outFolder() + "/report.json";
    // Passes the same flag as the other test of unreadable places, which also uses
    // QM_NEEDS_NOBODY.
    const auto run = test::runScanScript({"--out", out, "--home", fh.home()}, fh.sysroot(), true);
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json j = parseJson(file.readAll());
    // Tool.app's property list is still read, giving its bundle id and version.
    const Json* tool = findByPath(j.at("apps"), s(fh.home()) + "/Applications/Tool.app");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->value("bundle_id", std::string()), "com.example.Tool");
    EXPECT_EQ(tool->value("version", std::string()), "1.0.3");
}

// --- tools asked for what they hold ------------------------------------------------------

// A fake tool on PATH that records each call and prints fixed answers.
void writeTool(const QString& folder, const QString& name, const QByteArray& body) {
    // Each call appends "$0 $*" to folder/calls, so a calls file that exists shows the tool was
    // started. Mode 0755 lets the script run it.
    FakeHome::writeText(folder + "/" + name, "#!/bin/sh\necho \"$0 $*\" >>\"" +
                                                 QFile::encodeName(folder) + "/calls\"\n" + body);
    ::chmod(QFile::encodeName(folder + "/" + name).constData(), 0755);
}

// A running process as the fake system's process table shows it: the kernel
// keeps the first 15 bytes of its name. A table of the fake system's own keeps
// tests that run side by side from seeing each other's services.
struct FakeService {
    // The static counter gives every fake service in this test process its own pid folder,
    // starting at 100. The name is cut to 15 bytes, for example "com.docker.backend" is stored as
    // "com.docker.back".
    FakeService(const QString& sysroot, const QByteArray& name) {
        static int next = 100;
        folder = sysroot + QStringLiteral("/proc/%1").arg(next++);
        FakeHome::writeText(folder + "/comm", name.left(15) + "\n");
    }
    // Removing the folder when the object goes out of scope takes the process out of the fake
    // table.
    ~FakeService() { QDir(folder).removeRecursively(); }
    QString folder;
};

// Fake docker and ollama tools in `bin` with a volume in use, an unused one
// and two models.
void writeDockerAndOllama(const QString& bin) {
    // PATH must find the folder before the tools are written into it.
    QDir().mkpath(bin);
    // The fake docker answers only "volume ls" and "ps -a". pgdata shows up on two of the ps
    // lines, once in "pgdata,other" and once alone, and old_cache on none.
    writeTool(bin, "docker",
              "case \"$1 $2\" in\n"
              "'volume ls') printf 'pgdata\\nold_cache\\n' ;;\n"
              "'ps -a') printf 'pgdata,other\\n\\npgdata\\n' ;;\n"
              "esac\n");
    // The fake ollama prints a header line and then two models, one with a path-like name.
    writeTool(bin, "ollama",
              "printf 'NAME             ID    SIZE   MODIFIED\\n"
              "llama3:8b        abc   4.7 GB 2 weeks ago\\n"
              "library/phi3:latest def 2.2 GB 3 days ago\\n'\n");
}

// No FakeService is made, so the fake process table shows neither service.
TEST(ScannerTools, NeverAsksDockerOrOllamaWithoutTheirService) {
    FakeHome fh(Layout::Linux);
    const QString bin = fh.root() + "/bin";
    writeDockerAndOllama(bin);
    const Report r = scan(fh, false, bin);
    EXPECT_FALSE(r.json.contains("docker"));
    EXPECT_FALSE(r.json.contains("ollama_models"));
    // writeTool's log file would exist after any call, so its absence proves neither tool ran.
    EXPECT_FALSE(QFile::exists(bin + "/calls")) << "the tools are never started";
}

TEST(ScannerTools, AsksDockerAndOllamaWhenTheirServiceRuns) {
    FakeHome fh(Layout::Linux);
    const QString bin = fh.root() + "/bin";
    writeDockerAndOllama(bin);
    // Both services stay in the table until the test ends, while the scan runs.
    FakeService dockerd(fh.sysroot(), "dockerd");
    // Ollama's service runs as "ollama serve": a process named like the tool.
    FakeService ollamaServe(fh.sysroot(), "ollama");
    const Report r = scan(fh, false, bin);
    ASSERT_TRUE(r.json.contains("docker")) << r.bytes.constData();
    const Json& volumes = r.json.at("docker").at("volumes");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].at("name"), "pgdata");
    // Two links for pgdata, from the two ps lines that name it. The empty line adds nothing.
    EXPECT_EQ(volumes[0].at("links"), 2);
    EXPECT_EQ(volumes[1].at("name"), "old_cache");
    // old_cache is named by no container, so it has no links.
    EXPECT_EQ(volumes[1].at("links"), 0);
    ASSERT_TRUE(r.json.contains("ollama_models"));
    const Json& models = r.json.at("ollama_models");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].at("model"), "llama3:8b");
    // Models keep the order ollama printed them in, and the header line is skipped.
    EXPECT_EQ(models[1].at("model"), "library/phi3:latest");
}

// The desktop app's engine has a name longer than the kernel keeps for a
// process.
TEST(ScannerTools, AsksDockerWhenTheDesktopEngineRuns) {
    FakeHome fh(Layout::Linux);
    const QString bin = fh.root() + "/bin";
    QDir().mkpath(bin);
    writeTool(bin, "docker",
              "case \"$1 $2\" in\n"
              "'volume ls') printf 'pgdata\\n' ;;\n"
              "esac\n");
    // The comm file holds only "com.docker.back", so the scanner must recognise the engine from
    // the cut name.
    FakeService backend(fh.sysroot(), "com.docker.backend");
    const Report r = scan(fh, false, bin);
    ASSERT_TRUE(r.json.contains("docker")) << r.bytes.constData();
    ASSERT_EQ(r.json.at("docker").at("volumes").size(), 1u);
    // This fake docker answers nothing to "ps -a", so its one volume has no links.
    EXPECT_EQ(r.json.at("docker").at("volumes")[0].at("links"), 0);
}

// Places that go away between the walk and the report run are left out.
TEST(ScannerTools, PlacesThatVanishAfterTheWalkAreLeftOut) {
    // The walk records the home as it is now; five places are then deleted before the report run
    // reads that walk.
    FakeHome fh(Layout::Linux);
    const std::string home = s(fh.home());
    const auto spec = test::runScanScript({"--walk-spec", "--home", fh.home()}, fh.sysroot());
    const QString walk = fh.outFolder() + "/walk";
    DiskWalker(WalkSpec::parse(spec.output.toStdString())).run(walk, 4);
    for (const char* gone : {"/.npm/_npx", "/.local/share/notes-app", "/Movies/holiday.mkv",
                             "/Projects/rs/target", "/.var/app/org.example.Viewer"})
        std::filesystem::remove_all(home + gone);

    const QString out = fh.outFolder() + "/report.json";
    const auto run =
        test::runScanScript({"--out", out, "--home", fh.home(), "--walked", walk}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The decode result is discarded; a throw fails the test.
    ScanReport::decode(bytes);
    const Json j = parseJson(bytes);
    // The other npm place stays listed, so only the vanished places drop out.
    EXPECT_FALSE(findByPath(j.at("known"), home + "/.npm/_npx"));
    EXPECT_TRUE(findByPath(j.at("known"), home + "/.npm/_cacache"));
    EXPECT_FALSE(
        findByPath(j.at("library").at("application_support"), home + "/.local/share/notes-app"));
    // holiday.mkv was the only large file, so the list ends up empty.
    EXPECT_TRUE(j.at("large_files").at("items").empty());
    EXPECT_FALSE(findByPath(j.at("project_artifacts").at("items"), home + "/Projects/rs/target"));
    // The app cache goes too, because its whole app folder was removed.
    EXPECT_FALSE(findByPath(j.at("app_caches"), home + "/.var/app/org.example.Viewer/cache"));
}

// A place that can't be read is left out or listed without a size; the scan
// still succeeds.
TEST(ScannerTools, UnreadablePlacesNeverFailTheScan) {
    FakeHome fh(Layout::Linux);
    QM_NEEDS_NOBODY({fh.root()});
    const std::string home = s(fh.home());
    // Everything is opened to any user, then three folders are closed to all but their owner.
    std::system(("chmod -R a+rX " + home + " && chmod 0700 " + home + "/.npm/_cacache " + home +
                 "/.cache/yarn " + home + "/Projects/py")
                    .c_str());
    // The scan is run inline with the same flag as the unreadable property list test, since scan()
    // always passes false there.
    Report r;
    {
        const QString out = fh.outFolder() + "/report.json";
        r.process = test::runScanScript({"--out", out, "--home", fh.home()}, fh.sysroot(), true);
        ASSERT_TRUE(r.process.exit && r.process.exit->succeeded()) << r.process.error.constData();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        r.bytes = file.readAll();
        r.json = parseJson(r.bytes);
        ScanReport::decode(r.bytes);
    }
    const Json* npm = findByPath(r.json.at("known"), home + "/.npm/_cacache");
    // The closed npm cache may be left out. If it is listed, it must carry no size or one smaller
    // than the real size.
    if (npm) {
        EXPECT_TRUE(!npm->contains("bytes") ||
                    npm->at("bytes").get<std::int64_t>() < realBytes(home + "/.npm/_cacache"));
    }
    // An untouched neighbour is still listed.
    EXPECT_TRUE(findByPath(r.json.at("known"), home + "/.gradle/caches"));
    // At least three permission errors, one per closed folder; other places may add more.
    EXPECT_GE(r.json.at("access").at("permission_errors").get<int>(), 3);
}

} // namespace
} // namespace qm
