// Uninstalling apps the real scanner found in a fake home, with the real
// uninstaller and executor (only flatpak is a fake, on a tool path of the
// test's own): an uninstall takes the app and its own leftovers and nothing
// else, and every outcome says what happened on the disk.

#include "ToolFolderRun.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/CleanupPlanner.h"
#include "testkit/FakeHome.h"
#include "testkit/MeasureTrees.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using test::FakeHome;

namespace {

using Outcome = CleanupRecord::Outcome;

const QStringList kPlaces = {"/.config/", "/.local/share/", "/.local/state/", "/.cache/"};

QByteArray desktopEntry(const QString& name, const QString& exec) {
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=\"" +
           QFile::encodeName(exec) + "\" %U\n";
}

class UninstallScan : public testing::Test {
protected:
    FakeHome fake{FakeHome::Layout::Linux};
    QTemporaryDir logs;
    QString h = fake.home();
    QString bin = fake.root() + "/tools";
    QString trash = h + "/.local/share/Trash";

    void SetUp() override { flatpak("exit 0"); }

    // An AppImage in ~/Apps started by the home's desktop entry `id`.
    QString appImage(const QString& file, const QString& id, const QString& name) {
        const QString path = h + "/Apps/" + file + ".AppImage";
        FakeHome::writeAppImage(path, 64 * 1024);
        FakeHome::writeText(h + "/.local/share/applications/" + id + ".desktop",
                            desktopEntry(name, path));
        return path;
    }

    // A Flatpak of the user's installation, shown in the menu, with its data.
    QString userFlatpak(const QString& id, const QString& name) {
        const QString deploy = h + "/.local/share/flatpak/app/" + id;
        FakeHome::writeFile(deploy + "/x86_64/stable/abc/files/bin/app", 8192);
        EXPECT_TRUE(QDir().mkpath(deploy + "/x86_64/stable/active"));
        FakeHome::writeText(h + "/.local/share/flatpak/exports/share/applications/" + id +
                                ".desktop",
                            "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                                "\nExec=/usr/bin/flatpak run " + id.toUtf8() + "\n");
        return deploy;
    }

    // The fake flatpak: records its call, then runs `body`.
    void flatpak(const QByteArray& body) {
        FakeHome::writeText(bin + "/flatpak", "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(bin + "/flatpak",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A flatpak that removes what it is asked to, as the real one does.
    void workingFlatpak() {
        flatpak("rm -rf \"" + QFile::encodeName(h) + "/.local/share/flatpak/app/$4\"; exit 0");
    }

    ScanReport scan() {
        const QString out = fake.outFolder() + "/report.json";
        const auto run = test::runScanScript({"--out", out, "--home", h}, fake.sysroot());
        EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ScanReport::decode(file.readAll());
    }

    static std::optional<ScanReport::AppEntry> appAt(const ScanReport& report,
                                                     const QString& path) {
        for (const ScanReport::AppEntry& app :
             report.apps.value_or(std::vector<ScanReport::AppEntry>{}))
            if (app.path == path)
                return app;
        return std::nullopt;
    }

    CleanupRecord run(const QList<CleanupItem>& items) {
        return test::cleanWithToolsIn(items, h, bin, logs.path());
    }

    // Every entry of the home but what the Trash holds, with what tells a
    // change.
    std::map<QString, QByteArray> snapshot() const {
        std::map<QString, QByteArray> seen;
        QDirIterator it(h, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(trash + "/files") || path.startsWith(trash + "/info"))
                continue;
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink()) {
                seen[path] = "link " + QFile::encodeName(info.symLinkTarget());
            } else if (info.isDir()) {
                seen[path] = "folder";
            } else {
                // Moved, rewritten or touched: another inode, size or time.
                struct stat st {};
                ::lstat(QFile::encodeName(path).constData(), &st);
                seen[path] = QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ' ' +
                             QByteArray::number(static_cast<qlonglong>(st.st_size)) + ' ' +
                             QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_sec)) + '.' +
                             QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_nsec));
            }
        }
        return seen;
    }

    // The paths whose entry changed, appeared or went between two snapshots.
    static QStringList changed(const std::map<QString, QByteArray>& before,
                               const std::map<QString, QByteArray>& after) {
        QStringList paths;
        for (const auto& [path, content] : before) {
            const auto now = after.find(path);
            if (now == after.end() || now->second != content)
                paths << path;
        }
        for (const auto& [path, content] : after)
            if (!before.count(path))
                paths << path;
        return paths;
    }

    // What changed lies in one of `gone` (which are gone now).
    static void expectOnly(const QStringList& changes, const QStringList& gone,
                           const std::string& what) {
        for (const QString& path : changes) {
            const bool expected = std::any_of(gone.begin(), gone.end(), [&](const QString& g) {
                return path == g || path.startsWith(g + "/");
            });
            EXPECT_TRUE(expected) << what << ": " << path.toStdString() << " changed";
        }
        for (const QString& path : gone)
            EXPECT_FALSE(QFileInfo::exists(path)) << what << ": " << path.toStdString();
    }
};

