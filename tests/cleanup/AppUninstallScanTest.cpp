// Uninstalling apps the real scanner found in a fake home, with the real
// uninstaller and executor (only flatpak is a fake, on a tool path of the
// test's own): an uninstall takes the app and its own leftovers and nothing
// else, and every outcome says what happened on the disk.

#include "ToolFolderRun.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/CleanupPlanner.h"
#include "cleanup/PathRule.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/MeasureTrees.h"
#include "testkit/standins/SettableClock.h"

#include <QCryptographicHash>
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

// The four folders under the home where apps keep config, data, state and cache; each begins and
// ends with a slash, so h + place + name is a whole path. The first test builds 19 names in each
// of them, 76 canary folders.
const QStringList kPlaces = {"/.config/", "/.local/share/", "/.local/state/", "/.cache/"};

// A minimal menu entry that starts `exec`: the path is quoted and put in the file system's
// encoding, then %U, and Name= carries `name` as UTF-8. An entry like this that starts an app is
// counted among its leftovers, as the safe-mode entry of the last test shows.
QByteArray desktopEntry(const QString& name, const QString& exec) {
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=\"" +
           QFile::encodeName(exec) + "\" %U\n";
}

// Each test gets a fresh fake Linux home and its own log folder. The members are set up in the
// order written, so h, bin and trash, which read fake, must stay declared after it.
class UninstallScan : public testing::Test {
protected:
    FakeHome fake{FakeHome::Layout::Linux};
    // The executor's log folder, handed to every run.
    QTemporaryDir logs;
    QString h = fake.home();
    // The tool folder given to the executor, where the fake flatpak script is written.
    QString bin = fake.root() + "/tools";
    // Snapshots leave out what lies under its files and info folders, so whatever a run moves
    // there counts only as gone from where it was.
    QString trash = h + "/.local/share/Trash";

    // A flatpak that does nothing and succeeds, so a test that never sets its own body still has
    // one on the tool path. It removes nothing, which the "flatpak lies" row of
    // LeftoversGoOnlyWhenTheAppWent relies on.
    void SetUp() override { flatpak("exit 0"); }

    // An AppImage in ~/Apps started by the home's desktop entry `id`.
    QString appImage(const QString& file, const QString& id, const QString& name) {
        // The file is named by `file` but the entry by `id`, so the first test can give an entry
        // an id like "dconf" while its AppImage is ById2.AppImage. The returned path is the one
        // the scan lists the app under.
        const QString path = h + "/Apps/" + file + ".AppImage";
        FakeHome::writeAppImage(path, 64 * 1024);
        FakeHome::writeText(h + "/.local/share/applications/" + id + ".desktop",
                            desktopEntry(name, path));
        return path;
    }

    // A Flatpak of the user's installation, shown in the menu, with its data.
    QString userFlatpak(const QString& id, const QString& name) {
        // The deploy folder of the user's installation, returned as the path the scan is expected
        // to list the app under.
        const QString deploy = h + "/.local/share/flatpak/app/" + id;
        // One file in a commit folder and an empty active folder beside it, below the arch and
        // branch folders; the freed-bytes test later swaps this file for hard links.
        FakeHome::writeFile(deploy + "/x86_64/stable/abc/files/bin/app", 8192);
        EXPECT_TRUE(QDir().mkpath(deploy + "/x86_64/stable/active"));
        // The exported menu entry starts the app with "flatpak run" and its id.
        FakeHome::writeText(h + "/.local/share/flatpak/exports/share/applications/" + id +
                                ".desktop",
                            "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                                "\nExec=/usr/bin/flatpak run " + id.toUtf8() + "\n");
        return deploy;
    }

    // The fake flatpak: records its call, then runs `body`.
    void flatpak(const QByteArray& body) {
        // Each call rewrites the whole script, so the body set last is the one every later run
        // meets; without the shebang line the script couldn't be executed directly.
        FakeHome::writeText(bin + "/flatpak", "#!/bin/sh\n" + body + "\n");
        // Owner may read, write and run it; without the execute bit the executor couldn't start
        // it.
        QFile::setPermissions(bin + "/flatpak",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A flatpak that removes what it is asked to, as the real one does.
    void workingFlatpak() {
        // Removes the deploy folder named by the fourth argument and succeeds, so it works only if
        // the uninstaller passes the app id fourth. The home is put in the file system's encoding
        // and quoted for the shell.
        flatpak("rm -rf \"" + QFile::encodeName(h) + "/.local/share/flatpak/app/$4\"; exit 0");
    }

    // Runs the scan script on the fake home and its system root, writes the report as JSON into
    // the fake's out folder and decodes it. A failed run or an unreadable report fails the test,
    // but decode still gets whatever was read.
    ScanReport scan() {
        const QString out = fake.outFolder() + "/report.json";
        const auto run = test::runScanScript({"--out", out, "--home", h}, fake.sysroot());
        // The script's error output is shown with the failure.
        EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ScanReport::decode(file.readAll());
    }

    // Finds the scanned app whose path is `path`, comparing whole paths exactly. A report without
    // an apps list counts as empty, and nullopt means the scan didn't take that path for an app.
    static std::optional<ScanReport::AppEntry> appAt(const ScanReport& report,
                                                     const QString& path) {
        for (const ScanReport::AppEntry& app :
             report.apps.value_or(std::vector<ScanReport::AppEntry>{}))
            if (app.path == path)
                return app;
        return std::nullopt;
    }

    // Runs the items with the real executor in the fake home, with this fixture's tool folder on
    // its path and its log folder.
    CleanupRecord run(const QList<CleanupItem>& items) {
        return test::cleanWithToolsIn(items, h, bin, logs.path());
    }

    // Every entry of the home but what the Trash holds, with what tells a
    // change.
    std::map<QString, QByteArray> snapshot() const {
        // Ordered by path, so two snapshots can be compared key by key.
        std::map<QString, QByteArray> seen;
        // Hidden and System take in dot folders and special files; without FollowSymlinks a linked
        // folder isn't walked into, only recorded as a link.
        QDirIterator it(h, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // An item moved to the Trash leaves its old path, which still counts as a change; its
            // copy in the Trash doesn't.
            if (path.startsWith(trash + "/files") || path.startsWith(trash + "/info"))
                continue;
            const QFileInfo info = it.fileInfo();
            // Checked before isDir, which follows links: a link to a folder is recorded by its
            // target, so repointing it shows as a change.
            if (info.isSymLink()) {
                seen[path] = "link " + QFile::encodeName(info.symLinkTarget());
            } else if (info.isDir()) {
                // A folder counts only by being there; its own time isn't compared, so an entry
                // added inside shows as that entry, not as the folder.
                seen[path] = "folder";
            } else {
                // Moved, rewritten or touched: another inode, size or time.
                struct stat st {};
                ::lstat(QFile::encodeName(path).constData(), &st);
                // From lstat, so a link isn't followed: inode, size and modification time to the
                // nanosecond, plus the content hash for a regular file of at most kHashedBytes. A
                // file rewritten in place keeps its inode but changes its time or hash; one
                // renamed over keeps the path but gets another inode.
                seen[path] = QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ' ' +
                             QByteArray::number(static_cast<qlonglong>(st.st_size)) + ' ' +
                             QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_sec)) + '.' +
                             QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_nsec)) + ' ' +
                             (S_ISREG(st.st_mode) && st.st_size <= kHashedBytes ? contentHash(path)
                                                                                : QByteArray());
            }
        }
        return seen;
    }

    // Files up to this size are hashed too: the canaries, settings and
    // stores (the large fixtures of the fake home are told by their inode).
    static constexpr qint64 kHashedBytes = 1 << 20;

    // What a readable file holds, hashed; nothing for one that can't be read.
    static QByteArray contentHash(const QString& path) {
        // Hashes the file's whole content with SHA-256 and gives it in hex.
        QFile file(path);
        // An unreadable file gives an empty hash, so its entry rests on inode, size and time.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result().toHex();
    }

    // The paths whose entry changed, appeared or went between two snapshots.
    static QStringList changed(const std::map<QString, QByteArray>& before,
                               const std::map<QString, QByteArray>& after) {
        // First every path that went or whose value differs, then every path new in `after`; a
        // path is listed once, and an unchanged home gives an empty list, which the swap tests
        // compare against.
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
        // A change is expected when it is one of `gone` or lies below one; the added slash keeps
        // ~/.config/Paint2 from passing for ~/.config/Paint.
        for (const QString& path : changes) {
            const bool expected = std::any_of(gone.begin(), gone.end(), [&](const QString& g) {
                return path == g || path.startsWith(g + "/");
            });
            EXPECT_TRUE(expected) << what << ": " << path.toStdString() << " changed";
        }
        // Every path named in `gone` must be missing afterwards, so naming one that stayed fails
        // even if nothing changed.
        for (const QString& path : gone)
            EXPECT_FALSE(QFileInfo::exists(path)) << what << ": " << path.toStdString();
    }
};

