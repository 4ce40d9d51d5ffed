// The scanner script on homes and systems laid out to mislead it: files that
// never end, linked home folders, other accounts' files, tool installations,
// sparse files, homes inside shared folders, unreadable folders.

#include "platform/Platform.h"
#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;

std::string s(const QString& text) {
    return text.toStdString();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

WalkSpec specOf(const FakeHome& fh, const QString& home, const QStringList& variables = {}) {
    const auto run =
        test::runScanScript({"--walk-spec", "--home", home}, fh.sysroot(), false, {}, variables);
    EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    return WalkSpec::parse(run.output.toStdString());
}

// The report of one run, walked (after a real walk of the script's spec) or
// measured by the script itself.
Json report(const FakeHome& fh, bool walked, const QString& home = {}, bool asNobody = false,
            const QStringList& variables = {}) {
    const QString h = home.isEmpty() ? fh.home() : home;
    QStringList args{"--out", fh.outFolder() + "/report.json", "--home", h};
    if (walked) {
        const QString folder = fh.outFolder() + "/walk";
        QDir(folder).removeRecursively();
        DiskWalker(specOf(fh, h, variables)).run(folder, 4);
        // The walker makes its folder private to the user who walked.
        if (asNobody)
            std::system(("chmod -R a+rX '" + s(folder) + "'").c_str());
        args += {"--walked", folder};
    }
    QFile::remove(fh.outFolder() + "/report.json");
    const auto run = test::runScanScript(args, fh.sysroot(), asNobody, {}, variables);
    EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    const QByteArray bytes = readAll(fh.outFolder() + "/report.json");
    try {
        ScanReport::decode(bytes);
        const Json j = parseJson(bytes);
        EXPECT_EQ(j.at("scanner").at("mode"), walked ? "walked" : "fallback");
        return j;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "report does not decode: " << e.what();
        return Json::object();
    }
}

std::set<std::string> paths(const Json& list) {
    std::set<std::string> result;
    for (const auto& e : list)
        result.insert(e.at("path").get<std::string>());
    return result;
}

// Every text anywhere in the report.
void texts(const Json& value, std::vector<std::string>& out) {
    if (value.is_string())
        out.push_back(value.get<std::string>());
    else if (value.is_structured())
        for (const auto& child : value)
            texts(child, out);
}

bool inside(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

std::int64_t kib(const QString& path) {
    return (test::allocatedBytes(path) + 1023) / 1024 * 1024;
}

class ScannerHostile : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, ScannerHostile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Walked" : "Fallback"; });

// A named pipe or a link to an endless device where the script expects a
// desktop entry or a flatpak metadata file is skipped, never read.
TEST_P(ScannerHostile, FilesThatNeverEndAreNotRead) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString sys = fh.sysroot();
    const struct {
        const char* name;
        QString path;
        bool pipe; // else a link to /dev/zero
    } cases[] = {
        {"pipe as desktop entry", h + "/.local/share/applications/a-pipe.desktop", true},
        {"endless desktop entry", h + "/.local/share/applications/b-zero.desktop", false},
        {"pipe as system desktop entry", sys + "/usr/share/applications/c.desktop", true},
        {"pipe as flatpak metadata",
         sys + "/var/lib/flatpak/app/org.pipe.App/x86_64/stable/active/metadata", true},
        {"endless flatpak metadata",
         h + "/.local/share/flatpak/app/org.zero.App/x86_64/stable/active/metadata", false},
        {"endless runtime metadata",
         sys + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/22.08/active/metadata", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath())) << c.name;
        const QByteArray name = QFile::encodeName(c.path);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(name.constData(), 0644), 0) << c.name;
        else
            ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0) << c.name;
    }
    const Json j = report(fh, GetParam());
    // The rest is read as before.
    const Json* tool = nullptr;
    for (const auto& a : j.at("apps"))
        if (a.at("path") == s(h) + "/Applications/Tool-2.4.1-x86_64.AppImage")
            tool = &a;
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->value("name", std::string()), "Tool");
    EXPECT_TRUE(paths(j.at("known"))
                    .count(s(sys) + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/22.08"));
}

// Where /home is a link to /var/home, the user's home is one home: not
// measured again as another account's, its files listed once, and no system
// area holds it. Each case reaches the home through the link or at its real
// path, walked or measured by the script.
class ScannerLinkedHomes : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

INSTANTIATE_TEST_SUITE_P(HomesAndModes, ScannerLinkedHomes,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "ThroughTheLink"
                                                                        : "RealPath") +
                                    (std::get<1>(info.param) ? "Walked" : "Fallback");
                         });

