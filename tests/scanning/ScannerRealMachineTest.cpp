// The scanner script on layouts found on real Linux machines: homes under
// /var, a home that holds other homes, the program's own installation in the
// home, files of the account that runs the scan, unreadable folders, odd
// file types and the host's system name.

#include "ScriptReport.h"
#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;
using Options = test::ReportOptions;
using test::readAll;
using test::report;
using test::walkedIf;

constexpr std::int64_t kBig = 101'000'000;

std::string s(const QString& text) {
    return text.toStdString();
}

std::set<std::string> paths(const Json& list) {
    std::set<std::string> result;
    for (const auto& e : list)
        result.insert(e.at("path").get<std::string>());
    return result;
}

// Moves the fake home to `place` (relative to the system root), the same disk.
QString moveHome(const FakeHome& fh, const QString& place) {
    const QString target = fh.sysroot() + "/" + place;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    EXPECT_EQ(
        ::rename(QFile::encodeName(fh.home()).constData(), QFile::encodeName(target).constData()),
        0);
    return target;
}

class ScannerHomesUnderVar : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Homes, ScannerHomesUnderVar,
                         testing::Values("var/home/alice", "var/roothome"), [](const auto& info) {
                             return std::string(info.param) == "var/roothome" ? "RootHome"
                                                                              : "VarHome";
                         });

// A home under /var is the user's home: measured with its places, never a
// system area or another account's home.
TEST_P(ScannerHomesUnderVar, IsMeasuredAsTheHome) {
    FakeHome fh(Layout::Linux);
    const QString h = moveHome(fh, GetParam());
    for (const bool walked : {false, true}) {
        const Json j = report(fh, h, walkedIf(walked));
        std::set<std::string> areas;
        for (const auto& a : j.at("areas"))
            areas.insert(a.at("area").get<std::string>() + " " + a.value("path", std::string()));
        EXPECT_EQ(areas.count("home " + s(h)), 1u) << j.at("areas").dump();
        for (const auto& a : j.at("areas")) {
            if (a.at("area") != "home") {
                EXPECT_FALSE(QString::fromStdString(a.value("path", "")).startsWith(h)) << a.dump();
            }
        }
        EXPECT_EQ(paths(j.at("large_files").at("items")).count(s(h) + "/Movies/holiday.mkv"), 1u);
        EXPECT_EQ(paths(j.at("known")).count(s(h) + "/.cache/go-build"), 1u);
    }
}

// A home that holds other accounts' homes is refused like "/": their files
// would be offered as the user's.
TEST(ScannerRealMachine, HomeHoldingOtherHomesIsRefused) {
    FakeHome fh(Layout::Linux);
    FakeHome::writeFile(fh.sysroot() + "/var/home/carol/x", 4096);
    FakeHome::writeFile(fh.sysroot() + "/var/roothome/y", 4096);
    for (const QString& home :
         {fh.sysroot() + "/home", fh.sysroot() + "/home/", fh.sysroot() + "/var/home"}) {
        for (const char* run : {"--walk-spec", "--out"}) {
            QStringList args{run};
            if (QByteArray(run) == "--out")
                args << fh.outFolder() + "/r.json";
            args << "--home" << home;
            const auto result = test::runScanScript(args, fh.sysroot());
            ASSERT_TRUE(result.exit) << s(home);
            EXPECT_EQ(result.exit->status(), 2) << s(home) << " " << run;
            EXPECT_TRUE(result.error.contains("holds another account's home folder"))
                << result.error.constData();
        }
    }
    EXPECT_TRUE(QDir(fh.outFolder()).isEmpty());
    // An account's own home, next to others, is scanned.
    EXPECT_EQ(report(fh, fh.sysroot() + "/var/home/carol").at("host").at("home"),
              s(fh.sysroot()) + "/var/home/carol");
}

