// The apps a Linux user installed, as the scanner script lists them from a
// fake system root and home: AppImages, Flatpaks of both installations,
// snaps and distribution packages, each with its desktop entry's name and
// icon, a size only where one can be measured or read, and a last use only
// where the desktop recorded one.

#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "support/Uuid.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;

std::string s(const QString& text) {
    return text.toStdString();
}

std::int64_t realBytes(const QString& path) {
    return (test::allocatedBytes(path) + 1023) / 1024 * 1024;
}

QByteArray entry(const QByteArray& name, const QByteArray& exec, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

void link(const QString& target, const QString& path) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
}

// A fake root and home with one app of each kind, and things that look like
// apps but are not listed.
class ScannerApps : public testing::Test {
protected:
    FakeHome fh{FakeHome::Layout::Linux};
    QString h = fh.home();
    QString r = fh.sysroot();
    qint64 threeDaysAgo = QDateTime::currentSecsSinceEpoch() - 3 * 86400 - 60;

    void SetUp() override {
        // The system Flatpak of the fake root gets its menu entry and icon.
        const QString system = r + "/var/lib/flatpak/exports/share";
        FakeHome::writeText(system + "/applications/org.example.Viewer.desktop",
                            entry("Viewer", "/usr/bin/flatpak run org.example.Viewer",
                                  "Icon=org.example.Viewer\n"));
        FakeHome::writeText(system + "/icons/hicolor/128x128/apps/org.example.Viewer.png", "png");
        // A Flatpak of the user's own installation.
        const QString user = h + "/.local/share/flatpak";
        FakeHome::writeText(user + "/app/org.example.Notes/x86_64/stable/c0ffee/metadata",
                            "[Application]\nname=org.example.Notes\n");
        FakeHome::writeFile(user + "/app/org.example.Notes/x86_64/stable/c0ffee/files/bin/notes",
                            90 * 1024);
        link("c0ffee", user + "/app/org.example.Notes/x86_64/stable/active");
        FakeHome::writeText(user + "/exports/share/applications/org.example.Notes.desktop",
                            entry("Notes", "flatpak run org.example.Notes", "Icon=notes\n"));
        FakeHome::writeFile(h + "/.var/app/org.example.Notes/data/notes.db", 20 * 1024);
        // A Flatpak with no active deploy is not installed.
        QDir().mkpath(user + "/app/org.example.Half/x86_64/stable");
        FakeHome::writeText(user + "/exports/share/applications/org.example.Half.desktop",
                            entry("Half", "flatpak run org.example.Half"));
        // A snap with a menu entry; the fake root's "hello" has none, nor has
        // the base snap.
        FakeHome::writeText(r + "/snap/editor/7/meta/snap.yaml",
                            "name: editor\nversion: '3.1'\nsummary: x\n");
        link("7", r + "/snap/editor/current");
        FakeHome::writeFile(r + "/var/lib/snapd/snaps/editor_6.snap", 70 * 1024);
        FakeHome::writeFile(r + "/var/lib/snapd/snaps/editor_7.snap", 80 * 1024);
        FakeHome::writeText(
            r + "/var/lib/snapd/desktop/applications/editor_editor.desktop",
            entry("Editor", "/snap/bin/editor", "Icon=/snap/editor/7/meta/gui/editor.png\n"));
        QDir().mkpath(r + "/snap/core22/5");
        link("5", r + "/snap/core22/current");
        // Packages: one with a menu entry, one whose entry is hidden, one
        // removed but for its settings; an entry no package owns.
        const QString apps = r + "/usr/share/applications";
        FakeHome::writeText(
            apps + "/firefox-esr.desktop",
            entry("Web Browser", "/usr/lib/firefox-esr/firefox-esr %u", "Icon=firefox-esr\n"));
        FakeHome::writeText(apps + "/settings-panel.desktop",
                            entry("Panel", "panel", "NoDisplay=true\n"));
        FakeHome::writeText(apps + "/gone.desktop", entry("Gone", "gone"));
        FakeHome::writeText(apps + "/by-hand.desktop", entry("By Hand", "/usr/local/bin/x"));
        const QString info = r + "/var/lib/dpkg/info";
        FakeHome::writeText(info + "/firefox-esr.list",
                            "/.\n/usr/lib/firefox-esr/firefox-esr\n"
                            "/usr/share/applications/firefox-esr.desktop\n");
        FakeHome::writeText(info + "/panel:amd64.list",
                            "/usr/share/applications/settings-panel.desktop\n");
        FakeHome::writeText(info + "/gone.list", "/usr/share/applications/gone.desktop\n");
        FakeHome::writeText(r + "/var/lib/dpkg/status",
                            "Package: gone\nStatus: deinstall ok config-files\nVersion: 1\n"
                            "Installed-Size: 5\n\n"
                            "Package: firefox-esr\nStatus: install ok installed\n"
                            "Installed-Size: 250123\nVersion: 115.6.0esr-1~deb12u1\n\n"
                            "Package: panel\nStatus: install ok installed\nInstalled-Size: 9\n"
                            "Version: 2\n");
        FakeHome::writeText(r + "/usr/bin/apt", "#!/bin/sh\n");
        QFile::setPermissions(r + "/usr/bin/apt", QFile::ReadOwner | QFile::ExeOwner);
        // An AppImage outside ~/Applications, started by the user's entry;
        // one outside the home is never the user's to list.
        FakeHome::writeAppImage(h + "/bin/Paint.AppImage", 60 * 1024);
        FakeHome::writeText(
            h + "/.local/share/applications/paint.desktop",
            entry("Paint", QFile::encodeName(h) + "/bin/Paint.AppImage", "Icon=paint\n"));
        FakeHome::writeAppImage(r + "/opt/Other.AppImage", 10 * 1024);
        FakeHome::writeText(h + "/.local/share/applications/other.desktop",
                            entry("Other", QFile::encodeName(r) + "/opt/Other.AppImage"));
        // What GNOME Shell recorded of the apps' use.
        FakeHome::writeText(h + "/.local/share/gnome-shell/application_state",
                            "<?xml version=\"1.0\"?>\n<application-state>\n  <context id=\"\">\n"
                            "    <application id=\"firefox-esr.desktop\" score=\"5\" last-seen=\"" +
                                QByteArray::number(threeDaysAgo) +
                                "\"/>\n"
                                "    <application id=\"org.example.Notes.desktop\" score=\"1\" "
                                "last-seen=\"not a time\"/>\n"
                                "  </context>\n</application-state>\n");
    }