// Apps whose desktop entry's id or Name= is the name of a folder the
// desktop, the session, the system or the program keeps: none of those
// folders, in any of the four places, is an app's leftover, nor offered by
// the plan; the apps themselves and their menu entries still go.
TEST_F(UninstallScan, TheDesktopsOwnFoldersAreNoAppsLeftovers) {
    // Names the desktop, the session, the system or the program keep folders under; each serves
    // twice below, once as an app's entry id and once as its Name=.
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
    // 19 names in 4 places give 76 canary folders; a folder the fake home already has is left as
    // it is and still counts as a canary.
    for (int i = 0; i < names.size(); ++i) {
        for (const QString& place : kPlaces) {
            const QString folder = h + place + names[i];
            if (!QFileInfo::exists(folder))
                FakeHome::writeFile(folder + "/canary", 4096);
            canaries << folder;
        }
    }
    // An app of this test: its label for messages, its AppImage and the menu entry that starts it.
    struct App {
        QString name;
        QString path;
        QString entry;
    };
    std::vector<App> apps;
    // Two apps per name. For names[2], "dconf", "dconf as id" is ById2.AppImage started by
    // dconf.desktop and named "By id 2", and "dconf as name" is ByName2.AppImage started by
    // by-name-2.desktop and named dconf; 38 apps in all.
    for (int i = 0; i < names.size(); ++i) {
        const QString n = QString::number(i);
        apps.push_back({names[i] + " as id", appImage("ById" + n, names[i], "By id " + n),
                        h + "/.local/share/applications/" + names[i] + ".desktop"});
        apps.push_back({names[i] + " as name", appImage("ByName" + n, "by-name-" + n, names[i]),
                        h + "/.local/share/applications/by-name-" + n + ".desktop"});
    }

    // One scan for all 38; the uninstalls below run one after another in the same home without
    // scanning again.
    const ScanReport report = scan();
    // The plan offers none of them either.
    const CleanupPlan plan =
        CleanupPlanner(report, {}, Platform::forLinux(), report.hostHome().value_or(h), h).plan();
    // Both the plan's items and its large files, path by path.
    for (const auto* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            for (const QString& path : item.paths)
                EXPECT_FALSE(canaries.contains(path)) << path.toStdString();

    // Given what the scan judged likely personal.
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
        // For each other app, none of its leftovers is a canary, every item of its uninstall is
        // done, and only its AppImage and its menu entry changed, so all 76 canaries stay as they
        // were.
        ASSERT_TRUE(uninstaller.canUninstall(*entry)) << what;
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*entry);
        for (const AppUninstaller::Leftover& leftover : leftovers)
            EXPECT_FALSE(canaries.contains(leftover.path))
                << what << ": " << leftover.path.toStdString();

        // Taken for each app, so earlier uninstalls don't count as changes of this one.
        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*entry, leftovers));
        for (const CleanupRecord::Entry& done : record.entries)
            EXPECT_EQ(done.outcome, Outcome::done()) << what << ": " << done.itemID.toStdString();
        expectOnly(changed(before, snapshot()), {app.path, app.entry}, what);
    }
}

