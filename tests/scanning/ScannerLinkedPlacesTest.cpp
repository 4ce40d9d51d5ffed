// The scanner script on homes laid out as real machines have them: folders
// linked to another disk, hard-linked files, desktop entries that never end,
// automount points, and a measuring that takes long.

#include "ScriptReport.h"
#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;

std::string s(const QString& text) {
    return text.toStdString();
}

WalkSpec specOf(const FakeHome& fh) {
    const auto run = test::runScanScript({"--walk-spec", "--home", fh.home()}, fh.sysroot());
    EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    return WalkSpec::parse(run.output.toStdString());
}

// The report of one run, after a real walk of the script's spec or measured
// by the script itself.
Json report(const FakeHome& fh, bool walked) {
    return test::report(fh, fh.home(), test::walkedIf(walked));
}

// Every path of the lists that name places to clean.
std::vector<std::string> placePaths(const Json& r) {
    std::vector<std::string> out;
    const auto add = [&](const Json& list) {
        for (const auto& e : list)
            out.push_back(e.at("path").get<std::string>());
    };
    add(r.at("known"));
    for (const auto& [name, list] : r.at("library").items())
        add(list);
    add(r.at("app_caches"));
    add(r.at("large_files").at("items"));
    return out;
}

bool inside(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Whether a component of `path` below `home` is a symbolic link.
bool linkOnTheWay(const std::string& path, const std::string& home) {
    for (std::size_t at = path.find('/', home.size() + 1); at != std::string::npos;
         at = path.find('/', at + 1)) {
        struct stat info {};
        if (::lstat(path.substr(0, at).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

void moveAndLink(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QDir().rename(from, to)) << s(from);
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(from).constData()), 0);
}

class ScannerLinkedPlaces : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, ScannerLinkedPlaces, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Walked" : "Fallback"; });

// ~/.cache linked to another disk and ~/.npm linked to a folder of the home:
// what lies on the other disk is not listed at all; what lies in the home is
// listed once, under its real path; no listed path passes through a link.
TEST_P(ScannerLinkedPlaces, PlacesReachedThroughALinkAreListedOnceUnderTheirRealPath) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString otherDisk = fh.root() + "/other-disk";
    moveAndLink(h + "/.cache", otherDisk + "/cache");
    moveAndLink(h + "/.npm", h + "/data/npm");
    FakeHome::writeReserved(h + "/data/npm/_cacache/content-v2/big", 150'000'000);

    const Json r = report(fh, GetParam());
    const std::vector<std::string> paths = placePaths(r);
    std::multiset<std::string> listed(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(inside(path, s(h + "/.cache")));
        EXPECT_FALSE(inside(path, s(h + "/.npm")));
        EXPECT_FALSE(inside(path, s(otherDisk)));
        if (inside(path, s(h))) {
            EXPECT_FALSE(linkOnTheWay(path, s(h)));
        }
    }
    EXPECT_TRUE(r.at("library").at("caches").empty());
    EXPECT_EQ(listed.count(s(h + "/data/npm/_cacache")), 1u);
    for (const auto& e : r.at("known"))
        if (e.at("path") == s(h + "/data/npm/_cacache")) {
            EXPECT_GE(e.value("bytes", 0LL), 150'000'000LL);
        }
    // The same file through the link is not a second large file.
    EXPECT_EQ(listed.count(s(h + "/data/npm/_cacache/content-v2/big")), 1u);
    EXPECT_EQ(r.at("large_files").at("count"), 2); // and the holiday video
}

// ~/.cache linked to a folder of the home: a cache the store table names
// under ~/.cache, one that holds a login named there, and one that holds a
// login deep down are not listed under their real path either; a plain
// cache beside them is.
TEST_P(ScannerLinkedPlaces, CachesHoldingAStoreThroughALinkAreNotListed) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    moveAndLink(h + "/.cache", h + "/data/cache");
    const QString real = h + "/data/cache";
    FakeHome::writeFile(real + "/keepassxc/keepassxc.ini", 1024);
    FakeHome::writeFile(real + "/huggingface/token", 64);
    FakeHome::writeReserved(real + "/huggingface/datasets/squad/data.arrow", 3'000'000);
    FakeHome::writeFile(real + "/syncer/a/b/c/d/e/auth.json", 64);
    FakeHome::writeReserved(real + "/plain/blob", 3'000'000);

    const std::vector<std::string> paths = placePaths(report(fh, GetParam()));
    // The downloaded model the home already holds beside the token stays listed.
    for (const char* held : {"keepassxc", "huggingface/token", "syncer/a/b/c/d/e/auth.json"})
        for (const std::string& path : paths)
            EXPECT_FALSE(inside(path, s(real + "/" + held)) || inside(s(real + "/" + held), path))
                << path;
    EXPECT_EQ(std::count(paths.begin(), paths.end(), s(real + "/plain")), 1);
}