// Apps whose desktop entry's id or Name= is the name of a folder the
// desktop, the session, the system or the program keeps: none of those
// folders, in any of the four places, is an app's leftover, nor offered by
// the plan; the apps themselves and their menu entries still go.
TEST_F(UninstallScan, TheDesktopsOwnFoldersAreNoAppsLeftovers) {
    const QStringList names = {"flatpak",
                               "applications",
                               "dconf",
                               "autostart",
                               "Quillmoor",
                               "quillmoor",
                               "systemd",
                               "gnome-shell",
                               "Trash",
                               "keyrings",
                               "fonts",
                               "icons",
                               "mime",
                               "pulse",
                               "kdeglobals",
                               "xdg-desktop-portal",
                               "org.gnome.Settings",
                               "user-dirs.dirs",
                               "recently-used.xbel"};
    QStringList canaries;
    for (int i = 0; i < names.size(); ++i) {
        for (const QString& place : kPlaces) {
            const QString folder = h + place + names[i];
            if (!QFileInfo::exists(folder))
                FakeHome::writeFile(folder + "/canary", 4096);
            canaries << folder;
        }
    }
    struct App {
        QString name;
        QString path;
        QString entry;
    };
    std::vector<App> apps;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = QString::number(i);
        apps.push_back({names[i] + " as id", appImage("ById" + n, names[i], "By id " + n),
                        h + "/.local/share/applications/" + names[i] + ".desktop"});
        apps.push_back({names[i] + " as name", appImage("ByName" + n, "by-name-" + n, names[i]),
                        h + "/.local/share/applications/by-name-" + n + ".desktop"});
    }

    const ScanReport report = scan();
    // The plan offers none of them either.
    const CleanupPlan plan =
        CleanupPlanner(report, {}, Platform::forLinux(), report.hostHome().value_or(h), h).plan();
    for (const auto* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            for (const QString& path : item.paths)
                EXPECT_FALSE(canaries.contains(path)) << path.toStdString();

    const AppUninstaller uninstaller(h, Platform::forLinux(),
                                     AppUninstaller::likelyPersonal(report));
    for (const App& app : apps) {
        const std::string what = app.name.toStdString();
        const std::optional<ScanReport::AppEntry> entry = appAt(report, app.path);
        ASSERT_TRUE(entry) << what;
        // The program's own entry, in any letter case, is never uninstalled.
        if (app.name.startsWith("quillmoor as id", Qt::CaseInsensitive)) {
            EXPECT_FALSE(uninstaller.canUninstall(*entry)) << what;
            continue;
        }
        ASSERT_TRUE(uninstaller.canUninstall(*entry)) << what;
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*entry);
        for (const AppUninstaller::Leftover& leftover : leftovers)
            EXPECT_FALSE(canaries.contains(leftover.path))
                << what << ": " << leftover.path.toStdString();

        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*entry, leftovers));
        for (const CleanupRecord::Entry& done : record.entries)
            EXPECT_EQ(done.outcome, Outcome::done()) << what << ": " << done.itemID.toStdString();
        expectOnly(changed(before, snapshot()), {app.path, app.entry}, what);
    }
}