// A folder named after an app is its own only when no other program answers
// to that name. Desktops and sessions are the table's (never a leftover);
// programs installed in the fake system root, in the user's menu or bin, as
// a Flatpak, a snap or a package keep their folders, and the panel says
// whose they are; with nothing installed under a name its folders go.
TEST_F(UninstallScan, AFolderAnotherProgramAnswersToStays) {
    // The fake system root, where the other programs are installed.
    const QString s = fake.sysroot();
    // How a row's name is answered: by a desktop (nothing is written for it), a program, a system
    // menu entry, a system Flatpak, a snap, a dpkg package, something of the user's own, or
    // nothing at all.
    enum class Installed { Desktop, Program, Entry, Flatpak, Snap, Package, UserMenu, Nothing };
    const struct {
        QString name; // the AppImage's Name=, and its folders' names
        Installed installed;
        QString install; // what is installed: a path below the root, an id
        QString usedBy;  // the other program, as the panel names it
    } rows[] = {
        {"cosmic", Installed::Desktop, {}, {}},
        {"sway", Installed::Desktop, {}, {}},
        {"hypr", Installed::Desktop, {}, {}},
        {"niri", Installed::Desktop, {}, {}},
        {"labwc", Installed::Desktop, {}, {}},
        {"waybar", Installed::Desktop, {}, {}},
        {"wayfire", Installed::Desktop, {}, {}},
        {"river", Installed::Desktop, {}, {}},
        {"awesome", Installed::Desktop, {}, {}},
        {"bspwm", Installed::Desktop, {}, {}},
        {"qtile", Installed::Desktop, {}, {}},
        {"budgie-desktop", Installed::Desktop, {}, {}},
        {"qt5ct", Installed::Desktop, {}, {}},
        {"qt6ct", Installed::Desktop, {}, {}},
        {"Kvantum", Installed::Desktop, {}, {}},
        {"xsettingsd", Installed::Desktop, {}, {}},
        {"konsole", Installed::Desktop, {}, {}},
        {"klipper", Installed::Desktop, {}, {}},
        {"kactivitymanagerd", Installed::Desktop, {}, {}},
        {"kglobalshortcutsrc", Installed::Desktop, {}, {}},
        {"task", Installed::Program, "/usr/bin/task", "task"},
        {"Fish", Installed::Program, "/bin/fish", "fish"},
        {"direnv", Installed::Program, "/usr/local/bin/direnv", "direnv"},
        {"fortune", Installed::Program, "/usr/games/fortune", "fortune"},
        {"sudoers", Installed::Program, "/usr/sbin/sudoers", "sudoers"},
        {"okular", Installed::Entry, "org.kde.okular", "Okular"},
        {"Kate", Installed::Entry, "org.kde.kate", "Kate"},
        {"easyeffects", Installed::Flatpak, "com.github.wwmm.easyeffects",
         "com.github.wwmm.easyeffects"},
        {"hello", Installed::Snap, "hello", "hello"},
        {"beets", Installed::Package, "beets", "beets"},
        {"Notely", Installed::UserMenu, "notely", "Notely"},
        {"glow", Installed::UserMenu, "glow", "glow"},
        // An app's own names, and a wildcard of the table no longer takes
        // a desktop's namesake apps.
        {"Paint", Installed::Nothing, {}, {}},
        {"kdenlive", Installed::Nothing, {}, {}},
        {"kdevelop", Installed::Nothing, {}, {}},
        {"gnome-builder", Installed::Nothing, {}, {}},
    };
    // What the second round deletes so that nothing answers any more; the snap is never in it.
    QStringList installedPaths;
    for (const auto& row : rows) {
        switch (row.installed) {
        case Installed::Program:
            // A bare shell script at that path below the root.
            FakeHome::writeText(s + row.install, "#!/bin/sh\n");
            installedPaths << s + row.install;
            break;
        // A system menu entry named usedBy whose Exec is the id's last dot part: "org.kde.kate"
        // gives Exec=kate.
        case Installed::Entry: {
            const QString entry = s + "/usr/share/applications/" + row.install + ".desktop";
            FakeHome::writeText(entry,
                                "[Desktop Entry]\nType=Application\nName=" + row.usedBy.toUtf8() +
                                    "\nExec=" + row.install.section('.', -1).toUtf8() + " %U\n");
            installedPaths << entry;
            break;
        }
        // A file deep in the system installation's app folder; the whole app folder is what round
        // two removes.
        case Installed::Flatpak:
            FakeHome::writeFile(s + "/var/lib/flatpak/app/" + row.install + "/x86_64/stable/a/f",
                                10);
            installedPaths << s + "/var/lib/flatpak/app/" + row.install;
            break;
        case Installed::Snap:
            // Nothing is written: the fake root must already hold /snap/hello, and as nothing
            // records it, it stays installed in round two.
            ASSERT_TRUE(QFileInfo::exists(s + "/snap/" + row.install)) << "the fake root's snap";
            break;
        case Installed::Package:
            // The status lists another package that is only deinstalled with its config files
            // left, then the row's one as installed; with a single Package row, writing the file
            // whole loses nothing.
            FakeHome::writeText(s + "/var/lib/dpkg/status",
                                "Package: other\nStatus: deinstall ok config-files\n\nPackage: " +
                                    row.install.toUtf8() +
                                    "\nStatus: install ok installed\nVersion: 1.0\n");
            installedPaths << s + "/var/lib/dpkg/status";
            break;
        case Installed::UserMenu:
            // The user's own: another menu entry, a program in ~/.local/bin.
            if (row.name == "glow") {
                FakeHome::writeText(h + "/.local/bin/glow", "#!/bin/sh\n");
                installedPaths << h + "/.local/bin/glow";
            } else {
                FakeHome::writeText(h + "/.local/share/applications/" + row.install + ".desktop",
                                    desktopEntry(row.usedBy, "/opt/notely/notely"));
                installedPaths << h + "/.local/share/applications/" + row.install + ".desktop";
            }
            break;
        // Nothing is installed for these.
        case Installed::Desktop:
        case Installed::Nothing:
            break;
        }
    }
    std::vector<QString> apps;
    QStringList canaries;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QString n = QString::number(i);
        // App<i>.AppImage started by org.example.App<i>.desktop, whose Name= is the row's name.
        apps.push_back(appImage("App" + n, "org.example.App" + n, rows[i].name));
        // Its folders in the cases apps spell them.
        for (const QString& folder :
             {h + "/.config/" + rows[i].name, h + "/.local/state/" + rows[i].name.toLower(),
              h + "/.cache/" + rows[i].name.toLower()}) {
            if (!QFileInfo::exists(folder))
                FakeHome::writeText(folder + "/canary", "canary of " + folder.toUtf8());
        }
    }
    // A program in ~/.local/bin that is the app itself (a link to it) is
    // no other program.
    ASSERT_TRUE(QDir().mkpath(h + "/.local/bin"));
    // apps[std::size(rows) - 4] is the first of the four Nothing rows, Paint, at index 32 of 36.
    // The link ~/.local/bin/paint points at its own AppImage and must not count as another
    // program, so Paint's folders still go.
    ASSERT_TRUE(QFile::link(apps[std::size(rows) - 4], h + "/.local/bin/paint"));
    // Scanned once, with every namesake installed; round two keeps this report.
    const ScanReport report = scan();

    // Round one with everything installed; round two after deleting what installedPaths recorded,
    // when only the snap still answers.
    for (const bool stillInstalled : {true, false}) {
        if (!stillInstalled) {
            for (const QString& path : installedPaths)
                ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively()
                                                    : QFile::remove(path));
        }
        // Made again in each round, after the removals, with the fake root to look for namesakes
        // in and no likely-personal set.
        const AppUninstaller uninstaller(h, Platform::forLinux(), {}, s);
        for (size_t i = 0; i < std::size(rows); ++i) {
            const auto& row = rows[i];
            const std::string what = row.name.toStdString() + (stillInstalled ? "" : " (removed)");
            const QString config = h + "/.config/" + row.name;
            const QString data = h + "/.local/state/" + row.name.toLower();
            const QString cache = h + "/.cache/" + row.name.toLower();
            const std::optional<ScanReport::AppEntry> app = appAt(report, apps[i]);
            ASSERT_TRUE(app) << what;
            ASSERT_TRUE(uninstaller.canUninstall(*app)) << what;
            const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
            // Leftover path to its reason; a folder the uninstaller didn't list has no key.
            std::map<QString, QString> why;
            for (const AppUninstaller::Leftover& leftover : leftovers)
                why[leftover.path] = leftover.keptBecause;
            // A snap stays installed (the fake root's own).
            const bool answered = row.installed != Installed::Desktop &&
                                  row.installed != Installed::Nothing &&
                                  (stillInstalled || row.installed == Installed::Snap);
            // gone[0] is the AppImage and gone[1] its menu entry; the folders that should go are
            // added after them.
            QStringList gone = {app->path, h + "/.local/share/applications/org.example.App" +
                                               QString::number(i) + ".desktop"};
            for (const QString& folder : {config, data, cache}) {
                // A desktop's folder isn't a leftover at all, and as it isn't in gone, it must
                // stay untouched.
                if (row.installed == Installed::Desktop) {
                    EXPECT_FALSE(why.count(folder)) << what << ": " << folder.toStdString();
                } else if (answered) {
                    // Listed but kept, naming the other program as the panel shows it: "Also used
                    // by task, so it stays."
                    EXPECT_EQ(why[folder], "Also used by " + row.usedBy + ", so it stays.")
                        << what << ": " << folder.toStdString();
                } else {
                    // Listed with no reason: an unlisted folder gives "missing", which fails the
                    // check, and a kept one gives its reason, which fails too.
                    EXPECT_EQ(why.count(folder) ? why[folder] : "missing", "")
                        << what << ": " << folder.toStdString();
                    gone << folder;
                }
            }
            const auto before = snapshot();
            const CleanupRecord record = run(uninstaller.items(*app, leftovers));
            // Every item done; the kept folders make none.
            for (const CleanupRecord::Entry& entry : record.entries)
                EXPECT_EQ(entry.outcome, Outcome::done()) << what << entry.itemID.toStdString();
            expectOnly(changed(before, snapshot()), gone, what);
            // Put back for the second round.
            if (stillInstalled) {
                FakeHome::writeAppImage(app->path, 64 * 1024);
                FakeHome::writeText(gone[1], desktopEntry(row.name, app->path));
                for (const QString& folder : gone.mid(2))
                    FakeHome::writeText(folder + "/canary", "canary of " + folder.toUtf8());
            }
        }
    }
}