// The program installed into the home (its program file, its share folder),
// the running program the pipeline names and the data folder are never
// listed, neither as large files nor as big folders.
TEST(ScannerRealMachine, ProgramsOwnFilesAreNeverListed) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const QString share = h + "/.local/share/quillmoor";
    ASSERT_TRUE(QDir().mkpath(share));
    const QString script = test::copyScannerInto(share);
    FakeHome::writeReserved(share + "/blob.bin", kBig);
    FakeHome::writeReserved(h + "/.local/bin/quillmoor", kBig);
    FakeHome::writeReserved(h + "/.local/share/Quillmoor/history.big", kBig);
    FakeHome::writeReserved(h + "/src/qm/build/quillmoor", kBig);
    FakeHome::writeReserved(h + "/Downloads/other.iso", kBig);
    for (const bool walked : {false, true}) {
        Options o = walkedIf(walked);
        o.variables = {"QUILLMOOR_PROGRAM=" + h + "/src/qm/build/quillmoor"};
        o.script = script;
        const Json j = report(fh, h, o);
        const auto large = paths(j.at("large_files").at("items"));
        EXPECT_EQ(large, (std::set<std::string>{s(h) + "/Downloads/other.iso",
                                                s(h) + "/Movies/holiday.mkv"}));
        for (const auto& dir : j.at("big_dirs")) {
            const QString p = QString::fromStdString(dir.at("path").get<std::string>());
            EXPECT_FALSE(p.startsWith(share) || p.startsWith(h + "/.local/share/Quillmoor"))
                << s(p);
        }
    }
}

// Files in the shared temporary folders belong to the user when the home's
// owner has them, not when the account running the scan has them.
TEST(ScannerRealMachine, TemporaryFilesAreTheHomeOwnersOnly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to scan another account's home";
    FakeHome fh(Layout::Linux);
    FakeHome::writeReserved(fh.sysroot() + "/tmp/roots.tar", kBig);
    FakeHome::writeReserved(fh.sysroot() + "/var/tmp/alices.tar", kBig);
    ASSERT_EQ(
        ::chown(QFile::encodeName(fh.sysroot() + "/var/tmp/alices.tar").constData(), 65534, 65534),
        0);
    ASSERT_EQ(::chown(QFile::encodeName(fh.home()).constData(), 65534, 65534), 0);
    for (const bool walked : {false, true}) {
        const auto large =
            paths(report(fh, fh.home(), walkedIf(walked)).at("large_files").at("items"));
        EXPECT_EQ(large.count(s(fh.sysroot()) + "/tmp/roots.tar"), 0u);
        EXPECT_EQ(large.count(s(fh.sysroot()) + "/var/tmp/alices.tar"), 1u);
    }
}

// A folder that can't be read has no known size: an unreadable app folder
// and another account's unreadable home are left out, not shown at the size
// of their own entry. The note counts only the user's places.
TEST(ScannerRealMachine, UnreadableFoldersAreLeftOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the scan as another user";
    FakeHome fh(Layout::Linux);
    const QString locked = fh.home() + "/.cache/locked";
    FakeHome::writeFile(locked + "/x", 64 * 1024);
    FakeHome::writeFile(fh.sysroot() + "/home/dave/private/x", 64 * 1024);
    std::system(("chmod -R a+rX '" + s(fh.root()) + "'").c_str());
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    ::chmod(QFile::encodeName(fh.sysroot() + "/home/dave").constData(), 0700);
    // The walk runs as root here, so only the script's own measuring meets
    // the unreadable folders.
    Options o;
    o.asNobody = true;
    const Json j = report(fh, fh.home(), o);
    EXPECT_EQ(paths(j.at("library").at("caches")).count(s(locked)), 0u);
    EXPECT_EQ(paths(j.at("library").at("caches")).count(s(fh.home()) + "/.cache/go-build"), 1u);
    bool bob = false;
    for (const auto& a : j.at("areas")) {
        EXPECT_NE(a.value("path", ""), s(fh.sysroot()) + "/home/dave");
        // Bob's home can be read: it is listed with its size.
        bob = bob || (a.value("path", "") == s(fh.sysroot()) + "/home/bob" && a.contains("bytes"));
    }
    EXPECT_TRUE(bob);
    EXPECT_EQ(j.at("access").at("permission_errors"), 1);
    EXPECT_EQ(j.at("notes").back(), "1 place couldn't be read; its size is missing.");
}