// A leftover holding a personal store's file, at any depth, or one the scan
// judged likely personal, stays when its app goes, and says why.
TEST_F(UninstallScan, LeftoversHoldingTheUsersOwnDataStay) {
    const struct {
        const char* name;
        const char* file; // below ~/.config/NAME
        const char* why;
    } rows[] = {
        {"Keeper1", "vault.kdbx", "Holds data that KeePass manages, so it stays."},
        {"Keeper2", "a/vault.kdbx", "Holds data that KeePass manages, so it stays."},
        {"Keeper4", "a/b/c/vault.kdbx", "Holds data that KeePass manages, so it stays."},
        {"Keeper7", "a/b/c/d/e/f/coins.wallet", "Holds data that Wallet manages, so it stays."},
    };
    for (const auto& row : rows) {
        FakeHome::writeFile(h + "/.config/" + row.name + "/" + row.file, 4096);
        FakeHome::writeFile(h + "/.cache/" + row.name + "/blob", 8192);
        appImage(row.name, QString("org.example.") + row.name, row.name);
    }
    // Flatpaks: a password database in the data, and a browser's logins that
    // no table names but the scan judges likely personal (a folder no store
    // row names: "chromium" in a Flatpak's config/ is the table's own).
    const QString vault = userFlatpak("org.example.Vault", "Vault");
    FakeHome::writeFile(h + "/.var/app/org.example.Vault/data/vault.kdbx", 4096);
    const QString browser = userFlatpak("org.example.Browser", "Browser");
    FakeHome::writeFile(h + "/.var/app/org.example.Browser/config/webby/Default/Login Data",
                        40 * 1024);
    workingFlatpak();

    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux(),
                                     AppUninstaller::likelyPersonal(report));
    for (const auto& row : rows) {
        const std::optional<ScanReport::AppEntry> app =
            appAt(report, h + "/Apps/" + row.name + ".AppImage");
        ASSERT_TRUE(app) << row.name;
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
        std::map<QString, QString> why;
        for (const AppUninstaller::Leftover& leftover : leftovers)
            why[leftover.path] = leftover.keptBecause;
        const QString config = h + "/.config/" + row.name;
        const QString cache = h + "/.cache/" + row.name;
        const QString entry = h + "/.local/share/applications/org.example." + row.name + ".desktop";
        EXPECT_EQ(why[config], row.why) << row.name;
        EXPECT_EQ(why[cache], "") << row.name;
        EXPECT_TRUE(why.count(cache) && why.count(entry)) << row.name;

        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*app, leftovers));
        EXPECT_EQ(record.entries.size(), 3u) << row.name;
        expectOnly(changed(before, snapshot()), {app->path, cache, entry}, row.name);
        EXPECT_TRUE(QFileInfo::exists(config + "/" + row.file)) << row.name;
    }

    const struct {
        QString deploy;
        QString data;
        const char* why;
    } flatpaks[] = {
        {vault, h + "/.var/app/org.example.Vault", "Holds data that KeePass manages, so it stays."},
        {browser, h + "/.var/app/org.example.Browser",
         "Likely holds your own messages, notes or logins, so it stays."},
    };
    for (const auto& row : flatpaks) {
        const std::optional<ScanReport::AppEntry> app = appAt(report, row.deploy);
        ASSERT_TRUE(app) << row.data.toStdString();
        ASSERT_TRUE(uninstaller.canUninstall(*app));
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
        ASSERT_EQ(leftovers.size(), 1);
        EXPECT_EQ(leftovers[0].path, row.data);
        EXPECT_EQ(leftovers[0].keptBecause, row.why);
        const QList<CleanupItem> items = uninstaller.items(*app, leftovers);
        ASSERT_EQ(items.size(), 1) << "only the app goes";
        const auto before = snapshot();
        const CleanupRecord record = run(items);
        EXPECT_EQ(record.entries[0].outcome, Outcome::done());
        expectOnly(changed(before, snapshot()), {row.deploy}, row.data.toStdString());
    }
}