TEST_P(ScannerLinkedHomes, LinkedHomesFolderCountsTheHomeOnce) {
    const auto [throughTheLink, walked] = GetParam();
    FakeHome fh(Layout::Linux);
    const QString sys = fh.sysroot();
    ASSERT_TRUE(QDir().mkpath(sys + "/var/home"));
    ASSERT_TRUE(QDir().rename(sys + "/home", sys + "/var/home-old"));
    for (const QString& name :
         QDir(sys + "/var/home-old").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QDir().rename(sys + "/var/home-old/" + name, sys + "/var/home/" + name));
    ASSERT_TRUE(QDir().rmdir(sys + "/var/home-old"));
    ASSERT_EQ(::symlink("var/home", QFile::encodeName(sys + "/home").constData()), 0);
    const QString carol = sys + "/var/home/carol";
    FakeHome::writeFile(carol + "/Documents/a.txt", 64 * 1024);
    FakeHome::writeReserved(carol + "/Movies/film.mkv", 101'000'000);

    const QString home = throughTheLink ? sys + "/home/carol" : carol;
    const WalkSpec spec = specOf(fh, home);
    std::set<std::string> real;
    for (const auto& root : spec.roots) {
        const std::string r = std::filesystem::canonical(root.path).string();
        EXPECT_TRUE(real.insert(r).second) << "measured twice: " << root.path;
        if (root.path != s(home)) {
            EXPECT_FALSE(inside(s(carol), r)) << root.path << " holds the home";
        }
    }
    const Json j = report(fh, walked, home);
    ASSERT_EQ(j.at("large_files").at("items").size(), 1u) << j.at("large_files").dump();
    EXPECT_EQ(j.at("large_files").at("items")[0].at("path"), s(home) + "/Movies/film.mkv");
    std::set<std::string> others;
    for (const auto& a : j.at("areas")) {
        const std::string path = a.value("path", std::string());
        if (a.at("area") == "other_user") {
            EXPECT_TRUE(others.insert(std::filesystem::canonical(path).string()).second);
        }
        if (a.at("area") == "home") {
            EXPECT_EQ(a.at("bytes"), kib(carol));
        } else if (!path.empty()) {
            EXPECT_FALSE(inside(s(carol), std::filesystem::canonical(path).string())) << a.dump();
        }
    }
    EXPECT_EQ(others,
              (std::set<std::string>{s(sys) + "/var/home/bob", s(sys) + "/var/home/linuxbrew"}));
}

// A home inside a folder the scan measures as an area: the area never
// includes the home, and the rest of that folder is still walked. Each case:
// the folder that holds the home, walked or measured by the script.
struct AreaFolder {
    const char* name;
    const char* folder;
};

class ScannerHomeInsideAnArea : public ::testing::TestWithParam<std::tuple<AreaFolder, bool>> {};

