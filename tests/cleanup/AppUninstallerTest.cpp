/*
 * Tests how AppUninstaller decides what can be removed on macOS and Linux, what leftover data it
 * finds for an app, and the cleanup items it makes from both. On macOS the leftovers are searched
 * in the home's Library by bundle id and, for longer names, by app name. On Linux they are
 * searched in the XDG folders and the applications folder by desktop entry id and name. The tests
 * check that links are never followed, that each path appears once, that results come largest
 * first, and that items() puts the app first with each leftover waiting on it. The helpers build
 * entries and turn absolute paths into "~" paths for comparison.
 */
#include "cleanup/AppUninstaller.h"

#include "cleanup/TrashService.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::FakeHome;
using test::makeLink;

namespace {

using Leftover = AppUninstaller::Leftover;

// Sets only the path, bundle id and name. The kind stays unset, so the Linux rows that need one
// set it afterwards.
ScanReport::AppEntry app(const QString& path, std::optional<QString> bundleId,
                         std::optional<QString> name = std::nullopt) {
    ScanReport::AppEntry entry;
    entry.path = path;
    entry.bundleId = std::move(bundleId);
    entry.name = std::move(name);
    return entry;
}

// Cuts home.size() characters and puts "~" in their place, which assumes every path is under home.
// For example, home + "/Library/Caches/x" becomes "~/Library/Caches/x".
QStringList pathsOf(const QList<Leftover>& leftovers, const QString& home) {
    QStringList paths;
    for (const Leftover& leftover : leftovers)
        paths << u'~' + leftover.path.mid(home.size());
    return paths;
}

TEST(AppUninstallerCanUninstall, OnlyAppsInTheApplicationsFoldersAndNeverAppleOrItself) {
    // Gives the macOS platform an own id, so the row for the program's own bundle is refused by id
    // rather than by path.
    Platform withOwnId = Platform::forMacOS();
    withOwnId.ownAppId = QStringLiteral("com.example.self");
    const QString home = QStringLiteral("/Users/alice");
    struct Row {
        const char* name;
        ScanReport::AppEntry app;
        bool expected;
    };
    // com.apple ids are refused even in the home. A missing bundle id does not block removal. Only
    // entries inside /Applications or this home's Applications are accepted, never the folder
    // itself or another user's.
    const std::vector<Row> rows = {
        {"Apple app", app("/Applications/Safari.app", u"com.apple.Safari"_qs), false},
        {"Apple app in the home", app(home + "/Applications/Notes.app", u"com.apple.Notes"_qs),
         false},
        {"no bundle id", app("/Applications/Tool.app", std::nullopt), true},
        {"in the home's Applications", app(home + "/Applications/Tool.app", u"com.x.tool"_qs),
         true},
        {"elsewhere", app("/opt/Tool.app", u"com.x.tool"_qs), false},
        {"the folder itself", app("/Applications", u"com.x.tool"_qs), false},
        {"another home's Applications", app("/Users/bob/Applications/Tool.app", u"com.x.tool"_qs),
         false},
        {"the program itself", app("/Applications/Quillmoor.app", u"com.example.self"_qs), false},
    };
    const AppUninstaller uninstaller(home, withOwnId);
    for (const Row& row : rows)
        EXPECT_EQ(uninstaller.canUninstall(row.app), row.expected) << row.name;
}

class MacLeftovers : public testing::Test {
protected:
    // library is the fake home's Library, the only tree the macOS search is expected to touch.
    MacLeftovers() : fake(FakeHome::Layout::MacOS), library(fake.home() + "/Library") {}

    // Builds a fresh uninstaller for each call, with the fake home and the macOS platform.
    AppUninstaller uninstaller() const { return AppUninstaller(fake.home(), Platform::forMacOS()); }