// A leftover that can't be looked into whole stays: a store's file deeper
// than the search goes, or in another letter case.
TEST_F(UninstallScan, ALeftoverNotSeenWholeStays) {
    // The two reasons expected: a store the search found, and a folder it couldn't see whole.
    const QString keepass = "Holds data that KeePass manages, so it stays.";
    const QString unseen = "Quillmoor couldn't look inside all of it, so it stays.";
    struct Row {
        QString name;
        QString file; // below ~/.config/NAME
        QString why;
    };
    std::vector<Row> rows;
    // For depth d the file lies below d - 1 folders, d1/ to d(d-1)/; depth 33 is
    // d1/…/d32/vault.kdbx. Depths 31 and 32 are found as the store's; 33 to 40 get the "couldn't
    // look inside" reason, and stay just as well.
    for (int depth = 31; depth <= 40; ++depth) {
        QString below;
        for (int level = 1; level < depth; ++level)
            below += "d" + QString::number(level) + "/";
        // The search looks 32 levels down; deeper it can't tell.
        rows.push_back({"Deep" + QString::number(depth), below + "vault.kdbx",
                        depth <= 32 ? keepass : unseen});
    }
    // A store's file in upper case is still found: Vault.KDBX one folder down, WALLET.DAT at the
    // top.
    rows.push_back({"Upper", "sub/Vault.KDBX", keepass});
    rows.push_back({"Coins", "WALLET.DAT", "Holds data that Wallet manages, so it stays."});
    // Each row gets the store's file in ~/.config/NAME, an 8 KiB blob in ~/.cache/NAME, and an
    // AppImage named NAME started by org.example.NAME.desktop.
    for (const Row& row : rows) {
        FakeHome::writeText(h + "/.config/" + row.name + "/" + row.file, "secret");
        FakeHome::writeFile(h + "/.cache/" + row.name + "/blob", 8192);
        appImage(row.name, "org.example." + row.name, row.name);
    }
    const ScanReport report = scan();
    // With the fake root and no likely-personal set, so only the stores and the depth keep a
    // folder.
    const AppUninstaller uninstaller(h, Platform::forLinux(), {}, fake.sysroot());
    for (const Row& row : rows) {
        const std::string what = row.name.toStdString();
        const std::optional<ScanReport::AppEntry> app =
            appAt(report, h + "/Apps/" + row.name + ".AppImage");
        ASSERT_TRUE(app) << what;
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
        std::map<QString, QString> why;
        for (const AppUninstaller::Leftover& leftover : leftovers)
            why[leftover.path] = leftover.keptBecause;
        const QString config = h + "/.config/" + row.name;
        const QString cache = h + "/.cache/" + row.name;
        // operator[] gives an empty reason for an unlisted path, so a config folder missing from
        // the leftovers fails here too; the cache must be listed with no reason.
        EXPECT_EQ(why[config], row.why) << what;
        EXPECT_EQ(why[cache], "") << what;
        const auto before = snapshot();
        // The record isn't checked, only what changed: the AppImage, the cache and the menu entry
        // go, and the config folder with its file stays.
        run(uninstaller.items(*app, leftovers));
        expectOnly(changed(before, snapshot()),
                   {app->path, cache,
                    h + "/.local/share/applications/org.example." + row.name + ".desktop"},
                   what);
    }
}

