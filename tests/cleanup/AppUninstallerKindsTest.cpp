// The Linux kinds of apps: which the program uninstalls (AppImages, the
// user's own Flatpaks), which it only names the command for, and the
// uninstall of a user Flatpak through flatpak's own command.

#include "ToolFolderRun.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupExecutor.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FakeHome;

namespace {

using Outcome = CleanupRecord::Outcome;

// Builds a scan entry whose name is always "Notes", the name the kept-data failure message quotes
// later. A null argument leaves that field at its default, so a row can stand for a report that
// gave no kind, package, installation or package manager.
ScanReport::AppEntry entry(const QString& path, const char* kind, const char* package,
                           const char* installation = nullptr, const char* manager = nullptr) {
    ScanReport::AppEntry app;
    app.path = path;
    app.name = QStringLiteral("Notes");
    if (kind)
        app.kind = QString::fromUtf8(kind);
    if (package)
        app.package = QString::fromUtf8(package);
    if (installation)
        app.installation = QString::fromUtf8(installation);
    if (manager)
        app.packageManager = QString::fromUtf8(manager);
    return app;
}

// A fixed home with nothing on disk behind it. The removalCommand rows only read the entry's
// fields, so no FakeHome is needed for them.
const QString kHome = QStringLiteral("/home/alice");
const QString kUserFlatpaks = kHome + "/.local/share/flatpak/app/";

// canUninstall on Linux. A row passes only when its kind, its location and, for Flatpaks, its
// installation, its id and its folder name all agree.
TEST(AppUninstallerKinds, OnlyAppImagesInTheHomeAndTheUsersFlatpaksAreUninstalledHere) {
    const FakeHome fake(FakeHome::Layout::Linux);
    // Shadows the fixed home above: these rows need real files, because an AppImage is checked by
    // its contents.
    const QString kHome = fake.home();
    const QString kUserFlatpaks = kHome + "/.local/share/flatpak/app/";
    // AppImages are told by what they hold: these are real ones.
    FakeHome::writeAppImage(kHome + "/bin/Paint.AppImage", 8192);
    // This copy backs the row that has no kind. That entry is still expected to be uninstallable,
    // so a real AppImage has to be there.
    FakeHome::writeAppImage(kHome + "/Applications/Paint.AppImage", 8192);
    const struct {
        const char* name;
        ScanReport::AppEntry app;
        bool expected;
    } rows[] = {
        {"AppImage anywhere in the home", entry(kHome + "/bin/Paint.AppImage", "appimage", nullptr),
         true},
        {"AppImage outside the home", entry("/opt/Paint.AppImage", "appimage", nullptr), false},
        {"an older report's AppImage in ~/Applications",
         entry(kHome + "/Applications/Paint.AppImage", nullptr, nullptr), true},
        {"user Flatpak",
         entry(kUserFlatpaks + "org.example.Notes", "flatpak", "org.example.Notes", "user"), true},
        {"user Flatpak whose id is no Flatpak id",
         entry(kUserFlatpaks + "-x.y.z", "flatpak", "-x.y.z", "user"), false},
        {"user Flatpak named by another folder",
         entry(kUserFlatpaks + "org.example.Other", "flatpak", "org.example.Notes", "user"), false},
        {"user Flatpak outside the home",
         entry("/var/lib/flatpak/app/org.example.Notes", "flatpak", "org.example.Notes", "user"),
         false},
        {"system Flatpak",
         entry("/var/lib/flatpak/app/org.example.Notes", "flatpak", "org.example.Notes", "system"),
         false},
        {"snap", entry("/snap/notes", "snap", "notes"), false},
        {"package",
         entry("/usr/share/applications/notes.desktop", "package", "notes", nullptr, "apt"), false},
        {"a kind this program doesn't know", entry(kHome + "/bin/notes", "other", nullptr), false},
    };
    // Both the home and the platform decide the outcome: "in the home" means under the fake home
    // passed here.
    const AppUninstaller uninstaller(kHome, Platform::forLinux());
    for (const auto& row : rows)
        EXPECT_EQ(uninstaller.canUninstall(row.app), row.expected) << row.name;
}

// removalCommand is static and returns nullopt rather than a command whenever a name could be read
// as shell syntax or as an option. It also returns nullopt for an unknown manager and for a kind
// no package manager owns.
TEST(AppUninstallerKinds, PackageManagersAppsNameTheirCommandOnlyForRealNames) {
    const struct {
        const char* name;
        ScanReport::AppEntry app;
        // nullopt means no command is shown at all. A string is the exact text the user is given.
        std::optional<QString> expected;
    } rows[] = {
        {"system Flatpak",
         entry("/var/lib/flatpak/app/org.example.Notes", "flatpak", "org.example.Notes", "system"),
         "flatpak uninstall --system org.example.Notes"},
        {"user Flatpak",
         entry(kUserFlatpaks + "org.example.Notes", "flatpak", "org.example.Notes", "user"),
         "flatpak uninstall --user org.example.Notes"},
        {"snap", entry("/snap/notes", "snap", "notes-app"), "sudo snap remove notes-app"},
        {"apt", entry("/usr/share/applications/n.desktop", "package", "notes", nullptr, "apt"),
         "sudo apt remove notes"},
        {"dpkg alone",
         entry("/usr/share/applications/n.desktop", "package", "libreoffice-writer", nullptr,
               "dpkg"),
         "sudo dpkg --remove libreoffice-writer"},
        {"dnf", entry("/usr/share/applications/n.desktop", "package", "gimp", nullptr, "dnf"),
         "sudo dnf remove gimp"},
        {"an unknown package manager",
         entry("/usr/share/applications/n.desktop", "package", "notes", nullptr, "pacman"),
         std::nullopt},
        {"a package name holding a command",
         entry("/usr/share/applications/n.desktop", "package", "notes; rm -rf ~", nullptr, "apt"),
         std::nullopt},
        {"a package name that is an option",
         entry("/usr/share/applications/n.desktop", "package", "--purge", nullptr, "apt"),
         std::nullopt},
        {"a snap name with capitals", entry("/snap/Notes", "snap", "Notes"), std::nullopt},
        {"a Flatpak id of two parts",
         entry("/var/lib/flatpak/app/org.notes", "flatpak", "org.notes", "system"), std::nullopt},
        {"a Flatpak id with a line break",
         entry("/var/lib/flatpak/app/x", "flatpak", "org.example.Notes\n", "system"), std::nullopt},
        {"no package name", entry("/snap/notes", "snap", nullptr), std::nullopt},
        {"AppImage", entry(kHome + "/Paint.AppImage", "appimage", nullptr), std::nullopt},
    };
    // Each row is checked on its own, and the row name goes into the failure output.
    for (const auto& row : rows)
        EXPECT_EQ(AppUninstaller::removalCommand(row.app), row.expected) << row.name;
}

// A Flatpak's data is its folder under ~/.var/app, a snap's under ~/snap:
// nothing is looked for by name elsewhere.
TEST(AppUninstallerKinds, FlatpaksAndSnapsKeepTheirDataInTheirOwnFolder) {
    // Only ~/.var/app/<id> and ~/snap/<name> should be found. The two ~/.config folders match the
    // id and the name, and they exist so that a search by name would show up as a wrong result.
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString h = fake.home();
    FakeHome::writeFile(h + "/.var/app/org.example.Notes/data/notes.db", 8192);
    FakeHome::writeFile(h + "/.config/org.example.Notes/settings", 4096);
    FakeHome::writeFile(h + "/.config/Notes/settings", 4096);
    FakeHome::writeFile(h + "/snap/notes/common/x", 4096);
    const AppUninstaller uninstaller(h, Platform::forLinux());
    const struct {
        const char* name;
        ScanReport::AppEntry app;
        QStringList expected;
    } rows[] = {
        {"Flatpak",
         entry(h + "/.local/share/flatpak/app/org.example.Notes", "flatpak", "org.example.Notes",
               "user"),
         {h + "/.var/app/org.example.Notes"}},
        {"snap", entry("/snap/notes", "snap", "notes"), {h + "/snap/notes"}},
        {"a package name that climbs", entry("/snap/notes", "snap", ".."), {}},
        {"no package name", entry("/snap/notes", "snap", nullptr), {}},
    };
    // Leftovers are compared in their returned order. Each row expects at most one path, so order
    // cannot make a row fail.
    for (const auto& row : rows) {
        QStringList got;
        // For the ".." row, an empty result shows that the snap name never resolves to ~/snap/..,
        // which is the home itself.
        for (const AppUninstaller::Leftover& leftover : uninstaller.leftovers(row.app))
            got << leftover.path;
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

// The uninstall of a user Flatpak through a fake flatpak, found only on the
// fake tool search path, that records its arguments: flatpak removes the
// app, the data goes to the Trash.
class FlatpakUninstall : public testing::Test {
protected:
    // Members are initialised in declaration order, so fake must come first: h, bin, calls, data
    // and notes are all built from its paths.
    FakeHome fake{FakeHome::Layout::Linux};
    QTemporaryDir logs;
    QString h = fake.home();
    QString bin = fake.root() + "/tools";
    // Each run of the fake flatpak appends one line here. If the file never appears, flatpak was
    // never started.
    QString calls = fake.root() + "/calls";
    QString data = h + "/.var/app/org.example.Notes";
    // A user Flatpak whose folder name matches its id, the case canUninstall accepts.
    ScanReport::AppEntry notes = entry(h + "/.local/share/flatpak/app/org.example.Notes", "flatpak",
                                       "org.example.Notes", "user");

    void SetUp() override {
        // Puts a file in the deploy so that notes.path exists before the run. The executor later
        // checks whether it is still there.
        FakeHome::writeFile(notes.path + "/x86_64/stable/abc/files/bin/notes", 8192);
        FakeHome::writeFile(data + "/data/notes.db", 8192);
        notes.bytes = 8192;
    }

    // Writes a shell script that first logs "flatpak" plus its arguments to the calls file, then
    // runs the given body. The body decides what the fake does: remove the deploy, leave it, or
    // fail.
    void flatpak(const QByteArray& body) {
        FakeHome::writeText(bin + "/flatpak", "#!/bin/sh\necho \"flatpak $*\" >> '" +
                                                  QFile::encodeName(calls) + "'\n" + body + "\n");
        // Without the owner execute bit the script could not be started as a tool.
        QFile::setPermissions(bin + "/flatpak",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    CleanupRecord run(const QList<CleanupItem>& items) {
        // Runs the items with bin as the only place tools are looked for, so the fake flatpak is
        // the one that runs.
        return test::cleanWithToolsIn(items, h, bin, logs.path());
    }

    QStringList recorded() const {
        QFile file(calls);
        // Returns an empty list when flatpak never ran and so never created the log.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline. With it, one call gives
        // exactly one line.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(FlatpakUninstall, FlatpakRemovesTheAppAndItsDataGoesToTheTrash) {
    // As flatpak does: the deploy goes.
    flatpak("rm -rf '" + QFile::encodeName(notes.path) + "'; exit 0");
    const AppUninstaller uninstaller(h, Platform::forLinux());
    ASSERT_TRUE(uninstaller.canUninstall(notes));
    const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(notes);
    // The only leftover found is the ~/.var/app folder, as in the test above.
    ASSERT_EQ(leftovers.size(), 1);
    const QList<CleanupItem> items = uninstaller.items(notes, leftovers);
    // One run-tool item for flatpak comes first, then one trash item for the data.
    ASSERT_EQ(items.size(), 2);
    const auto* tool = items[0].disposal.asRunTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->command, "flatpak.uninstall_user");
    // The plan carries only a command name and the bare id. The executor adds "uninstall --user
    // --noninteractive" itself, as the recorded call shows.
    EXPECT_EQ(tool->arguments, QStringList{"org.example.Notes"});
    EXPECT_EQ(items[0].id, "uninstall:" + notes.path);

    const CleanupRecord record = run(items);
    EXPECT_EQ(recorded(),
              QStringList{"flatpak uninstall --user --noninteractive org.example.Notes"});
    ASSERT_EQ(record.entries.size(), 2);
    EXPECT_EQ(record.entries[0].outcome, Outcome::done());
    EXPECT_EQ(record.entries[1].outcome, Outcome::done());
    EXPECT_FALSE(QFileInfo::exists(data));
    // The data is moved into the freedesktop Trash under its folder name, not deleted.
    EXPECT_TRUE(QFileInfo::exists(h + "/.local/share/Trash/files/org.example.Notes/data/notes.db"));
    EXPECT_FALSE(QFileInfo::exists(notes.path));
}

TEST_F(FlatpakUninstall, AnAppFlatpakLeftInPlaceIsNotReportedRemoved) {
    // Exits 0 but removes nothing, so success is judged by the deploy's absence and not by the
    // exit code.
    flatpak("exit 0");
    const AppUninstaller uninstaller(h, Platform::forLinux());
    const CleanupRecord record = run(uninstaller.items(notes, uninstaller.leftovers(notes)));
    ASSERT_EQ(record.entries.size(), 2);
    // Both entries fail even though flatpak reported success. The data item depends on the
    // uninstall, so it is held back too.
    EXPECT_EQ(record.entries[0].outcome,
              Outcome::failed("flatpak finished but the app is still there."));
    // The app stayed, so its data stays too, and says why.
    EXPECT_EQ(record.entries[1].outcome, Outcome::failed("Kept because Notes is still there."));
    EXPECT_TRUE(QFileInfo::exists(data + "/data/notes.db"));
    // The deploy is flatpak's to remove, never ours.
    EXPECT_TRUE(QFileInfo::exists(notes.path));
}

TEST_F(FlatpakUninstall, FlatpaksOwnErrorIsTheOutcome) {
    // Writes a message to stderr and exits 1.
    flatpak("echo 'error: org.example.Notes/x86_64/stable not installed' >&2; exit 1");
    const AppUninstaller uninstaller(h, Platform::forLinux());
    // No leftovers are passed, so the record has the uninstall entry alone.
    const CleanupRecord record = run(uninstaller.items(notes, {}));
    ASSERT_EQ(record.entries.size(), 1);
    // The outcome is a fixed sentence followed by flatpak's stderr text.
    EXPECT_EQ(record.entries[0].outcome,
              Outcome::failed("flatpak stopped with an error. error: "
                              "org.example.Notes/x86_64/stable not installed"));
}

// Only the allow-listed form runs: one argument that is a Flatpak id.
TEST_F(FlatpakUninstall, NothingButOneAppIdReachesFlatpak) {
    // Would succeed if reached. The empty call log at the end is what shows it never ran.
    flatpak("exit 0");
    const struct {
        const char* name;
        QStringList arguments;
    } rows[] = {
        {"an option", {"--all"}},
        {"no app", {}},
        {"two apps", {"org.example.Notes", "org.example.Other"}},
        {"an id with a blank", {"org.example.Notes --system"}},
        {"an id ending in a line feed", {"org.example.Notes\n"}},
    };
    for (const auto& row : rows) {
        // Builds the item by hand, going around items(), to show that the executor checks the
        // arguments itself.
        CleanupItem item;
        item.id = QStringLiteral("uninstall:x");
        item.name = QStringLiteral("Notes");
        item.disposal = CleanupItem::Disposal::runTool("flatpak.uninstall_user", row.arguments);
        // Each item runs alone, so a failure is tied to its own row.
        const CleanupRecord record = run({item});
        ASSERT_EQ(record.entries.size(), 1);
        // Every bad shape gets the same unknown-cleanup failure as an unknown command.
        EXPECT_EQ(record.entries[0].outcome,
                  Outcome::failed("Quillmoor doesn't know this cleanup."))
            << row.name;
    }
    // Nothing was recorded, so none of the rows reached the tool.
    EXPECT_EQ(recorded(), QStringList{});
}

// A plan names commands from argumentCommands(); the uninstall isn't one.
TEST(AppUninstallerKinds, TheFlatpakUninstallIsNoPlanCommand) {
    // The uninstall can only come from AppUninstaller::items. It is neither a plan argument
    // command nor on the allow list.
    EXPECT_FALSE(ToolCommand::argumentCommands().contains("flatpak.uninstall_user"));
    EXPECT_FALSE(ToolCommand::allowList().contains("flatpak.uninstall_user"));
    // Pins the count, so adding a plan command shows up here.
    EXPECT_EQ(ToolCommand::argumentCommands().size(), 4u);
}

} // namespace