// When the app stays (flatpak fails, flatpak says it worked but didn't, the
// AppImage can't be moved), its leftovers aren't touched and say why.
TEST_F(UninstallScan, LeftoversGoOnlyWhenTheAppWent) {
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    const QString data = h + "/.var/app/org.example.Notes";
    FakeHome::writeFile(data + "/config/settings.ini", 4096);
    const QString paint = appImage("Paint", "org.example.Paint", "Paint");
    FakeHome::writeFile(h + "/.config/Paint/settings", 4096);
    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux());

    const struct {
        const char* name;
        QByteArray flatpak;
        Outcome app;
    } flatpakRows[] = {
        {"flatpak fails", "echo 'error: org.example.Notes is running' >&2; exit 1",
         Outcome::failed("flatpak stopped with an error. error: org.example.Notes is running")},
        {"flatpak lies", "exit 0", Outcome::failed("flatpak finished but the app is still there.")},
    };
    const std::optional<ScanReport::AppEntry> notesApp = appAt(report, notes);
    ASSERT_TRUE(notesApp);
    for (const auto& row : flatpakRows) {
        flatpak(row.flatpak);
        const auto before = snapshot();
        const CleanupRecord record =
            run(uninstaller.items(*notesApp, uninstaller.leftovers(*notesApp)));
        ASSERT_EQ(record.entries.size(), 2u) << row.name;
        EXPECT_EQ(record.entries[0].outcome, row.app) << row.name;
        EXPECT_EQ(record.entries[1].outcome, Outcome::failed("Kept because Notes is still there."))
            << row.name;
        EXPECT_EQ(changed(before, snapshot()), QStringList{}) << row.name;
    }

    // The AppImage turned into a link after the panel looked: it is left
    // alone, and so is everything it left.
    const std::optional<ScanReport::AppEntry> paintApp = appAt(report, paint);
    ASSERT_TRUE(paintApp);
    const QList<CleanupItem> items = uninstaller.items(*paintApp, uninstaller.leftovers(*paintApp));
    ASSERT_EQ(items.size(), 3);
    ASSERT_TRUE(QFile::rename(paint, h + "/Apps/Paint.real"));
    ASSERT_TRUE(QFile::link(h + "/Apps/Paint.real", paint));
    const auto before = snapshot();
    const CleanupRecord record = run(items);
    ASSERT_EQ(record.entries.size(), 3u);
    EXPECT_EQ(record.entries[0].outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(record.entries[1].outcome, Outcome::failed("Kept because Paint is still there."));
    EXPECT_EQ(record.entries[2].outcome, Outcome::failed("Kept because Paint is still there."));
    EXPECT_EQ(changed(before, snapshot()), QStringList{});
}

// A Flatpak that went before the run is already gone: nothing was freed.
TEST_F(UninstallScan, AFlatpakGoneBeforeTheRunIsAlreadyGone) {
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    FakeHome::writeFile(h + "/.var/app/org.example.Notes/config/settings.ini", 4096);
    const ScanReport report = scan();
    const std::optional<ScanReport::AppEntry> app = appAt(report, notes);
    ASSERT_TRUE(app);
    const AppUninstaller uninstaller(h, Platform::forLinux());
    const QList<CleanupItem> items = uninstaller.items(*app, uninstaller.leftovers(*app));
    ASSERT_TRUE(QDir(notes).removeRecursively());
    flatpak("echo called > '" + QFile::encodeName(fake.root()) + "/called'; exit 1");
    const CleanupRecord record = run(items);
    ASSERT_EQ(record.entries.size(), 2u);
    EXPECT_EQ(record.entries[0].outcome, Outcome::alreadyGone());
    EXPECT_EQ(record.entries[0].bytes, 0);
    EXPECT_EQ(record.freedBytes(), 0);
    EXPECT_FALSE(QFileInfo::exists(fake.root() + "/called")) << "flatpak had nothing to do";
    // The app isn't there: its data goes.
    EXPECT_EQ(record.entries[1].outcome, Outcome::done());
}