// An AppImage that is no longer the file the uninstall was made for (a
// folder or another file put at its path) is left alone, and so is
// everything it left.
TEST_F(UninstallScan, AnAppImageSwappedBeforeTheRunIsLeftAlone) {
    // Each row puts a folder, another AppImage or a document at the AppImage's path, either before
    // the items are made from the leftovers or between the items and the run.
    const struct {
        const char* name;
        bool beforeItems; // swapped before the items were made, else after
        bool folder;      // a folder in its place, else another file
        bool appImage;    // the other file is an AppImage too
    } rows[] = {
        {"a folder, after the items", false, true, false},
        {"a folder, before the items", true, true, false},
        {"another AppImage, after the items", false, false, true},
        {"a document, after the items", false, false, false},
        {"a document, before the items", true, false, false},
    };
    std::vector<QString> apps;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QString n = "Swap" + QString::number(i);
        apps.push_back(appImage(n, "org.example." + n, n));
        // A settings folder, so each uninstall is three items: the AppImage, the config folder and
        // the menu entry.
        FakeHome::writeFile(h + "/.config/" + n + "/settings", 4096);
    }
    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux(), {}, fake.sysroot());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        const std::optional<ScanReport::AppEntry> app = appAt(report, apps[i]);
        ASSERT_TRUE(app) << row.name;
        // Puts something else at the app's path; for a folder, the file is removed and a folder
        // holding a document made under the same name.
        const auto swap = [&] {
            if (row.folder) {
                ASSERT_TRUE(QFile::remove(app->path));
                FakeHome::writeText(app->path + "/thesis.txt", "my thesis");
                return;
            }
            // Made beside it and renamed over it: another inode for sure.
            const QString other = app->path + ".new";
            if (row.appImage)
                FakeHome::writeAppImage(other, 32 * 1024);
            else
                FakeHome::writeText(other, "%PDF-1.4\n");
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                               QFile::encodeName(app->path).constData()),
                      0);
        };
        // Leftovers come from the unchanged app in every row; only the items differ in being made
        // before or after the swap.
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(*app);
        if (row.beforeItems)
            swap();
        const QList<CleanupItem> items = uninstaller.items(*app, leftovers);
        // Three items even when the swap came first: making them doesn't refuse the changed path,
        // the run does.
        ASSERT_EQ(items.size(), 3) << row.name;
        if (!row.beforeItems)
            swap();
        const auto before = snapshot();
        const CleanupRecord record = run(items);
        ASSERT_EQ(record.entries.size(), 3) << row.name;
        // The app's entry fails with this message; its two leftovers fail too, whatever the words,
        // and the home is exactly as it was, a folder put in its place and its document included.
        EXPECT_EQ(
            record.entries[0].outcome,
            Outcome::failed("This is no longer the app Quillmoor found, so it was left alone."))
            << row.name;
        for (int e = 1; e < 3; ++e)
            EXPECT_EQ(record.entries[e].outcome.kind, Outcome::Kind::Failed) << row.name;
        EXPECT_EQ(changed(before, snapshot()), QStringList{}) << row.name;
    }
}

// Run as another user by the case below: uninstalls the AppImages Locked
// and Shut of the home QM_CHILD_HOME, whose folders it can't read whole.
TEST(UninstallScanChild, DISABLED_UnreadableParts) {
    // The home and root come from the parent case through the environment.
    const QString home = qEnvironmentVariable("QM_CHILD_HOME");
    const AppUninstaller uninstaller(home, Platform::forLinux(), {},
                                     qEnvironmentVariable("QM_CHILD_SYSROOT"));
    // Locked has an unreadable folder inside its config folder, Shut an unreadable config folder;
    // with no scan here, each entry is built by hand.
    for (const QString name : {"Locked", "Shut"}) {
        ScanReport::AppEntry app;
        app.path = home + "/Apps/" + name + ".AppImage";
        app.name = name;
        app.bundleId = "org.example." + name;
        app.kind = QStringLiteral("appimage");
        // A hand-built entry with a path, name, id and kind "appimage" is enough for canUninstall.
        ASSERT_TRUE(uninstaller.canUninstall(app)) << name.toStdString();
        const QList<AppUninstaller::Leftover> leftovers = uninstaller.leftovers(app);
        std::map<QString, QString> why;
        for (const AppUninstaller::Leftover& leftover : leftovers)
            why[leftover.path] = leftover.keptBecause;
        // The config folder is kept as not seen whole, and the cache folder is listed with no
        // reason.
        EXPECT_EQ(why[home + "/.config/" + name],
                  "Quillmoor couldn't look inside all of it, so it stays.")
            << name.toStdString();
        EXPECT_EQ(why[home + "/.cache/" + name], "") << name.toStdString();
        // An executor made directly, with no tool folder and a settable clock; every item is done,
        // the kept config folder making none.
        const CleanupRecord record =
            CleanupExecutor(home, Platform::forLinux(), std::make_shared<test::SettableClock>())
                .run(uninstaller.items(app, leftovers));
        for (const CleanupRecord::Entry& entry : record.entries)
            EXPECT_EQ(entry.outcome, Outcome::done()) << entry.itemID.toStdString();
    }
}