INSTANTIATE_TEST_SUITE_P(FoldersAndModes, ScannerHomeInsideAnArea,
                         ::testing::Combine(::testing::Values(AreaFolder{"SrvUsers", "/srv/users"},
                                                              AreaFolder{"Opt", "/opt"},
                                                              AreaFolder{"UsrLocal", "/usr/local"},
                                                              AreaFolder{"Tmp", "/tmp"},
                                                              AreaFolder{"VarLib", "/var/lib"}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Walked" : "Fallback");
                         });

TEST_P(ScannerHomeInsideAnArea, IsNotCountedInIt) {
    const char* folder = std::get<0>(GetParam()).folder;
    const bool walked = std::get<1>(GetParam());
    FakeHome fh(Layout::Linux);
    const QString home = fh.sysroot() + folder + "/dana";
    FakeHome::writeFile(home + "/Documents/d.txt", 128 * 1024);
    FakeHome::writeFile(fh.sysroot() + folder + "/other-stuff/x", 96 * 1024);
    const WalkSpec spec = specOf(fh, home);
    bool otherWalked = false;
    for (const auto& root : spec.roots) {
        if (root.path != s(home)) {
            EXPECT_FALSE(inside(s(home), root.path)) << folder << ": " << root.path;
        }
        otherWalked |= inside(s(fh.sysroot()) + folder + "/other-stuff", root.path);
    }
    EXPECT_TRUE(otherWalked) << folder;
    const Json j = report(fh, walked, home);
    for (const auto& a : j.at("areas")) {
        const std::string path = a.value("path", std::string());
        if (a.at("area") == "home") {
            EXPECT_EQ(a.at("bytes"), kib(home)) << folder;
        } else if (!path.empty()) {
            EXPECT_FALSE(inside(s(home), path)) << folder << ": " << a.dump();
        }
    }
}

// Another account's home: its size, never a name from inside it.
TEST_P(ScannerHostile, OtherAccountsHomesShowOnlyTheirSize) {
    FakeHome fh(Layout::Linux);
    const QString bob = fh.sysroot() + "/home/bob";
    FakeHome::writeFile(bob + "/Projects/deep/a/b/blob.bin", 2 * 1024 * 1024);
    FakeHome::writeReserved(bob + "/Videos/private-film.mkv", 101'000'000);
    FakeHome::writeText(bob + "/Projects/deep/package.json", "{}\n");
    FakeHome::writeFile(bob + "/Projects/deep/node_modules/x/i.js", 2 * 1024 * 1024);
    const Json j = report(fh, GetParam());
    std::vector<std::string> all;
    texts(j, all);
    for (const auto& t : all) {
        EXPECT_FALSE(inside(t, s(bob)) && t != s(bob)) << t;
    }
    bool sized = false;
    for (const auto& a : j.at("areas"))
        if (a.at("area") == "other_user" && a.at("path") == s(bob)) {
            sized = true;
            EXPECT_EQ(a.at("bytes"), kib(bob));
        }
    EXPECT_TRUE(sized);
}

enum class Space { Reserved, Sparse, Partly };

// Large files: the space they take, only from the home and the places where
// users keep their own files, never from the system or a tool's installation.
TEST_P(ScannerHostile, LargeFilesAreTheUsersOwnAndTakeTheSpace) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString sys = fh.sysroot();
    const struct {
        const char* name;
        QString path;
        Space space;
        bool listed;
    } cases[] = {
        {"home", h + "/Downloads/disk.iso", Space::Reserved, true},
        {"sparse", h + "/Movies/hole.img", Space::Sparse, false},
        {"partly written", h + "/Movies/part.img", Space::Partly, false},
        {"toolchain", h + "/.rustup/toolchains/stable/lib/librustc.so", Space::Reserved, false},
        {"version manager", h + "/.nvm/versions/node/v20/bin/node-big", Space::Reserved, false},
        {"crate tools", h + "/.cargo/bin/big-tool", Space::Reserved, false},
        {"local programs", sys + "/usr/local/lib/libbig.so", Space::Reserved, false},
        {"opt", sys + "/opt/vendor/big.bin", Space::Reserved, false},
        {"system", sys + "/var/lib/big.db", Space::Reserved, false},
        {"own temporary file", sys + "/tmp/own.tar", Space::Reserved, true},
        {"served files", sys + "/srv/data/dump.sql", Space::Reserved, true},
    };
    for (const auto& c : cases) {
        switch (c.space) {
        case Space::Reserved:
            FakeHome::writeReserved(c.path, 101'000'000);
            break;
        case Space::Sparse:
            FakeHome::writeSparse(c.path, std::int64_t(2) << 30);
            break;
        case Space::Partly:
            FakeHome::writeReserved(c.path, 50'000'000);
            ASSERT_EQ(::truncate(QFile::encodeName(c.path).constData(), 300'000'000), 0);
            break;
        }
    }
    const Json j = report(fh, GetParam());
    const Json& items = j.at("large_files").at("items");
    std::int64_t total = 0;
    for (const auto& c : cases) {
        const Json* item = nullptr;
        for (const auto& e : items)
            if (e.at("path") == s(c.path))
                item = &e;
        EXPECT_EQ(item != nullptr, c.listed) << c.name;
        if (item) {
            EXPECT_EQ(item->at("bytes"), test::allocatedBytes(c.path)) << c.name;
            total += test::allocatedBytes(c.path);
        }
    }
    // And the fake home's own large file.
    total += test::allocatedBytes(h + "/Movies/holiday.mkv");
    EXPECT_EQ(items.size(), 4u) << items.dump(1);
    EXPECT_EQ(j.at("large_files").at("bytes"), total);
}

// In the shared temporary folder only the user's own large files are listed.
TEST_P(ScannerHostile, OthersTemporaryFilesAreNotListed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    FakeHome fh(Layout::Linux);
    const QString theirs = fh.sysroot() + "/tmp/theirs.tar";
    FakeHome::writeReserved(theirs, 101'000'000);
    FakeHome::writeReserved(fh.sysroot() + "/tmp/mine.tar", 101'000'000);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const auto listed = paths(report(fh, GetParam()).at("large_files").at("items"));
    EXPECT_EQ(listed.count(s(theirs)), 0u);
    EXPECT_EQ(listed.count(s(fh.sysroot()) + "/tmp/mine.tar"), 1u);
}