// A Flatpak's files are links into its installation's object store, which
// the uninstall prunes: what it freed is what left the whole installation,
// and an object a runtime still uses frees nothing.
TEST_F(UninstallScan, AFlatpaksUninstallFreesWhatLeftItsInstallation) {
    const QString installation = h + "/.local/share/flatpak";
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    const QString files = notes + "/x86_64/stable/abc/files";
    QFile::remove(files + "/bin/app");
    const QString objects = installation + "/repo/objects";
    const QString runtime = installation + "/runtime/org.example.Platform/x86_64/1/def/files";
    const struct {
        const char* object;
        const char* name; // below the app's files/
        bool runtimeToo;
    } links[] = {
        {"aa/1.file", "bin/app", false},
        {"bb/2.file", "share/notes/data.db", false},
        {"cc/3.file", "lib/libshared.so", true},
    };
    QStringList freed = {notes,
                         notes + "/x86_64",
                         notes + "/x86_64/stable",
                         notes + "/x86_64/stable/active",
                         notes + "/x86_64/stable/abc",
                         files,
                         files + "/bin",
                         files + "/share",
                         files + "/share/notes",
                         files + "/lib"};
    for (const auto& link : links) {
        const QString object = objects + "/" + link.object;
        FakeHome::writeFile(object, 96 * 1024);
        test::hardLink(object, files + "/" + link.name);
        if (link.runtimeToo)
            test::hardLink(object, runtime + "/" + link.name);
        else
            freed << object;
    }
    const qint64 expected = test::blocksOf(freed);
    // Removes the app's deploy, then prunes the objects nothing else uses.
    flatpak("rm -rf \"" + QFile::encodeName(h) + "/.local/share/flatpak/app/$4\" && find \"" +
            QFile::encodeName(objects) + "\" -type f -links 1 -delete");
    const ScanReport report = scan();
    const std::optional<ScanReport::AppEntry> app = appAt(report, notes);
    ASSERT_TRUE(app);
    const AppUninstaller uninstaller(h, Platform::forLinux());

    const CleanupRecord record = run({uninstaller.items(*app, {}).first()});
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries[0].outcome, Outcome::done());
    EXPECT_EQ(record.entries[0].bytes, expected);
    EXPECT_EQ(record.freedBytes(), expected);
    EXPECT_FALSE(QFileInfo::exists(objects + "/aa/1.file"));
    EXPECT_TRUE(QFileInfo::exists(runtime + "/lib/libshared.so"));
    EXPECT_TRUE(QFileInfo::exists(objects + "/cc/3.file"));
}