// A leftover with a part the user can't read stays: the store it may hold
// can't be ruled out. Locked holds an unreadable folder with a vault in it;
// Shut is unreadable itself.
TEST_F(UninstallScan, ALeftoverWithAnUnreadablePartStays) {
    // Both apps get a cache blob and a config settings file; their config folders are made
    // unreadable below.
    for (const QString name : {"Locked", "Shut"}) {
        appImage(name, "org.example." + name, name);
        FakeHome::writeFile(h + "/.cache/" + name + "/blob", 8192);
        FakeHome::writeText(h + "/.config/" + name + "/settings.ini", "a=1\n");
    }
    // A store file inside each part that will be unreadable, so what the uninstaller can't see
    // holds one.
    FakeHome::writeText(h + "/.config/Locked/private/vault.kdbx", "secret");
    FakeHome::writeText(h + "/.config/Shut/vault.kdbx", "secret");
    // Root reads through any mode, so as root the whole home, itself included, is handed to owner
    // and group 65534 before the modes go to 0; lchown changes links themselves, not their
    // targets. The child case then runs as another user.
    if (::geteuid() == 0) {
        QDirIterator it(h, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList all{h};
        while (it.hasNext())
            all << it.next();
        for (const QString& path : all)
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    // Mode 0: Locked's private folder can't be listed or entered, nor can Shut's whole config
    // folder.
    ASSERT_EQ(::chmod(QFile::encodeName(h + "/.config/Locked/private").constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(h + "/.config/Shut").constData(), 0), 0);

    // Runs the disabled case above in a child, as another user when root, with the home and root
    // in its environment and the fake's root reachable to it.
    QM_RUN_CHILD_CASE(child, test::ChildCase{.test = "UninstallScanChild.DISABLED_UnreadableParts",
                                             .as = test::ChildCase::As::NobodyWhenRoot,
                                             .environment = {"QM_CHILD_HOME=" + h,
                                                             "QM_CHILD_SYSROOT=" + fake.sysroot()},
                                             .reachable = {fake.root()}});
    // Given back straight after the child, before the checks below, which must look inside.
    ASSERT_EQ(::chmod(QFile::encodeName(h + "/.config/Locked/private").constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(h + "/.config/Shut").constData(), 0700), 0);
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
    // The AppImages and caches went; the config folders stay, the vaults in them too.
    for (const QString name : {"Locked", "Shut"}) {
        EXPECT_FALSE(QFileInfo::exists(h + "/Apps/" + name + ".AppImage"));
        EXPECT_FALSE(QFileInfo::exists(h + "/.cache/" + name));
        EXPECT_TRUE(QFileInfo::exists(h + "/.config/" + name + "/settings.ini"));
    }
    EXPECT_TRUE(QFileInfo::exists(h + "/.config/Locked/private/vault.kdbx"));
    EXPECT_TRUE(QFileInfo::exists(h + "/.config/Shut/vault.kdbx"));
}

// Nothing inside the user's installations of apps and containers is offered:
// not as a large file, a cache or an app's leftover. Apps named like a
// desktop's prefix keep their caches offered as apps' caches.
TEST_F(UninstallScan, NothingInsideAnInstallationIsOffered) {
    // Decimal, so 150 * MB is 150,000,000 bytes.
    constexpr qint64 MB = 1000 * 1000;
    // Four large files inside the user's Flatpak installation, container stores and the Flatpak
    // cache.
    const QStringList inside = {
        h + "/.local/share/flatpak/repo/objects/ab/big.filez",
        h + "/.local/share/containers/storage/overlay/l/layer.tar",
        h + "/.local/share/docker/vfs/dir/image.img",
        h + "/.cache/flatpak/system-cache/big.bin",
    };
    // Each as large as the download that must be offered, so only where they lie keeps them out.
    for (const QString& path : inside)
        FakeHome::writeReserved(path, 150 * MB);
    FakeHome::writeReserved(h + "/Downloads/big.iso", 150 * MB);
    // 20 MB caches of three apps whose names begin like a desktop's, which the plan must still
    // offer as apps' caches.
    for (const QString& app : QStringList{"kdenlive", "kdevelop", "gnome-builder"})
        FakeHome::writeReserved(h + "/.cache/" + app + "/proxy/clip", 20 * MB);
    // AppImages whose entry ids and names match two of the store folders; their leftovers may only
    // be menu entries.
    const QString docker = appImage("Docker", "docker", "docker");
    const QString containers = appImage("Containers", "containers", "Containers");
    const ScanReport report = scan();
    const CleanupPlan plan =
        CleanupPlanner(report, {}, Platform::forLinux(), report.hostHome().value_or(h), h).plan();
    QStringList offered;
    for (const auto* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& item : *list)
            offered += item.paths;
    // The download of the same size is offered, so size alone isn't what keeps the others out.
    EXPECT_TRUE(offered.contains(h + "/Downloads/big.iso"));
    // No offered path is one of the four folders or lies below one.
    for (const QString& path : offered)
        for (const QString& folder : {h + "/.local/share/flatpak", h + "/.local/share/containers",
                                      h + "/.local/share/docker", h + "/.cache/flatpak"})
            EXPECT_FALSE(path == folder || path.startsWith(folder + "/")) << path.toStdString();
    // The "appcaches" item must hold each of the three caches.
    const std::optional<CleanupItem> caches = plan.item(QStringLiteral("appcaches"));
    ASSERT_TRUE(caches);
    for (const QString& app : QStringList{"kdenlive", "kdevelop", "gnome-builder"})
        EXPECT_TRUE(caches->paths.contains(h + "/.cache/" + app)) << app.toStdString();
    // The path rule (which knows homes by their usual places) refuses all
    // of it: the stores' table names some of them first.
    for (const QString& path : inside) {
        // The path rebased onto a home in the usual place: h's own part is cut off and the usual
        // home put before the rest, since the rule knows homes only by their places; h +
        // "/.cache/flatpak/system-cache/big.bin" keeps "/.cache/flatpak/system-cache/big.bin".
        const QString usual = "/home/alice" + path.mid(h.size());
        // A reason present means the rule refuses the path.
        EXPECT_TRUE(refusalReason(usual, Platform::forLinux())) << usual.toStdString();
    }

    const AppUninstaller uninstaller(h, Platform::forLinux(), {}, fake.sysroot());
    // Neither app gets anything outside ~/.local/share/applications: no store folder is a leftover
    // of its namesake.
    for (const QString& path : {docker, containers}) {
        const std::optional<ScanReport::AppEntry> app = appAt(report, path);
        ASSERT_TRUE(app) << path.toStdString();
        for (const AppUninstaller::Leftover& leftover : uninstaller.leftovers(*app))
            EXPECT_TRUE(leftover.path.startsWith(h + "/.local/share/applications/"))
                << leftover.path.toStdString();
    }
}

// A leftover holding a personal store's file, at any depth, or one the scan
// judged likely personal, stays when its app goes, and says why.
TEST_F(UninstallScan, LeftoversHoldingTheUsersOwnDataStay) {
    // Store files at depths 1, 2, 4 and 7 below ~/.config/NAME, the number in each name being its
    // depth.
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
        // A 4 KiB store file, an 8 KiB cache blob, and an AppImage named NAME.
        FakeHome::writeFile(h + "/.config/" + row.name + "/" + row.file, 4096);
        FakeHome::writeFile(h + "/.cache/" + row.name + "/blob", 8192);
        appImage(row.name, QString("org.example.") + row.name, row.name);
    }
    // Flatpaks: a password database in the data, and a browser's logins that
    // no table names but the scan judges likely personal (a folder no store
    // row names: "chromium" in a Flatpak's config/ is the table's own).
    const QString vault = userFlatpak("org.example.Vault", "Vault");
    // The password database in the Vault Flatpak's data folder under ~/.var/app.
    FakeHome::writeFile(h + "/.var/app/org.example.Vault/data/vault.kdbx", 4096);
    const QString browser = userFlatpak("org.example.Browser", "Browser");
    // 40 KiB of logins in a browser profile under a folder named webby, which no store row names.
    FakeHome::writeFile(h + "/.var/app/org.example.Browser/config/webby/Default/Login Data",
                        40 * 1024);
    // So the Flatpak uninstalls below really remove the deploy folder.
    workingFlatpak();

    const ScanReport report = scan();
    // Given the likely-personal set of this scan, which is what keeps the browser's data.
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
        // The menu entry appImage wrote for this row.
        const QString entry = h + "/.local/share/applications/org.example." + row.name + ".desktop";
        // The config folder is kept with the store's reason at every depth; the cache is listed
        // with no reason.
        EXPECT_EQ(why[config], row.why) << row.name;
        EXPECT_EQ(why[cache], "") << row.name;
        EXPECT_TRUE(why.count(cache) && why.count(entry)) << row.name;

        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*app, leftovers));
        // Three: the AppImage, the cache and the menu entry; the kept config folder makes no item.
        EXPECT_EQ(record.entries.size(), 3u) << row.name;
        expectOnly(changed(before, snapshot()), {app->path, cache, entry}, row.name);
        // The store's file is still there after the run.
        EXPECT_TRUE(QFileInfo::exists(config + "/" + row.file)) << row.name;
    }

    // Each Flatpak's data folder and why it stays.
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
        // The ~/.var/app data folder is the one leftover, and it's kept.
        ASSERT_EQ(leftovers.size(), 1);
        EXPECT_EQ(leftovers[0].path, row.data);
        EXPECT_EQ(leftovers[0].keptBecause, row.why);
        const QList<CleanupItem> items = uninstaller.items(*app, leftovers);
        // Only the app itself is an item, as its one leftover is kept.
        ASSERT_EQ(items.size(), 1) << "only the app goes";
        const auto before = snapshot();
        const CleanupRecord record = run(items);
        EXPECT_EQ(record.entries[0].outcome, Outcome::done());
        // Only the deploy folder went; the data folder is untouched.
        expectOnly(changed(before, snapshot()), {row.deploy}, row.data.toStdString());
    }
}