// A home reached through root's link (/home/NAME to /var/home/NAME) is its
// owner's: root's files in the shared temporary folder are not listed as the
// user's, and the user's own still are.
TEST_P(ScannerHostile, HomeThroughRootsLinkIsItsOwnersHome) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a home to another user";
    FakeHome fh(Layout::Linux);
    const QString sys = fh.sysroot();
    const QString real = sys + "/var/home/erin";
    const QString link = sys + "/home/erin";
    FakeHome::writeFile(real + "/Documents/a.txt", 64 * 1024);
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()),
              0);
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + s(real) + "'").c_str()), 0);
    const QString roots = sys + "/tmp/roots.tar";
    const QString users = sys + "/tmp/erins.tar";
    FakeHome::writeReserved(roots, 101'000'000);
    FakeHome::writeReserved(users, 101'000'000);
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), 65534, 65534), 0);
    const auto listed = paths(report(fh, GetParam(), link).at("large_files").at("items"));
    EXPECT_EQ(listed.count(s(roots)), 0u);
    EXPECT_EQ(listed.count(s(users)), 1u);
}

// A folder the scan can't read is left out, as the walker leaves it out (its
// own entry counts 0 there), with the note; names du quotes are understood.
TEST(ScannerHostileOwners, UnreadableFolderIsLeftOutAsTheWalkerDoes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the scan as another user";
    FakeHome fh(Layout::Linux);
    const QString locked = fh.home() + "/Documents/locked";
    FakeHome::writeFile(locked + "/inner/secret", 64 * 1024);
    FakeHome::writeFile(fh.home() + "/Documents/it's [here]/x", 8 * 1024);
    const QString quoted = fh.home() + "/Documents/it's [here]/locked too";
    FakeHome::writeFile(quoted + "/secret", 16 * 1024);
    std::system(("chmod -R a+rX '" + s(fh.root()) + "'").c_str());
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    ::chmod(QFile::encodeName(quoted).constData(), 0700);
    const Json j = report(fh, false, {}, true);
    std::int64_t documents = -1;
    for (const auto& e : j.at("top_folders"))
        if (e.at("path") == s(fh.home()) + "/Documents")
            documents = e.at("bytes").get<std::int64_t>();
    EXPECT_EQ(documents, kib(fh.home() + "/Documents") - kib(locked) - kib(quoted));
    EXPECT_GE(j.at("access").at("permission_errors").get<int>(), 2);
    EXPECT_FALSE(j.at("notes").empty());
}

// An AppImage whose desktop entry's name is not UTF-8 is listed under its
// file's name.
TEST(ScannerHostileEntries, NameThatIsNotUtf8FallsBackToTheFileName) {
    FakeHome fh(Layout::Linux);
    FakeHome::writeText(fh.home() + "/.local/share/applications/appimagekit-tool.desktop",
                        "[Desktop Entry]\nType=Application\nName=T\xff\xfeol\n"
                        "Exec=\"" +
                            QFile::encodeName(fh.home()) +
                            "/Applications/Tool-2.4.1-x86_64.AppImage\" %U\n"
                            "X-AppImage-Version=2.4.1\n");
    const Json j = report(fh, false);
    const Json* tool = nullptr;
    for (const auto& a : j.at("apps"))
        if (a.at("path") == s(fh.home()) + "/Applications/Tool-2.4.1-x86_64.AppImage")
            tool = &a;
    ASSERT_TRUE(tool) << j.at("apps").dump(1);
    EXPECT_EQ(tool->value("name", std::string()), "Tool-2.4.1-x86_64");
    EXPECT_EQ(tool->value("version", std::string()), "2.4.1");
}