// Only real AppImages that are the user's are apps: not a file merely named
// so, nor one in the Trash, in a personal store or reached through a link.
TEST_F(UninstallScan, OnlyRealAppImagesOfTheUsersOwnAreApps) {
    const QString outside = fake.root() + "/elsewhere";
    FakeHome::writeAppImage(outside + "/Linked.AppImage", 8192);
    ASSERT_TRUE(QFile::link(outside, h + "/Linked"));
    const QString otherHome = fake.sysroot() + "/home/bob";
    FakeHome::writeAppImage(otherHome + "/Apps/Bobs.AppImage", 8192);
    ASSERT_TRUE(QFile::link(otherHome + "/Apps", h + "/Bob"));
    const QString pdf = h + "/Apps/Report.AppImage";
    FakeHome::writeText(pdf, "%PDF-1.4\n" + QByteArray(4096, 'x'));
    const QString elfOnly = h + "/Apps/Tool.AppImage";
    FakeHome::writeText(elfOnly, QByteArray("\x7f"
                                            "ELF\x02\x01\x01\x00\x00\x00\x00",
                                            11) +
                                     QByteArray(4096, '\0'));
    const QString trashed = trash + "/files/Old.AppImage";
    FakeHome::writeAppImage(trashed, 8192);
    const QString inStore = h + "/.config/google-chrome/Helper.AppImage";
    FakeHome::writeAppImage(inStore, 8192);
    const QString typeOne = h + "/Apps/Classic.AppImage";
    FakeHome::writeAppImage(typeOne, 8192, 1);
    const QString typeTwo = h + "/Apps/Modern.AppImage";
    FakeHome::writeAppImage(typeTwo, 8192);

    const struct {
        const char* name;
        QString path;
        bool app;
    } rows[] = {
        {"through a link to a folder outside the home", h + "/Linked/Linked.AppImage", false},
        {"through a link to another account's home", h + "/Bob/Bobs.AppImage", false},
        {"a document named like an AppImage", pdf, false},
        {"an ELF without the AppImage type", elfOnly, false},
        {"in the Trash", trashed, false},
        {"in a browser's profile", inStore, false},
        {"type 1", typeOne, true},
        {"type 2", typeTwo, true},
    };
    for (const auto& row : rows)
        FakeHome::writeText(h + "/.local/share/applications/" +
                                QFileInfo(row.path).completeBaseName() + ".desktop",
                            desktopEntry(QFileInfo(row.path).completeBaseName(), row.path));
    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux());
    for (const auto& row : rows) {
        EXPECT_EQ(appAt(report, row.path).has_value(), row.app) << row.name;
        ScanReport::AppEntry entry;
        entry.path = row.path;
        entry.kind = QStringLiteral("appimage");
        EXPECT_EQ(uninstaller.canUninstall(entry), row.app) << row.name;
    }
}

// The controls: a plain AppImage with its config and cache folders and both
// its menu entries, and a user Flatpak with its data, go whole.
TEST_F(UninstallScan, AnAppAndItsOwnLeftoversGoWhole) {
    const QString paint = appImage("Paint", "org.example.Paint", "Paint");
    FakeHome::writeText(h + "/.local/share/applications/paint-safe-mode.desktop",
                        desktopEntry("Paint (safe mode)", paint));
    FakeHome::writeFile(h + "/.config/Paint/settings.ini", 4096);
    FakeHome::writeFile(h + "/.cache/Paint/tiles/1", 64 * 1024);
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    FakeHome::writeFile(h + "/.var/app/org.example.Notes/data/notes.txt", 8192);
    workingFlatpak();
    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux(),
                                     AppUninstaller::likelyPersonal(report));
    const struct {
        const char* name;
        QString app;
        QStringList leftovers;
    } rows[] = {
        {"AppImage",
         paint,
         {h + "/.config/Paint", h + "/.cache/Paint",
          h + "/.local/share/applications/org.example.Paint.desktop",
          h + "/.local/share/applications/paint-safe-mode.desktop"}},
        {"user Flatpak", notes, {h + "/.var/app/org.example.Notes"}},
    };
    for (const auto& row : rows) {
        const std::optional<ScanReport::AppEntry> app = appAt(report, row.app);
        ASSERT_TRUE(app) << row.name;
        ASSERT_TRUE(uninstaller.canUninstall(*app)) << row.name;
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
        QStringList found;
        for (const AppUninstaller::Leftover& leftover : leftovers) {
            found << leftover.path;
            EXPECT_EQ(leftover.keptBecause, "") << leftover.path.toStdString();
        }
        QStringList expected = row.leftovers;
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << row.name;
        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*app, leftovers));
        ASSERT_EQ(record.entries.size(), static_cast<qsizetype>(expected.size()) + 1) << row.name;
        for (const CleanupRecord::Entry& entry : record.entries)
            EXPECT_EQ(entry.outcome, Outcome::done()) << row.name << entry.itemID.toStdString();
        expectOnly(changed(before, snapshot()), QStringList{row.app} + expected, row.name);
    }
}

} // namespace