    Json scan(bool walked, const QString& extraPath = {}) {
        QStringList extra;
        if (walked) {
            const auto spec = test::runScanScript({"--walk-spec", "--home", h}, r);
            const QString folder = fh.outFolder() + "/walk";
            QDir(folder).removeRecursively();
            DiskWalker(WalkSpec::parse(spec.output.toStdString())).run(folder, 4);
            extra = {"--walked", folder};
        }
        const QString out = fh.outFolder() + "/report.json";
        const auto run = test::runScanScript(QStringList{"--out", out, "--home", h} + extra, r,
                                             false, extraPath);
        EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return parseJson(file.readAll());
    }
};

class ScannerAppsModes : public ScannerApps, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, ScannerAppsModes, testing::Bool(),
                         [](const auto& info) { return info.param ? "Walked" : "Fallback"; });

TEST_P(ScannerAppsModes, ListsEachKindWithWhatIsKnownOfIt) {
    const std::int64_t none = -1;
    const std::int64_t any = -2;
    const struct Case {
        const char* name;
        QString path;
        const char* kind;
        const char* installation;
        const char* package;
        const char* manager;
        const char* id;
        const char* version;
        QString icon;
        std::int64_t bytes;   // -1: no size
        std::int64_t daysAgo; // -1: no last use; -2: any
    } cases[] = {
        {"Tool", h + "/Applications/Tool-2.4.1-x86_64.AppImage", "appimage", "", "", "",
         "appimagekit-tool", "2.4.1", "", realBytes(h + "/Applications/Tool-2.4.1-x86_64.AppImage"),
         any},
        {"Paint", h + "/bin/Paint.AppImage", "appimage", "", "", "", "paint", "", "paint",
         realBytes(h + "/bin/Paint.AppImage"), 0},
        {"Viewer", r + "/var/lib/flatpak/app/org.example.Viewer", "flatpak", "system",
         "org.example.Viewer", "", "org.example.Viewer", "",
         r + "/var/lib/flatpak/exports/share/icons/hicolor/128x128/apps/org.example.Viewer.png",
         realBytes(r + "/var/lib/flatpak/app/org.example.Viewer"), none},
        {"Notes", h + "/.local/share/flatpak/app/org.example.Notes", "flatpak", "user",
         "org.example.Notes", "", "org.example.Notes", "", "notes",
         realBytes(h + "/.local/share/flatpak/app/org.example.Notes"), none},
        {"Editor", r + "/snap/editor", "snap", "", "editor", "", "editor_editor", "3.1",
         "/snap/editor/7/meta/gui/editor.png", realBytes(r + "/var/lib/snapd/snaps/editor_7.snap"),
         none},
        {"Web Browser", r + "/usr/share/applications/firefox-esr.desktop", "package", "",
         "firefox-esr", "apt", "firefox-esr", "115.6.0esr-1~deb12u1", "firefox-esr", 250123 * 1024,
         3},
    };
    const bool walked = GetParam();
    const Json apps = scan(walked).at("apps");
    ASSERT_EQ(apps.size(), std::size(cases)) << apps.dump(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (walked ? " walked" : " measured here"));
        const auto found = std::find_if(
            apps.begin(), apps.end(), [&](const Json& app) { return app.at("path") == s(c.path); });
        ASSERT_NE(found, apps.end()) << apps.dump(1);
        const Json& app = *found;
        const auto text = [&](const char* key) { return app.value(key, std::string()); };
        EXPECT_EQ(text("name"), c.name);
        EXPECT_EQ(text("kind"), c.kind);
        EXPECT_EQ(text("installation"), c.installation);
        EXPECT_EQ(text("package"), c.package);
        EXPECT_EQ(text("package_manager"), c.manager);
        EXPECT_EQ(text("bundle_id"), c.id);
        EXPECT_EQ(text("version"), c.version);
        EXPECT_EQ(text("icon"), s(c.icon));
        EXPECT_EQ(app.value("bytes", none), c.bytes);
        if (c.daysAgo != any) {
            EXPECT_EQ(app.value("last_used_days_ago", none), c.daysAgo);
        }
        EXPECT_EQ(app.contains("last_used"), c.daysAgo != none);
    }
}