// Folders under ~/.config and ~/.local/share are matched against every
// installed app's desktop entry: the system's, the user's, flatpak's and
// snap's exports.
TEST(ScannerHostileEntries, AppFoldersMatchEveryInstalledApp) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString sys = fh.sysroot();
    FakeHome::writeText(sys + "/usr/share/applications/org.example.Browser.desktop",
                        "[Desktop Entry]\nName=Example Browser\nExec=/usr/bin/example-browser %u\n"
                        "StartupWMClass=ExampleBrowser\n");
    FakeHome::writeText(sys +
                            "/var/lib/flatpak/exports/share/applications/org.example.Chat.desktop",
                        "[Desktop Entry]\nName=Chat\nExec=/usr/bin/flatpak run org.example.Chat\n");
    FakeHome::writeText(
        sys + "/var/lib/snapd/desktop/applications/jot_jot.desktop",
        "[Desktop Entry]\nName=Jot\nExec=env BAMF_DESKTOP_FILE_HINT=x /snap/bin/jot\n");
    FakeHome::writeText(h + "/.local/share/applications/someeditor.desktop",
                        "[Desktop Entry]\nName=Some Editor\nExec=someeditor\n");
    const struct {
        const char* folder;
        const char* app; // empty: not recognised
    } cases[] = {
        {"/.config/ExampleBrowser", "Example Browser"},
        {"/.config/example-browser", "Example Browser"},
        {"/.local/share/Chat", "Chat"},
        {"/.config/jot", "Jot"},
        {"/.config/SomeEditor", "Some Editor"},
        {"/.local/share/notes-app", ""},
        {"/.config/env", ""},
    };
    for (const auto& c : cases)
        FakeHome::writeFile(h + c.folder + "/state", 4096);
    const Json j = report(fh, false);
    for (const auto& c : cases) {
        const Json* entry = nullptr;
        for (const auto& e : j.at("library").at("application_support"))
            if (e.at("path") == s(h) + c.folder)
                entry = &e;
        ASSERT_TRUE(entry) << c.folder;
        EXPECT_EQ(entry->value("matched_app", std::string()), c.app) << c.folder;
        EXPECT_EQ(entry->contains("orphan_guess"), *c.app != 0) << c.folder;
        EXPECT_EQ(entry->value("orphan_guess", true), *c.app == 0) << c.folder;
    }
}

// A home that is the root folder or holds the system is refused.
TEST(ScannerHostileEntries, HomeHoldingTheSystemIsRefused) {
    FakeHome fh(Layout::Linux);
    for (const QString& home : {QStringLiteral("/"), QStringLiteral("//"), fh.root(), fh.sysroot(),
                                fh.sysroot() + "/."}) {
        for (const char* run : {"--walk-spec", "--out"}) {
            QStringList args{run};
            if (QByteArray(run) == "--out")
                args << fh.outFolder() + "/r.json";
            args << "--home" << home;
            const auto result = test::runScanScript(args, fh.sysroot());
            ASSERT_TRUE(result.exit) << s(home);
            EXPECT_EQ(result.exit->status(), 2) << s(home) << " " << run;
            EXPECT_TRUE(result.error.contains("home folder")) << result.error.constData();
            EXPECT_TRUE(result.output.isEmpty()) << s(home);
        }
    }
    EXPECT_TRUE(QDir(fh.outFolder()).isEmpty());
}

// The Trash reported is the one the program empties: in the user's data
// folder, which follows an absolute $XDG_DATA_HOME.
struct TrashCase {
    const char* name;
    const char* file; // the file put in that Trash
    const char* xdg;  // nullptr: unset; "@home/...": in the home
};

class ScannerTrash : public ::testing::TestWithParam<TrashCase> {};

INSTANTIATE_TEST_SUITE_P(DataFolders, ScannerTrash,
                         ::testing::Values(TrashCase{"Unset", "unset", nullptr},
                                           TrashCase{"Relative", "relative", "relative/data"},
                                           TrashCase{"InTheHome", "in the home", "@home/xdg-data"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScannerTrash, IsWhereTheProgramLooks) {
    FakeHome fh(Layout::Linux);
    const TrashCase& c = GetParam();
    std::optional<QString> xdg;
    if (c.xdg)
        xdg = QString::fromUtf8(c.xdg).replace(QStringLiteral("@home"), fh.home());
    QStringList variables;
    if (xdg)
        variables << "XDG_DATA_HOME=" + *xdg;
    const QString trash =
        Platform::forLinux().withXdgDataHome(xdg.value_or(QString())).trashFolder(fh.home());
    FakeHome::writeFile(trash + "/files/" + c.file + ".txt", 4096);
    const Json j = report(fh, false, {}, false, variables);
    std::vector<std::string> found;
    for (const auto& e : j.at("known"))
        if (e.at("catalog_id") == "system.trash")
            found.push_back(e.at("path"));
    EXPECT_EQ(found, std::vector<std::string>{s(trash)}) << c.name;
}

} // namespace
} // namespace qm