    FakeHome fake;
    QString library;
};

TEST_F(MacLeftovers, FindsEveryPlaceByIdAndByNameOnce) {
    const QString b = QStringLiteral("com.example.app");
    // One path per known Library place. The XYZ. group container, the .widget container and the
    // ByHost "appwidget" plist are near misses that must not match.
    const QStringList made = {
        "/Application Support/" + b,
        "/Caches/" + b,
        "/Containers/" + b,
        "/Application Scripts/" + b,
        "/Preferences/" + b + ".plist",
        "/Saved Application State/" + b + ".savedState",
        "/HTTPStorages/" + b,
        "/HTTPStorages/" + b + ".binarycookies",
        "/WebKit/" + b,
        "/Cookies/" + b + ".binarycookies",
        "/Logs/" + b,
        "/Group Containers/group." + b,
        "/Group Containers/ABCDE12345." + b,
        "/Group Containers/XYZ." + b,
        "/Group Containers/" + b + ".widget",
        "/Preferences/ByHost/" + b + ".0123ABCD.plist",
        "/Preferences/ByHost/" + b + ".plist",
        "/Preferences/ByHost/com.example.appwidget.plist",
        "/Application Support/Example App",
        "/Caches/Example App",
        "/Logs/Example App",
    };
    // Paths containing ".plist" or "cookies" are written as plain files. The rest become folders
    // holding a data file, so both kinds of leftover are covered.
    for (const QString& path : made)
        FakeHome::writeFile(library + path +
                                (path.contains(".plist") || path.contains("cookies")
                                     ? QString()
                                     : QStringLiteral("/data")),
                            4096);

    const QList<Leftover> found =
        uninstaller().leftovers(app("/Applications/Example App.app", b, u"Example App"_qs));

    QStringList expected;
    // The expected list is every made path except the three near misses, in "~" form.
    for (const QString& path : made)
        if (!path.contains("XYZ.") && !path.contains(".widget") && !path.contains("appwidget"))
            expected << "~/Library" + path;
    QStringList got = pathsOf(found, fake.home());
    // Sorted on both sides, because this test checks the set of paths, not their order.
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    // Each size must be what the Trash service reports as allocated for that path.
    for (const Leftover& leftover : found)
        EXPECT_EQ(leftover.bytes, TrashService::allocatedSize(leftover.path))
            << leftover.path.toStdString();
}

TEST_F(MacLeftovers, ANameLikeTheIdIsListedOnceAndAShortNameAloneFindsNothing) {
    FakeHome::writeFile(library + "/Caches/com.example.app/x", 4096);
    FakeHome::writeFile(library + "/Logs/ab/x", 4096);
    FakeHome::writeFile(library + "/Caches/ab/x", 4096);

    // The name equals the id, so both searches hit the same folder. It must appear only once.
    const QList<Leftover> same = uninstaller().leftovers(
        app("/Applications/x.app", u"com.example.app"_qs, u"com.example.app"_qs));
    EXPECT_EQ(pathsOf(same, fake.home()), QStringList{"~/Library/Caches/com.example.app"});

    // A two-letter name finds nothing, whether the bundle id is missing or empty, even though
    // Logs/ab and Caches/ab exist.
    EXPECT_TRUE(uninstaller().leftovers(app("/Applications/ab.app", std::nullopt)).isEmpty());
    EXPECT_TRUE(uninstaller().leftovers(app("/Applications/x.app", u""_qs, u"ab"_qs)).isEmpty());
}

TEST_F(MacLeftovers, LinksAreNeverLeftoversNorAWayToThem) {
    const QString outside = fake.root() + "/outside";
    FakeHome::writeFile(outside + "/com.example.app/big", 100000);
    // A Containers entry named by the id but made as a link to a folder outside the home.
    makeLink(outside + "/com.example.app", library + "/Containers/com.example.app");
    // A Library folder replaced by a link to a folder that holds a match.
    QDir(library + "/Logs").removeRecursively();
    // The whole Logs folder becomes a link. A match inside it must not be reached through it.
    makeLink(outside, library + "/Logs");

    EXPECT_TRUE(uninstaller()
                    .leftovers(app("/Applications/x.app", u"com.example.app"_qs, u"x"_qs))
                    .isEmpty());
    // The linked target is still intact after the search.
    EXPECT_TRUE(QFile::exists(outside + "/com.example.app/big"));
}

TEST_F(MacLeftovers, LargestFirstWithEmptyOnesKept) {
    FakeHome::writeFile(library + "/Caches/com.example.app/big", 300000);
    // A zero-byte plist is still a leftover and must not be dropped.
    FakeHome::writeFile(library + "/Preferences/com.example.app.plist", 0);
    FakeHome::writeFile(library + "/Logs/com.example.app/log", 12000);

    const QList<Leftover> found =
        uninstaller().leftovers(app("/Applications/x.app", u"com.example.app"_qs, u"x"_qs));
    // Ordered by bytes, largest first: the 300000-byte cache, then the logs, then the empty plist
    // last.
    EXPECT_EQ(pathsOf(found, fake.home()),
              (QStringList{"~/Library/Caches/com.example.app", "~/Library/Logs/com.example.app",
                           "~/Library/Preferences/com.example.app.plist"}));
    ASSERT_EQ(found.size(), 3);
    EXPECT_GT(found[0].bytes, found[1].bytes);
    EXPECT_GT(found[1].bytes, 0);
    EXPECT_EQ(found[2].bytes, 0);
}

TEST_F(MacLeftovers, ItemsAreTheAppThenEachLeftoverAllMovedToTheTrash) {
    ScanReport::AppEntry tool = app(fake.home() + "/Applications/Tool.app", u"com.example.app"_qs);
    // bytes and lastUsedDaysAgo carry over into the app's own item as bytes and modifiedDaysAgo.
    tool.bytes = 5000;
    tool.lastUsedDaysAgo = 12;
    const QList<Leftover> leftovers = {
        {library + "/Caches/com.example.app", 700},
        {library + "/Preferences/com.example.app.plist", 0},
    };

    const QList<CleanupItem> items = uninstaller().items(tool, leftovers);
    ASSERT_EQ(items.size(), 3);
    CleanupItem own;
    own.id = "uninstall:" + tool.path;
    // No name was given, so the item is named after the bundle file without ".app".
    own.name = "Tool";
    own.detail = "~/Applications/Tool.app";
    own.paths = {tool.path};
    own.bytes = 5000;
    // The app itself counts as re-downloadable, while its leftovers count as the user's data.
    own.group = RiskGroup::Redownload;
    own.disposal = CleanupItem::Disposal::moveToTrash();
    own.about = "The app itself.";
    own.modifiedDaysAgo = 12;
    EXPECT_EQ(items[0], own);

    CleanupItem cache;
    cache.id = "uninstall:" + library + "/Caches/com.example.app";
    cache.name = "Tool data: com.example.app";
    cache.detail = "~/Library/Caches/com.example.app";
    cache.paths = {library + "/Caches/com.example.app"};
    cache.bytes = 700;
    cache.group = RiskGroup::YourData;
    cache.disposal = CleanupItem::Disposal::moveToTrash();
    cache.about = "Data Tool keeps in your Library.";
    // Touched only once the app itself went.
    cache.onlyAfter = own.id;
    EXPECT_EQ(items[1], cache);
    // A leftover's name is "<app name> data: " followed by the last part of its path.
    EXPECT_EQ(items[2].name, "Tool data: com.example.app.plist");
    // These leftovers are in the home, so they need no admin rights.
    EXPECT_FALSE(items[2].needsAdmin);
}

// An AppImage's launcher id carries its integrator's prefix; the app names
// its folders without it. Its launcher is found by the whole id only.
TEST(LinuxLeftovers, AnAppImageLauncherIdAlsoFindsTheFoldersOfTheBareName) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString h = fake.home();
    // The integrator prefix "appimagekit-" is on the launcher id only. The app's own folders use
    // the bare name "kestrel-notes".
    const QString image = h + "/Applications/Kestrel-Notes-1.2-x86_64.AppImage";
    FakeHome::writeFile(h + "/.cache/kestrel-notes/data", 4096);
    FakeHome::writeFile(h + "/.config/kestrel-notes/settings", 4096);
    FakeHome::writeText(h + "/.local/share/applications/appimagekit-kestrel-notes.desktop",
                        "[Desktop Entry]\n");
    // Another install's launcher of the bare name stays.
    FakeHome::writeText(h + "/.local/share/applications/kestrel-notes.desktop",
                        "[Desktop Entry]\n");
    ScanReport::AppEntry appImage = app(image, u"appimagekit-kestrel-notes"_qs, u"Kestrel"_qs);
    appImage.kind = u"appimage"_qs;
    // Same id and path with another kind, to show that dropping the prefix applies to AppImages
    // only.
    ScanReport::AppEntry package = appImage;
    package.kind = u"package"_qs;
    struct Row {
        const char* name;
        ScanReport::AppEntry app;
        QStringList expected;
    };
    // Neither row expects the bare-name kestrel-notes.desktop: launchers are matched by the whole
    // id only.
    const std::vector<Row> rows = {
        {"an AppImage",
         appImage,
         {"~/.cache/kestrel-notes", "~/.config/kestrel-notes",
          "~/.local/share/applications/appimagekit-kestrel-notes.desktop"}},
        {"another kind with such an id",
         package,
         {"~/.local/share/applications/appimagekit-kestrel-notes.desktop"}},
    };
    // Each row is compared sorted, as a set of "~" paths.
    const AppUninstaller uninstaller(h, Platform::forLinux());
    for (const Row& row : rows) {
        QStringList got = pathsOf(uninstaller.leftovers(row.app), h);
        QStringList expected = row.expected;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << row.name;
    }
}