// When the app stays (flatpak fails, flatpak says it worked but didn't, the
// AppImage can't be moved), its leftovers aren't touched and say why.
TEST_F(UninstallScan, LeftoversGoOnlyWhenTheAppWent) {
    // A Flatpak with data and an AppImage with a config folder, whose uninstalls below fail to
    // take the app.
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    const QString data = h + "/.var/app/org.example.Notes";
    FakeHome::writeFile(data + "/config/settings.ini", 4096);
    const QString paint = appImage("Paint", "org.example.Paint", "Paint");
    FakeHome::writeFile(h + "/.config/Paint/settings", 4096);
    const ScanReport report = scan();
    // Made without the fake root or a likely-personal set.
    const AppUninstaller uninstaller(h, Platform::forLinux());

    // Two fake flatpaks: one that fails with a message on standard error, which the outcome quotes
    // after its own words, and one that exits 0 without removing anything, which the outcome
    // reports as the app still being there.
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
        // Set before the run, so this row's body is the one called.
        flatpak(row.flatpak);
        const auto before = snapshot();
        const CleanupRecord record =
            run(uninstaller.items(*notesApp, uninstaller.leftovers(*notesApp)));
        ASSERT_EQ(record.entries.size(), 2u) << row.name;
        EXPECT_EQ(record.entries[0].outcome, row.app) << row.name;
        // The data folder is kept, naming the app, and nothing in the home changed.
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
    // The link makes the app fail, both leftovers are kept, and nothing changed during the run,
    // neither the link nor the file it points to.
    EXPECT_EQ(record.entries[0].outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(record.entries[1].outcome, Outcome::failed("Kept because Paint is still there."));
    EXPECT_EQ(record.entries[2].outcome, Outcome::failed("Kept because Paint is still there."));
    EXPECT_EQ(changed(before, snapshot()), QStringList{});
}

// A Flatpak that went before the run is already gone: nothing was freed.
TEST_F(UninstallScan, AFlatpakGoneBeforeTheRunIsAlreadyGone) {
    // A Flatpak with data, whose items are made while its deploy folder exists.
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    FakeHome::writeFile(h + "/.var/app/org.example.Notes/config/settings.ini", 4096);
    const ScanReport report = scan();
    const std::optional<ScanReport::AppEntry> app = appAt(report, notes);
    ASSERT_TRUE(app);
    const AppUninstaller uninstaller(h, Platform::forLinux());
    const QList<CleanupItem> items = uninstaller.items(*app, uninstaller.leftovers(*app));
    // The deploy folder goes between the items and the run.
    ASSERT_TRUE(QDir(notes).removeRecursively());
    // A flatpak that would leave a mark in the fake's root and fail; the mark's absence shows it
    // was never called.
    flatpak("echo called > '" + QFile::encodeName(fake.root()) + "/called'; exit 1");
    const CleanupRecord record = run(items);
    ASSERT_EQ(record.entries.size(), 2u);
    // Already gone, with nothing freed for it or in all; its data folder then goes, as the app
    // isn't there.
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
    // The user's installation, whose repo holds the objects the app's files link to.
    const QString installation = h + "/.local/share/flatpak";
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    const QString files = notes + "/x86_64/stable/abc/files";
    // The plain file userFlatpak made is removed; a hard link takes its place.
    QFile::remove(files + "/bin/app");
    const QString objects = installation + "/repo/objects";
    const QString runtime = installation + "/runtime/org.example.Platform/x86_64/1/def/files";
    // Three 96 KiB objects, each hard-linked to a file of the app; the third is also linked into a
    // runtime, so after the app goes it keeps two links.
    const struct {
        const char* object;
        const char* name; // below the app's files/
        bool runtimeToo;
    } links[] = {
        {"aa/1.file", "bin/app", false},
        {"bb/2.file", "share/notes/data.db", false},
        {"cc/3.file", "lib/libshared.so", true},
    };
    // What the uninstall should free: the deploy folder and every folder below it, plus each
    // object only the app used. The app's linked files aren't listed, as each shares its object's
    // inode; listing them too would count it twice.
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
    // Measured before the run, while all of it is there.
    const qint64 expected = test::blocksOf(freed);
    // Removes the app's deploy, then prunes the objects nothing else uses.
    flatpak("rm -rf \"" + QFile::encodeName(h) + "/.local/share/flatpak/app/$4\" && find \"" +
            QFile::encodeName(objects) + "\" -type f -links 1 -delete");
    const ScanReport report = scan();
    const std::optional<ScanReport::AppEntry> app = appAt(report, notes);
    ASSERT_TRUE(app);
    const AppUninstaller uninstaller(h, Platform::forLinux());

    // Only the first item, the app itself, with no leftovers given.
    const CleanupRecord record = run({uninstaller.items(*app, {}).first()});
    ASSERT_EQ(record.entries.size(), 1u);
    EXPECT_EQ(record.entries[0].outcome, Outcome::done());
    // What the entry freed is the deploy plus the two pruned objects, not the shared one.
    EXPECT_EQ(record.entries[0].bytes, expected);
    EXPECT_EQ(record.freedBytes(), expected);
    // The app's own object went; the shared one and the runtime's link to it stay.
    EXPECT_FALSE(QFileInfo::exists(objects + "/aa/1.file"));
    EXPECT_TRUE(QFileInfo::exists(runtime + "/lib/libshared.so"));
    EXPECT_TRUE(QFileInfo::exists(objects + "/cc/3.file"));
}

// Only real AppImages that are the user's are apps: not a file merely named
// so, nor one in the Trash, in a personal store or reached through a link.
TEST_F(UninstallScan, OnlyRealAppImagesOfTheUsersOwnAreApps) {
    // A real AppImage outside the home, reached through the link ~/Linked.
    const QString outside = fake.root() + "/elsewhere";
    FakeHome::writeAppImage(outside + "/Linked.AppImage", 8192);
    ASSERT_TRUE(QFile::link(outside, h + "/Linked"));
    // An AppImage in another account's home below the fake root, reached through the link ~/Bob.
    const QString otherHome = fake.sysroot() + "/home/bob";
    FakeHome::writeAppImage(otherHome + "/Apps/Bobs.AppImage", 8192);
    ASSERT_TRUE(QFile::link(otherHome + "/Apps", h + "/Bob"));
    // A document given the AppImage ending.
    const QString pdf = h + "/Apps/Report.AppImage";
    FakeHome::writeText(pdf, "%PDF-1.4\n" + QByteArray(4096, 'x'));
    // Eleven bytes and 4 KiB of zeros: the row's ELF without the AppImage type.
    const QString elfOnly = h + "/Apps/Tool.AppImage";
    FakeHome::writeText(elfOnly, QByteArray("\x7f"
                                            "ELF\x02\x01\x01\x00\x00\x00\x00",
                                            11) +
                                     QByteArray(4096, '\0'));
    // A real AppImage inside the Trash.
    const QString trashed = trash + "/files/Old.AppImage";
    FakeHome::writeAppImage(trashed, 8192);
    // A real AppImage inside a browser profile in ~/.config.
    const QString inStore = h + "/.config/google-chrome/Helper.AppImage";
    FakeHome::writeAppImage(inStore, 8192);
    const QString typeOne = h + "/Apps/Classic.AppImage";
    // The third argument 1 makes the row's type 1 file; the next one, without it, is the type 2
    // row.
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
    // Each gets a menu entry named after its base name that starts it, so none is left out for
    // having no entry; "Linked.AppImage" gives Linked.desktop.
    for (const auto& row : rows)
        FakeHome::writeText(h + "/.local/share/applications/" +
                                QFileInfo(row.path).completeBaseName() + ".desktop",
                            desktopEntry(QFileInfo(row.path).completeBaseName(), row.path));
    const ScanReport report = scan();
    const AppUninstaller uninstaller(h, Platform::forLinux());
    for (const auto& row : rows) {
        // The scan lists just the two real ones.
        EXPECT_EQ(appAt(report, row.path).has_value(), row.app) << row.name;
        // canUninstall, given only the path and kind by hand, must refuse the same six, so its
        // answer rests on the path itself rather than on the report.
        ScanReport::AppEntry entry;
        entry.path = row.path;
        entry.kind = QStringLiteral("appimage");
        EXPECT_EQ(uninstaller.canUninstall(entry), row.app) << row.name;
    }
}

// The controls: a plain AppImage with its config and cache folders and both
// its menu entries, and a user Flatpak with its data, go whole.
TEST_F(UninstallScan, AnAppAndItsOwnLeftoversGoWhole) {
    // Two menu entries start the same AppImage, its own and a safe-mode one; both must be
    // leftovers.
    const QString paint = appImage("Paint", "org.example.Paint", "Paint");
    FakeHome::writeText(h + "/.local/share/applications/paint-safe-mode.desktop",
                        desktopEntry("Paint (safe mode)", paint));
    // A 4 KiB config file and a 64 KiB cache tile.
    FakeHome::writeFile(h + "/.config/Paint/settings.ini", 4096);
    FakeHome::writeFile(h + "/.cache/Paint/tiles/1", 64 * 1024);
    const QString notes = userFlatpak("org.example.Notes", "Notes");
    FakeHome::writeFile(h + "/.var/app/org.example.Notes/data/notes.txt", 8192);
    // So the Flatpak really goes.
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
    // For each app: it can be uninstalled, its leftovers are exactly the expected ones with no
    // reason, every item is done, and only the app and its leftovers changed, all of them gone.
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
        // Both sorted, so the order the uninstaller lists them in doesn't matter.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << row.name;
        const auto before = snapshot();
        const CleanupRecord record = run(uninstaller.items(*app, leftovers));
        // One item per leftover plus the app itself.
        ASSERT_EQ(record.entries.size(), static_cast<qsizetype>(expected.size()) + 1) << row.name;
        for (const CleanupRecord::Entry& entry : record.entries)
            EXPECT_EQ(entry.outcome, Outcome::done()) << row.name << entry.itemID.toStdString();
        expectOnly(changed(before, snapshot()), QStringList{row.app} + expected, row.name);
    }
}

} // namespace