// The note counts the places of the user's home that couldn't be read, in
// the walker's lines and in du's quoted ones; other accounts' folders and
// places that vanished during the scan are not counted.
TEST(ScannerRealMachine, UnreadableCountIsTheUsersOwn) {
    QTemporaryDir temp;
    const QString errors = temp.path() + "/errors";
    FakeHome::writeText(errors, "du: /home/a/x: Permission denied\n"
                                "du: cannot read directory '/home/a/it'\\''s': Permission denied\n"
                                "du: cannot read directory '/home/a': Permission denied\n"
                                "du: /home/a/gone: No such file or directory\n"
                                "du: cannot access '/home/a/gone2': No such file or directory\n"
                                "du: /home/b/x: Permission denied\n"
                                "du: /home/ab/x: Permission denied\n"
                                "du: cannot read directory '/home/b': Permission denied\n"
                                "not a du line /home/a/y\n");
    Subprocess::Options o(QStringLiteral("/"));
    o.executable = QStringLiteral("/bin/bash");
    o.arguments = {"-c", "source \"$0\" || exit 99\nhome=/home/a\ncount_unreadable \"$1\"",
                   test::scanScriptPath(), errors};
    o.output = Subprocess::Target::pipe();
    const auto run = Subprocess::run(o, std::chrono::seconds(30));
    ASSERT_TRUE(run.exit && run.exit->succeeded());
    EXPECT_EQ(run.output, "3\n");
}

// The note about unreadable places counts them in words: none for none,
// the singular for one.
TEST(ScannerRealMachine, UnreadableNoteCountsInWords) {
    const struct {
        const char* count;
        const char* note;
    } cases[] = {
        {"0", ""},
        {"1", "1 place couldn't be read; its size is missing.\n"},
        {"2", "2 places couldn't be read; their sizes are missing.\n"},
    };
    for (const auto& c : cases) {
        Subprocess::Options o(QStringLiteral("/"));
        o.executable = QStringLiteral("/bin/bash");
        o.arguments = {"-c", "source \"$0\" || exit 99\nunreadable_note \"$1\"",
                       test::scanScriptPath(), c.count};
        o.output = Subprocess::Target::pipe();
        const auto run = Subprocess::run(o, std::chrono::seconds(30));
        ASSERT_TRUE(run.exit && run.exit->succeeded()) << c.count;
        EXPECT_EQ(run.output, c.note) << c.count;
    }
}

// Type words read as words: a static library is a library, an unknown
// extension is named in capitals, never "a file".
TEST(ScannerRealMachine, LargeFileTypesReadAsWords) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const struct {
        const char* name;
        const char* type; // nullptr: no type
    } cases[] = {
        {"libhuge.a", "library"},
        {"libhuge.so.1.2", "library"},
        {"data.part", "PART file"},
        {"backup.001", "001 file"},
        {"x.averyveryverylongext", nullptr},
        {"x.o", "object file"},
        {"film.MKV", "video"},
        {"disk.raw", "virtual machine disk"},
        {"firmware.bin", "BIN file"},
        {"llama.gguf", "model"},
    };
    for (const auto& c : cases)
        FakeHome::writeReserved(h + "/big/" + c.name, kBig);
    const Json j = report(fh, h);
    std::map<std::string, std::string> types;
    for (const auto& f : j.at("large_files").at("items"))
        types[f.at("path").get<std::string>()] = f.value("type", "(none)");
    for (const auto& c : cases)
        EXPECT_EQ(types[s(h) + "/big/" + c.name], c.type ? c.type : "(none)") << c.name;
}

// Linux names its distribution under a key of its own.
TEST(ScannerRealMachine, HostNamesLinuxUnderItsOwnKey) {
    FakeHome fh(Layout::Linux);
    const Json host = report(fh, fh.home()).at("host");
    EXPECT_FALSE(host.contains("macos_version")) << host.dump();
    if (QFile::exists("/etc/os-release")) {
        EXPECT_TRUE(host.contains("linux_version")) << host.dump();
    }
}

// The script works with a $TMPDIR that is relative, missing or a file: sort
// and bash then use /tmp.
TEST(ScannerRealMachine, BrokenTmpdirChangesNothing) {
    FakeHome fh(Layout::Linux);
    FakeHome::writeFile(fh.outFolder() + "/a-file", 1);
    const Json good = report(fh, fh.home());
    for (const QString& tmpdir :
         {QStringLiteral("relative/tmp"), QStringLiteral("/nonexistent/tmp"),
          fh.outFolder() + "/a-file", QString()}) {
        Options o;
        o.variables = {"TMPDIR=" + tmpdir};
        const Json j = report(fh, fh.home(), o);
        EXPECT_EQ(j.at("top_folders"), good.at("top_folders")) << s(tmpdir);
        EXPECT_EQ(j.at("large_files"), good.at("large_files")) << s(tmpdir);
    }
}

} // namespace
} // namespace qm