// The Linux table: the AppImage's desktop entry id and its name in the XDG
// folders, and the entry itself.
TEST(LinuxLeftovers, FollowTheTableForIdsAndNames) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString h = fake.home();
    const QString image = h + "/Applications/Tool-2.4.1-x86_64.AppImage";
    // In each XDG place, one folder matches the id, one matches the name, and a two-letter "TA"
    // folder should not be matched by name.
    for (const char* place : {"/.config/", "/.cache/", "/.local/share/", "/.local/state/"}) {
        FakeHome::writeFile(h + place + "org.example.Tool/data", 4096);
        FakeHome::writeFile(h + place + "Tool App/data", 4096);
        FakeHome::writeFile(h + place + "TA/data", 4096);
    }
    FakeHome::writeText(h + "/.local/share/applications/org.example.Tool.desktop",
                        "[Desktop Entry]\n");
    // Under ~/.var/app, the Flatpak data place. No row here expects it.
    FakeHome::writeFile(h + "/.var/app/org.example.Tool/data", 4096);
    const QString outside = fake.root() + "/outside";
    FakeHome::writeFile(outside + "/data", 4096);
    // A link inside ~/.cache. The row naming it expects it not to be listed.
    makeLink(outside, h + "/.cache/Linked");
    FakeHome::writeFile(h + "/.config/quillmoor/settings", 10);

    const QStringList byId = {
        "~/.config/org.example.Tool",
        "~/.cache/org.example.Tool",
        "~/.local/share/org.example.Tool",
        "~/.local/state/org.example.Tool",
        "~/.local/share/applications/org.example.Tool.desktop",
    };
    const QStringList byName = {"~/.config/Tool App", "~/.cache/Tool App",
                                "~/.local/share/Tool App", "~/.local/state/Tool App"};
    struct Row {
        const char* name;
        ScanReport::AppEntry app;
        QStringList expected;
    };
    // The menu entry that starts the AppImage goes with it whatever its id.
    const QStringList starter = {"~/.local/share/applications/appimagekit-tool.desktop"};
    // The row without a name takes "Tool App" from the file name minus ".AppImage" and finds only
    // name folders. The bad ids and names (slash, "..", ".", too short, a link) add nothing beyond
    // the starter entry.
    const std::vector<Row> rows = {
        {"with a desktop entry", app(image, u"org.example.Tool"_qs, u"Tool App"_qs),
         byId + byName + starter},
        {"without one, named by the file", app(h + "/Applications/Tool App.AppImage", std::nullopt),
         byName},
        {"a name of two characters", app(image, std::nullopt, u"TA"_qs), starter},
        {"an id holding a slash", app(image, u"org.example.Tool/data"_qs, u"TA"_qs), starter},
        {"an id that climbs", app(image, u".."_qs, u"."_qs), starter},
        {"a name holding a slash", app(image, std::nullopt, u"Tool App/data"_qs), starter},
        {"a name that is a link", app(image, std::nullopt, u"Linked"_qs), starter},
    };
    const AppUninstaller uninstaller(h, Platform::forLinux());
    for (const Row& row : rows) {
        QStringList got = pathsOf(uninstaller.leftovers(row.app), h);
        QStringList expected = row.expected;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << row.name;
    }
    // The desktop entry is a file; everything else found here is a folder.
    for (const Leftover& leftover :
         uninstaller.leftovers(app(image, u"org.example.Tool"_qs, u"Tool App"_qs)))
        EXPECT_EQ(leftover.isFolder, !leftover.path.endsWith(".desktop"))
            << leftover.path.toStdString();

    EXPECT_TRUE(uninstaller.canUninstall(app(image, u"org.example.Tool"_qs)));
    EXPECT_TRUE(uninstaller.canUninstall(app(image, std::nullopt)));
    // The platform's own id is refused even for an AppImage in the home.
    EXPECT_FALSE(uninstaller.canUninstall(app(image, u"quillmoor"_qs)));
    // An AppImage outside the home is refused even with a valid id.
    EXPECT_FALSE(uninstaller.canUninstall(app("/opt/tool/Tool.AppImage", u"org.example.Tool"_qs)));
    EXPECT_EQ(Platform::forLinux().ownAppId, "quillmoor");

    // One leftover gives two items: the AppImage, then the leftover.
    const QList<CleanupItem> items =
        uninstaller.items(app(image, u"org.example.Tool"_qs, u"Tool App"_qs),
                          {{h + "/.config/org.example.Tool", 4096}});
    ASSERT_EQ(items.size(), 2);
    // Here the text uses the entry's name and says "home folder". On macOS it says "Library".
    EXPECT_EQ(items[1].about, "Data Tool App keeps in your home folder.");
    EXPECT_EQ(items[1].detail, "~/.config/org.example.Tool");
}

} // namespace