// A file with two names is one large file: its bytes are on the disk once.
TEST_P(ScannerLinkedPlaces, HardLinkedLargeFileIsListedOnce) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    QDir().mkpath(h + "/Videos");
    ASSERT_EQ(::link(QFile::encodeName(h + "/Movies/holiday.mkv").constData(),
                     QFile::encodeName(h + "/Videos/holiday copy.mkv").constData()),
              0);
    const Json r = report(fh, GetParam());
    const auto& large = r.at("large_files");
    ASSERT_EQ(large.at("items").size(), 1u);
    EXPECT_EQ(large.at("items")[0].at("path"), s(h + "/Movies/holiday.mkv"));
    EXPECT_EQ(large.at("count"), 1);
    EXPECT_EQ(large.at("bytes"), large.at("items")[0].at("bytes"));
}

// Desktop entries and metadata files over 1 MiB are not read: one on a single
// line of many megabytes would hold the scan. One of 1 MiB still is.
TEST(ScannerOddFiles, DesktopEntriesAndMetadataOverTheCapAreNotRead) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString sys = fh.sysroot();
    const auto padded = [](const QByteArray& text, qsizetype size) {
        return text + "X-Padding=" + QByteArray(size - text.size() - 11, 'x') + "\n";
    };
    const auto entry = [&](const char* name, const QString& exec) {
        return "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=\"" +
               QFile::encodeName(exec) + "\"\n";
    };
    // Two AppImages named by their desktop entries: one of exactly 1 MiB, one
    // a byte over.
    for (const char* which : {"Fits", "Over"}) {
        const QString app = h + "/Applications/" + which + ".AppImage";
        FakeHome::writeAppImage(app, 4096);
        FakeHome::writeText(
            h + "/.local/share/applications/" + which + ".desktop",
            padded(entry(which == std::string("Fits") ? "Fits App" : "Over App", app),
                   which == std::string("Fits") ? 1048576 : 1048577));
    }
    // A runtime that only an app's oversized metadata names counts as unused.
    FakeHome::writeText(sys + "/var/lib/flatpak/app/org.big.App/x86_64/stable/active/metadata",
                        padded("[Application]\nname=org.big.App\n"
                               "runtime=org.example.Platform/x86_64/22.08\n",
                               2 * 1048576));

    const Json r = report(fh, false);
    std::map<std::string, std::string> names;
    for (const auto& app : r.at("apps"))
        names[app.at("path").get<std::string>()] = app.at("name").get<std::string>();
    EXPECT_EQ(names[s(h + "/Applications/Fits.AppImage")], "Fits App");
    EXPECT_EQ(names[s(h + "/Applications/Over.AppImage")], "Over");
    std::set<std::string> unused;
    for (const auto& e : r.at("known"))
        if (e.at("catalog_id") == "flatpak.unused_runtime")
            unused.insert(e.at("path").get<std::string>());
    EXPECT_TRUE(
        unused.count(s(sys + "/var/lib/flatpak/runtime/org.example.Platform/x86_64/22.08")));
}

// A home under an automount point that isn't mounted (autofs on top) is
// never measured: no walk root, no du, no area. One with a file system
// mounted over the automount point is measured as usual. The kernel's
// automounter can't be set up here, so the scanner reads the mount table of
// the fake system.
class ScannerOddMounts : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, ScannerOddMounts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Walked" : "Fallback"; });

TEST_P(ScannerOddMounts, UnmountedAutomountPointsAreLeftOut) {
    FakeHome fh(Layout::Linux);
    const QString sys = fh.sysroot();
    FakeHome::writeFile(sys + "/home/carol/notes.txt", 20 * 1024);
    QDir().mkpath(sys + "/home/dan two");
    FakeHome::writeText(sys + "/proc/self/mountinfo",
                        "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
                        "40 22 0:36 / /home/bob rw,relatime shared:20 - autofs systemd-1 rw,fd=5\n"
                        "41 22 0:37 / /home/carol rw,relatime shared:21 - autofs systemd-1 rw\n"
                        "42 41 0:38 / /home/carol rw,relatime shared:22 - nfs4 srv:/carol rw\n"
                        "43 22 0:39 / /home/dan\\040two rw shared:23 - autofs auto.home rw\n");
    const WalkSpec spec = specOf(fh);
    std::set<std::string> roots;
    for (const auto& root : spec.roots)
        roots.insert(root.path);
    EXPECT_FALSE(roots.count(s(sys + "/home/bob")));
    EXPECT_FALSE(roots.count(s(sys + "/home/dan two")));
    EXPECT_TRUE(roots.count(s(sys + "/home/carol")));

    const Json r = report(fh, GetParam());
    std::set<std::string> areas;
    for (const auto& area : r.at("areas"))
        if (area.at("area") == "other_user")
            areas.insert(area.at("path").get<std::string>());
    EXPECT_EQ(areas, (std::set<std::string>{s(sys + "/home/carol"), s(sys + "/home/linuxbrew")}));
    EXPECT_EQ(r.at("access").at("permission_errors"), 0);
}

} // namespace
} // namespace qm