// The fields reach the program's report as they were written.
TEST_F(ScannerApps, TheReportCarriesHowEachAppWasInstalled) {
    const Json json = scan(false);
    const ScanReport report = ScanReport::decode(QByteArray::fromStdString(json.dump()));
    ASSERT_TRUE(report.apps);
    const auto notes = std::find_if(report.apps->begin(), report.apps->end(), [](const auto& a) {
        return a.name == QStringLiteral("Notes");
    });
    ASSERT_NE(notes, report.apps->end());
    EXPECT_EQ(notes->kind, QStringLiteral("flatpak"));
    EXPECT_EQ(notes->installation, QStringLiteral("user"));
    EXPECT_EQ(notes->package, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(notes->icon, QStringLiteral("notes"));
}

// A package database that can't be read gives the packages' apps no place in
// the list rather than a made-up size.
TEST_F(ScannerApps, WithoutAReadablePackageDatabaseNoPackageIsListed) {
    QFile::remove(r + "/var/lib/dpkg/status");
    QDir().mkpath(r + "/var/lib/dpkg/status");
    const Json report = scan(false);
    for (const Json& app : report.at("apps"))
        EXPECT_NE(app.value("kind", std::string()), "package") << app.dump();
}

// rpm's database is read through rpm (a fake one here, on the tool path): the
// size in bytes as it gives it, the command of the system's package tool.
TEST_F(ScannerApps, AnRpmSystemAsksRpm) {
    QFile::remove(r + "/var/lib/dpkg/status");
    QDir().mkpath(r + "/var/lib/rpm");
    FakeHome::writeText(r + "/usr/bin/dnf", "#!/bin/sh\n");
    QFile::setPermissions(r + "/usr/bin/dnf", QFile::ReadOwner | QFile::ExeOwner);
    const QString tools = fh.root() + "/tools";
    const QString calls = fh.root() + "/rpm-calls";
    FakeHome::writeText(
        tools + "/rpm",
        "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(calls) +
            "'\nprintf '/usr/share/applications/firefox-esr.desktop\\tfirefox\\t"
            "262144123\\t128.0-1.fc40\\n/usr/bin/firefox\\tfirefox\\t262144123\\t"
            "128.0-1.fc40\\n/usr/share/applications/gone.desktop\\tgone\\tbig\\t1\\n'\n");
    QFile::setPermissions(tools + "/rpm", QFile::ReadOwner | QFile::ExeOwner);

    const Json apps = scan(false, tools).at("apps");
    QFile file(calls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "--root " + QFile::encodeName(r) +
                  " -qa --qf [%{FILENAMES}\\t%{NAME}\\t%{SIZE}\\t%{VERSION}-%{RELEASE}"
                  "\\n]\n");
    std::vector<Json> packages;
    for (const Json& app : apps)
        if (app.value("kind", std::string()) == "package")
            packages.push_back(app);
    ASSERT_EQ(packages.size(), 1u) << apps.dump(1);
    EXPECT_EQ(packages[0].value("package", std::string()), "firefox");
    EXPECT_EQ(packages[0].value("bytes", std::int64_t(-1)), 262144123);
    EXPECT_EQ(packages[0].value("version", std::string()), "128.0-1.fc40");
    EXPECT_EQ(packages[0].value("package_manager", std::string()), "dnf");
}

// --- when an AppImage was last opened ---------------------------------------------

// Linux keeps no other record of an AppImage's use than its access time, and
// under relatime (the usual mount option) one read of a file not read for a
// day sets it to now. The scanner reads every candidate's first bytes for
// the signature: that read must leave the time as it was, or one scan makes
// every AppImage "last opened today" for good.
constexpr const char* kRelatimeFolder = "QM_RELATIME_FOLDER";

std::int64_t accessTime(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return info.st_atime;
}

// A file of `bytes` bytes that holds `head` at its start and `tail` at
// `tailAt`, zeros elsewhere.
void writeWith(const QString& path, qint64 bytes, const QByteArray& head,
               const QByteArray& tail = {}, qint64 tailAt = 0) {
    QByteArray data(bytes, '\0');
    data.replace(0, head.size(), head);
    if (!tail.isEmpty())
        data.replace(tailAt, tail.size(), tail);
    FakeHome::writeText(path, data);
}

// Run by KeepTheirLastUseOnARelatimeMount in a mount namespace of its own,
// with a tmpfs mounted with relatime on the folder the variable names.
TEST(ScannerAppImages, DISABLED_OnARelatimeMount) {
    const QString mount = qEnvironmentVariable(kRelatimeFolder);
    ASSERT_FALSE(mount.isEmpty());
    FakeHome fh(mount, FakeHome::Layout::Linux);
    const QString h = fh.home();
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    // The mount shows the fault: a plain read moves a time 250 days old to now.
    const QString control = h + "/control.bin";
    FakeHome::writeFile(control, 4096);
    FakeHome::age(control, 250);
    {
        QFile file(control);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.read(16).size(), 16);
    }
    ASSERT_GT(accessTime(control), now - 86400) << "this mount doesn't move access times";

    const QByteArray elf("\x7f"
                         "ELF\x02\x01\x01\x00",
                         8);
    const struct Case {
        const char* name;
        QString path;
        int daysAgo;
        bool listed;
    } cases[] = {
        {"the AppImage type bytes", h + "/Applications/Old.AppImage", 250, true},
        {"an ELF that is an ISO 9660 image", h + "/Applications/Iso.AppImage", 100, true},
        {"an ELF without either", h + "/Applications/Plain.AppImage", 30, false},
        {"the type bytes in no ELF", h + "/Applications/Text.AppImage", 30, false},
    };
    FakeHome::writeAppImage(cases[0].path, 64 * 1024);
    writeWith(cases[1].path, 40 * 1024, elf + QByteArray("\0\0\0", 3), "CD001", 32769);
    writeWith(cases[2].path, 40 * 1024, elf + QByteArray("\0\0\0", 3));
    writeWith(cases[3].path, 40 * 1024, QByteArray("#!/bin/\nAI\x02", 11));
    std::map<QString, std::int64_t> before;
    for (const Case& c : cases) {
        FakeHome::age(c.path, c.daysAgo);
        before[c.path] = accessTime(c.path);
    }

    const QString out = fh.outFolder() + "/report.json";
    const auto run = test::runScanScript({"--out", out, "--home", h}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json apps = parseJson(file.readAll()).at("apps");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessTime(c.path), before[c.path]) << "the scan moved its access time";
        const auto found = std::find_if(
            apps.begin(), apps.end(), [&](const Json& app) { return app.at("path") == s(c.path); });
        ASSERT_EQ(found != apps.end(), c.listed) << apps.dump(1);
        if (c.listed) {
            EXPECT_EQ(found->value("kind", std::string()), "appimage");
            EXPECT_EQ(found->value("last_used_days_ago", std::int64_t(-1)), c.daysAgo);
        }
    }
}

TEST(ScannerAppImages, KeepTheirLastUseOnARelatimeMount) {
    const QString folder = test::testRoot() + "/relatime-" + newUuidText();
    ASSERT_TRUE(QDir().mkpath(folder));
    QM_RUN_CHILD_CASE(run, test::ChildCase{"ScannerAppImages.DISABLED_OnARelatimeMount",
                                           test::ChildCase::As::OwnMountNamespace,
                                           {QString(kRelatimeFolder) + "=" + folder},
                                           {},
                                           "mount -t tmpfs -o relatime,mode=0755 quillmoor-test "
                                           "\"$QM_RELATIME_FOLDER\""});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    QDir(folder).removeRecursively();
}

} // namespace
} // namespace qm
