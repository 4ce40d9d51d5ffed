// Runs the real scanner script on generated homes and checks its walk spec
// and the report it writes.

#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/IsoDate.h"
#include "support/Json.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReportRun {
    Subprocess::Result process;
    QByteArray bytes;
    Json json;
    ScanReport report;
};

// Runs the report run and decodes what it wrote; fails the test on any error.
ReportRun runReport(const FakeHome& fh, const QStringList& extra = {}, bool asNobody = false,
                    const QString& home = {}) {
    ReportRun run;
    const QString out = fh.outFolder() + QStringLiteral("/report.json");
    QFile::remove(out);
    QStringList args{"--out", out, "--home", home.isEmpty() ? fh.home() : home};
    args += extra;
    run.process = test::runScanScript(args, fh.sysroot(), asNobody);
    EXPECT_TRUE(run.process.exit && run.process.exit->succeeded()) << run.process.error.constData();
    run.bytes = readAll(out);
    try {
        run.json = parseJson(run.bytes);
        run.report = ScanReport::decode(run.bytes);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "report does not decode: " << e.what() << "\n" << run.bytes.constData();
    }
    return run;
}

// Makes a real walk result folder the way the scan does: the script's walk
// spec, then the walker.
QString walkInto(const FakeHome& fh, const QString& name = QStringLiteral("walk")) {
    const auto spec = test::runScanScript({"--walk-spec", "--home", fh.home()}, fh.sysroot());
    EXPECT_TRUE(spec.exit && spec.exit->succeeded());
    const QString folder = fh.outFolder() + QLatin1Char('/') + name;
    DiskWalker walker(WalkSpec::parse(spec.output.toStdString()));
    walker.run(folder, 4);
    return folder;
}

std::map<std::string, std::int64_t> sizedPaths(const Json& list) {
    std::map<std::string, std::int64_t> result;
    if (!list.is_array())
        return result;
    for (const auto& e : list)
        result[e.at("path").get<std::string>()] = e.value("bytes", std::int64_t(-1));
    return result;
}

std::optional<std::int64_t> areaBytes(const Json& report, const std::string& id,
                                      const std::string& path) {
    for (const auto& a : report.at("areas"))
        if (a.at("area") == id && a.value("path", std::string()) == path)
            return a.value("bytes", std::int64_t(-1));
    return std::nullopt;
}

std::string s(const QString& text) {
    return text.toStdString();
}

// --- the walk spec ----------------------------------------------------------------

TEST(ScannerScript, WalkSpecListsTheHomeAndTheSystemFolders) {
    FakeHome fh(Layout::Linux);
    const auto run = test::runScanScript({"--walk-spec", "--home", fh.home() + "/"}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded());
    const WalkSpec spec = WalkSpec::parse(run.output.toStdString());
    EXPECT_FALSE(spec.apparent);
    EXPECT_EQ(spec.bigFileBytes, 100'000'000);
    EXPECT_EQ(spec.deepMinKB, 1024);

    std::map<std::string, int> depth;
    for (const auto& root : spec.roots)
        depth[root.path] = root.depth;
    const std::string sys = s(fh.sysroot());
    EXPECT_EQ(spec.roots.front().path, s(fh.home())) << "the home comes first, trailing / removed";
    EXPECT_GE(depth[s(fh.home())], 3);
    EXPECT_EQ(depth[sys + "/usr"], 1);
    EXPECT_EQ(depth[sys + "/var"], 2);
    EXPECT_EQ(depth[sys + "/opt"], 1);
    EXPECT_EQ(depth[sys + "/tmp"], 1);
    EXPECT_EQ(depth[sys + "/home/bob"], 0);
    EXPECT_EQ(depth.count(sys + "/home/alice"), 0u) << "never measured twice";
    EXPECT_EQ(depth.count(sys + "/srv"), 0u) << "missing folders are left out";
    EXPECT_EQ(depth.size(), spec.roots.size()) << "no root twice";
    EXPECT_EQ(run.output.count("/nonexistent"), 0) << "$HOME is never measured";
}

TEST(ScannerScript, BadArgumentsFailWithoutWritingAnything) {
    FakeHome fh(Layout::Linux);
    const QString out = fh.outFolder() + "/r.json";
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"nothing", {}},
        {"no home", {"--out", out}},
        {"relative home", {"--out", out, "--home", "home/alice"}},
        {"missing home", {"--out", out, "--home", fh.root() + "/nobody-here"}},
        {"unknown option", {"--out", out, "--home", fh.home(), "--fast"}},
        {"option without value", {"--home", fh.home(), "--out"}},
        {"both runs", {"--walk-spec", "--out", out, "--home", fh.home()}},
    };
    for (const auto& c : cases) {
        const auto run = test::runScanScript(c.args, fh.sysroot());
        ASSERT_TRUE(run.exit) << c.name;
        EXPECT_EQ(run.exit->status(), 2) << c.name;
        EXPECT_FALSE(run.error.isEmpty()) << c.name << ": says why";
        EXPECT_TRUE(QDir(fh.outFolder()).isEmpty()) << c.name;
    }

    // A report that can't be put in place is a failure, not a report
    // moved somewhere else.
    ASSERT_TRUE(QDir().mkpath(out));
    const auto run = test::runScanScript({"--out", out, "--home", fh.home()}, fh.sysroot());
    ASSERT_TRUE(run.exit);
    EXPECT_EQ(run.exit->status(), 1);
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_EQ(
        QDir(fh.outFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"r.json"})
        << "no temporary file is left behind";
}

// The script finds its parts beside itself, links resolved, however it is
// reached: never in the working folder or where a variable of the caller
// points, and a missing part is an error that names it.
TEST(ScannerScript, FindsItsPartsBesideItselfOnly) {
    FakeHome fh(Layout::Linux);
    const QString r = fh.root();
    ASSERT_TRUE(QDir().mkpath(r + "/installed"));
    const QString script = test::copyScannerInto(r + "/installed");
    // A working folder that holds a scanner of its own, whose every file fails.
    const QString decoy = r + "/decoy";
    FakeHome::writeText(decoy + "/scan.sh", "echo decoy; exit 7\n");
    const QStringList parts = QDir(r + "/installed/scanner").entryList({"*.sh"}, QDir::Files);
    ASSERT_FALSE(parts.isEmpty());
    for (const QString& part : parts)
        FakeHome::writeText(decoy + "/scanner/" + part, "echo decoy; exit 7\n");
    ASSERT_TRUE(QDir().mkpath(r + "/links"));
    ASSERT_TRUE(QFile::link(script, r + "/links/scan.sh"));
    ASSERT_TRUE(QFile::link(r + "/installed", r + "/linked-folder"));

    const auto walkSpec = [&](const QString& path, const QString& workingFolder) {
        Subprocess::Options o(workingFolder);
        o.executable = QStringLiteral("/bin/bash");
        o.arguments = {path, "--walk-spec", "--home", fh.home()};
        QStringList env = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                   "QUILLMOOR_SCAN_SYSROOT", fh.sysroot());
        env = Subprocess::withVariable(env, "SCANNER_PARTS", decoy + "/scanner");
        env = Subprocess::withVariable(env, "SCANNER_FILE", decoy + "/scan.sh");
        o.environment = env;
        o.output = Subprocess::Target::pipe();
        o.error = Subprocess::Target::pipe();
        return Subprocess::run(o, std::chrono::seconds(60));
    };
    const auto expected = test::runScanScript({"--walk-spec", "--home", fh.home()}, fh.sysroot());
    ASSERT_TRUE(expected.exit && expected.exit->succeeded()) << expected.error.constData();

    const struct {
        const char* name;
        QString path;
    } found[] = {
        {"by its path", script},
        {"through a link to it", r + "/links/scan.sh"},
        {"through a link to its folder", r + "/linked-folder/scan.sh"},
        {"by a path from the working folder", "../installed/scan.sh"},
    };
    for (const auto& c : found) {
        const auto run = walkSpec(c.path, decoy);
        ASSERT_TRUE(run.exit) << c.name;
        EXPECT_TRUE(run.exit->succeeded()) << c.name << ": " << run.error.constData();
        EXPECT_EQ(run.output, expected.output) << c.name;
    }

    // Every part is checked before any is sourced: one left out of the
    // check would fail later, and not as a missing part.
    for (const QString& part : parts) {
        SCOPED_TRACE(part.toStdString());
        QDir(r + "/partial").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(r + "/partial"));
        const QString partial = test::copyScannerInto(r + "/partial");
        ASSERT_TRUE(QFile::remove(r + "/partial/scanner/" + part));
        const auto run = walkSpec(partial, decoy);
        ASSERT_TRUE(run.exit);
        EXPECT_EQ(run.exit->status(), 3);
        EXPECT_EQ(run.error, "scan.sh: the part " + QFile::encodeName(QDir(r).canonicalPath()) +
                                 "/partial/scanner/" + QFile::encodeName(part) + " is missing\n");
        EXPECT_TRUE(run.output.isEmpty());
    }
}

// The tables follow the same rule as the parts: the report run through a
// link to the script, or to its folder, reads the tables of the scanner's own
// folder. A part or a table missing, or there but not a file that can be
// read, stops the scanner with the status the program tells from the others.
TEST(ScannerScript, FindsItsTablesBesideItselfAndSaysWhatIsWrongWithAPart) {
    FakeHome fh(Layout::Linux);
    const QString r = fh.root();
    ASSERT_TRUE(QDir().mkpath(r + "/installed"));
    const QString script = test::copyScannerInto(r + "/installed");
    ASSERT_TRUE(QDir().mkpath(r + "/links"));
    ASSERT_TRUE(QFile::link(script, r + "/links/scan.sh"));
    ASSERT_TRUE(QFile::link(r + "/installed", r + "/linked-folder"));
    const auto reportRun = [&](const QString& path, const QString& out) {
        Subprocess::Options o(QStringLiteral("/"));
        o.executable = QStringLiteral("/bin/bash");
        o.arguments = {path, "--out", out, "--home", fh.home()};
        QStringList env = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                   "QUILLMOOR_SCAN_SYSROOT", fh.sysroot());
        env = Subprocess::withVariable(env, "HOME", "/nonexistent");
        env.removeIf([](const QString& entry) { return entry.startsWith(u"XDG_DATA_HOME="); });
        o.environment = env;
        o.output = Subprocess::Target::pipe();
        o.error = Subprocess::Target::pipe();
        return Subprocess::run(o, std::chrono::seconds(120));
    };
    for (const QString& path : {r + "/links/scan.sh", r + "/linked-folder/scan.sh"}) {
        const QString out = fh.outFolder() + "/through-link.json";
        const auto run = reportRun(path, out);
        ASSERT_TRUE(run.exit) << path.toStdString();
        EXPECT_TRUE(run.exit->succeeded()) << path.toStdString() << ": " << run.error.constData();
        EXPECT_TRUE(QFile::exists(out)) << path.toStdString();
        QFile::remove(out);
    }

    const QByteArray real = QFile::encodeName(QDir(r).canonicalPath()) + "/broken/";
    const struct {
        const char* name;
        const char* file;
        bool folderInItsPlace; // else it is removed
        QByteArray error;
    } cases[] = {
        {"MissingPart", "scanner/apps.sh", false,
         "scan.sh: the part " + real + "scanner/apps.sh is missing\n"},
        {"UnreadablePart", "scanner/apps.sh", true,
         "scan.sh: the part " + real + "scanner/apps.sh can't be read\n"},
        {"MissingTable", "evidence.tsv", false,
         "scan.sh: the table " + real + "evidence.tsv is missing\n"},
        {"UnreadableTable", "catalogue.tsv", true,
         "scan.sh: the table " + real + "catalogue.tsv can't be read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(r + "/broken").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(r + "/broken"));
        const QString broken = test::copyScannerInto(r + "/broken");
        ASSERT_TRUE(QFile::remove(r + "/broken/" + c.file));
        if (c.folderInItsPlace) {
            ASSERT_TRUE(QDir().mkpath(r + "/broken/" + c.file));
        }
        const QString out = fh.outFolder() + "/broken.json";
        const auto run = reportRun(broken, out);
        ASSERT_TRUE(run.exit);
        EXPECT_EQ(run.exit->status(), 3);
        EXPECT_FALSE(run.exit->signalled);
        EXPECT_EQ(run.error, c.error);
        EXPECT_FALSE(QFile::exists(out));
    }
}

// --- the report ---------------------------------------------------------------------

class ScannerReport : public ::testing::TestWithParam<Layout> {};

INSTANTIATE_TEST_SUITE_P(Layouts, ScannerReport, ::testing::Values(Layout::Linux, Layout::MacOS),
                         [](const auto& info) {
                             return info.param == Layout::Linux ? "Linux" : "MacOS";
                         });

TEST_P(ScannerReport, DescribesTheDiskWithRealSizes) {
    FakeHome fh(GetParam());
    const ReportRun run = runReport(fh);
    const Json& j = run.json;
    ASSERT_TRUE(j.is_object());
    const std::string home = s(fh.home());
    const std::string sys = s(fh.sysroot());

    // Scanner and host.
    ASSERT_TRUE(run.report.scanner);
    EXPECT_EQ(run.report.scanner->mode, QStringLiteral("fallback"));
    ASSERT_TRUE(run.report.scanner->startedAt && run.report.scanner->finishedAt);
    const auto started = parseIsoDate(*run.report.scanner->startedAt);
    const auto finished = parseIsoDate(*run.report.scanner->finishedAt);
    ASSERT_TRUE(started && finished);
    EXPECT_TRUE(run.report.scanner->startedAt->endsWith('Z'));
    EXPECT_LE(*started, *finished);
    EXPECT_EQ(run.report.scanner->durationSeconds, started->secsTo(*finished));
    EXPECT_TRUE(run.report.scanDate());
    EXPECT_EQ(run.report.host->home, fh.home());
    EXPECT_EQ(run.report.access->fullDiskAccess, true);

    // The volume holding the home folder.
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(home.c_str(), &vfs), 0);
    const std::int64_t fr = static_cast<std::int64_t>(vfs.f_frsize);
    EXPECT_EQ(run.report.disk->totalBytes, static_cast<std::int64_t>(vfs.f_blocks) * fr);
    ASSERT_TRUE(run.report.disk->usedBytes && run.report.disk->freeBytes);
    // Others share this disk (tests beside this one reserve large files): free
    // and used move between the two readings. The reserved blocks a wrong
    // formula would count are far more.
    EXPECT_NEAR(double(*run.report.disk->freeBytes), double(vfs.f_bavail) * double(fr), 3e9);
    EXPECT_NEAR(double(*run.report.disk->usedBytes),
                double(vfs.f_blocks - vfs.f_bfree) * double(fr), 3e9);
    ASSERT_TRUE(run.report.unattributedBytes);
    EXPECT_GE(*run.report.unattributedBytes, 0);

    // Areas carry the trees' real allocated sizes.
    const std::int64_t kb = 1024;
    auto real = [&](const std::string& path) {
        // Folders are counted in whole KiB, as du and the walker do.
        return (test::allocatedBytes(QString::fromStdString(path)) + kb - 1) / kb * kb;
    };
    EXPECT_EQ(areaBytes(j, "home", home), real(home));
    EXPECT_EQ(areaBytes(j, "other_user", sys + "/home/bob"), real(sys + "/home/bob"));
    EXPECT_EQ(areaBytes(j, "opt", sys + "/opt"), real(sys + "/opt"));
    EXPECT_EQ(areaBytes(j, "tmp", sys + "/tmp"), real(sys + "/tmp"));
    EXPECT_EQ(areaBytes(j, "system_logs", sys + "/var/log"), real(sys + "/var/log"));
    EXPECT_EQ(areaBytes(j, "usr_local", sys + "/usr/local"), real(sys + "/usr/local"));
    EXPECT_EQ(areaBytes(j, "swap_and_sleepimage", sys + "/swapfile"), real(sys + "/swapfile"));
    EXPECT_EQ(run.report.disk->systemVolumeUsedBytes,
              real(sys + "/usr") - real(sys + "/usr/local") +
                  (GetParam() == Layout::Linux ? real(sys + "/boot") : 0));
    if (GetParam() == Layout::Linux) {
        EXPECT_EQ(areaBytes(j, "applications", ""), real(sys + "/snap") +
                                                        real(sys + "/var/lib/snapd") +
                                                        real(sys + "/var/lib/flatpak"));
    } else {
        EXPECT_EQ(areaBytes(j, "applications", sys + "/Applications"), real(sys + "/Applications"));
        EXPECT_EQ(areaBytes(j, "users_shared", sys + "/Users/Shared"), real(sys + "/Users/Shared"));
    }

    // Top folders: the home's first level; a Library is opened one level.
    const auto top = sizedPaths(j.at("top_folders"));
    EXPECT_EQ(top.at(home + "/Documents"), real(home + "/Documents"));
    EXPECT_EQ(top.at(home + "/.npm"), real(home + "/.npm"));
    EXPECT_EQ(top.at(sys + "/var/log"), real(sys + "/var/log"));
    if (GetParam() == Layout::MacOS) {
        EXPECT_EQ(top.count(home + "/Library"), 0u);
        EXPECT_EQ(top.at(home + "/Library/Caches"), real(home + "/Library/Caches"));
        EXPECT_EQ(top.at(home + "/Library/Application Support"),
                  real(home + "/Library/Application Support"));
    }

    // Big folders: the deep ones of a MiB and more, largest first.
    const auto& bigDirs = j.at("big_dirs");
    ASSERT_FALSE(bigDirs.empty());
    for (size_t i = 1; i < bigDirs.size(); ++i)
        EXPECT_GE(bigDirs[i - 1].at("bytes"), bigDirs[i].at("bytes"));

    // The large file, with the space it takes and its age.
    ASSERT_TRUE(run.report.largeFiles && run.report.largeFiles->items);
    ASSERT_EQ(run.report.largeFiles->items->size(), 1u);
    const auto& large = run.report.largeFiles->items->front();
    const std::int64_t largeBytes = test::allocatedBytes(fh.home() + "/Movies/holiday.mkv");
    ASSERT_GE(largeBytes, 150'000'000);
    EXPECT_EQ(large.path, fh.home() + "/Movies/holiday.mkv");
    EXPECT_EQ(large.bytes, largeBytes);
    EXPECT_EQ(large.type, QStringLiteral("video"));
    EXPECT_EQ(large.modifiedDaysAgo, 10);
    EXPECT_EQ(large.accessedDaysAgo, 10);
    EXPECT_EQ(run.report.largeFiles->count, 1);
    EXPECT_EQ(run.report.largeFiles->bytes, largeBytes);

    // Progress: well-formed lines from 0 to 100, never going back.
    int last = -1;
    int lines = 0;
    for (const QByteArray& line : run.process.error.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto m = QRegularExpression(QStringLiteral("^@progress (\\d+) \\S.*$"))
                           .match(QString::fromUtf8(line));
        ASSERT_TRUE(m.hasMatch()) << line.constData();
        const int percent = m.captured(1).toInt();
        EXPECT_GE(percent, last);
        EXPECT_LE(percent, 100);
        if (lines++ == 0) {
            EXPECT_EQ(percent, 0);
        }
        last = percent;
    }
    EXPECT_EQ(last, 100);

    // Private report, nothing else left behind.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fh.outFolder() + "/report.json").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(
        QDir(fh.outFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"report.json"});
}

// Everything but the scanner's own line and the disk's moving free space.
Json comparable(Json report) {
    report.erase("scanner");
    report.erase("notes");
    report.erase("unattributed_bytes");
    report["disk"].erase("free_bytes");
    report["disk"].erase("used_bytes");
    return report;
}

TEST_P(ScannerReport, WalkedAndFallbackAgree) {
    FakeHome fh(GetParam());
    const QString walk = walkInto(fh);
    ASSERT_TRUE(QFile::exists(walk + "/done"));
    const ReportRun walked = runReport(fh, {"--walked", walk});
    const ReportRun fallback = runReport(fh);
    EXPECT_EQ(walked.json.at("scanner").at("mode"), "walked");
    EXPECT_EQ(fallback.json.at("scanner").at("mode"), "fallback");
    EXPECT_EQ(comparable(walked.json).dump(1), comparable(fallback.json).dump(1));
    // The report run only reads: the walk folder is as the walker left it.
    EXPECT_TRUE(QFile::exists(walk + "/done"));
}

TEST(ScannerScript, IncompleteWalkFolderIsNotTrusted) {
    FakeHome fh(Layout::Linux);
    const QString walk = walkInto(fh);
    ASSERT_TRUE(QFile::remove(walk + "/done"));
    // A bogus size that must not be believed.
    QFile index(walk + "/index.tsv");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("0\t999999999\t" + QFile::encodeName(fh.home()) + "\n");
    index.close();
    const ReportRun run = runReport(fh, {"--walked", walk});
    EXPECT_EQ(run.json.at("scanner").at("mode"), "fallback");
    const std::int64_t home = test::allocatedBytes(fh.home());
    EXPECT_EQ(areaBytes(run.json, "home", s(fh.home())), (home + 1023) / 1024 * 1024);
    EXPECT_FALSE(run.json.at("notes").empty());
}

// Names that JSON or line-based files get wrong. Tabs, line feeds and bytes
// that are not UTF-8 can't be written faithfully, so they are left out.
class ScannerNames : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, ScannerNames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Walked" : "Fallback"; });

TEST_P(ScannerNames, AwkwardNamesGiveValidJsonOrAreLeftOut) {
    FakeHome fh(Layout::Linux);
    const std::string home = s(fh.home());
    const struct {
        const char* name;
        std::string folder;
        bool listed;
    } cases[] = {
        {"quotes", "say \"hi\"", true},
        {"backslash", "back\\slash\\", true},
        {"non-ASCII", "Ünïcödé 日本 🎵", true},
        {"control character", "bell\x07here", true},
        {"tab", "tab\there", false},
        {"line feed", "line\nfeed", false},
        {"carriage return", "cr\rhere", false},
        {"invalid UTF-8", "bad\xff\xfe", false},
    };
    for (const auto& c : cases) {
        const std::string dir = home + "/" + c.folder;
        std::filesystem::create_directories(dir);
        FakeHome::writeFile(QString::fromUtf8(QByteArray::fromStdString(dir + "/f")), 8 * 1024);
        // A large file under the same name (raw bytes: the name may not be UTF-8).
        const std::string big = dir + "/big " + c.folder + ".iso";
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << c.name;
        EXPECT_EQ(::posix_fallocate(fd, 0, 120'000'000), 0) << c.name;
        ::close(fd);
    }
    const QStringList extra = GetParam() ? QStringList{"--walked", walkInto(fh)} : QStringList{};
    const ReportRun run = runReport(fh, extra);
    ASSERT_TRUE(run.json.is_object());
    EXPECT_EQ(run.json.at("scanner").at("mode"), GetParam() ? "walked" : "fallback");
    const auto top = sizedPaths(run.json.at("top_folders"));
    const auto large = sizedPaths(run.json.at("large_files").at("items"));
    for (const auto& c : cases) {
        const std::string path = home + "/" + c.folder;
        EXPECT_EQ(top.count(path), c.listed ? 1u : 0u) << c.name;
        EXPECT_EQ(large.count(path + "/big " + c.folder + ".iso"), c.listed ? 1u : 0u) << c.name;
    }
    // Left-out names still count in the home's size.
    EXPECT_EQ(areaBytes(run.json, "home", home),
              (test::allocatedBytes(fh.home()) + 1023) / 1024 * 1024);
    EXPECT_FALSE(run.bytes.contains("\xff")) << "only valid UTF-8 is written";
}

// Every text of a report with one prefix replaced by another.
Json withPrefix(Json value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text.rfind(from, 0) == 0)
            return to + text.substr(from.size());
        return value;
    }
    if (value.is_structured())
        for (auto& child : value)
            child = withPrefix(child, from, to);
    return value;
}

// A home and a report folder whose names hold glob characters, a backslash,
// blanks and a leading dash describe the same things as plain names.
TEST_P(ScannerReport, AwkwardHomeAndReportFolderNamesChangeNothing) {
    const Layout layout = GetParam();
    FakeHome fh(layout);
    const ReportRun plain = runReport(fh);

    const QString home = fh.root() + "/home/-a [l]*i?ce\\new";
    ASSERT_TRUE(QDir().rename(fh.home(), home));
    if (layout == Layout::Linux) {
        // The desktop entry names the AppImage by its full path.
        FakeHome::writeText(home + "/.local/share/applications/appimagekit-tool.desktop",
                            "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" +
                                QFile::encodeName(home) +
                                "/Applications/Tool-2.4.1-x86_64.AppImage\" %U\n"
                                "X-AppImage-Version=2.4.1\n");
    }
    const QString outFolder = fh.outFolder() + "/-o\\tut [*]";
    ASSERT_TRUE(QDir().mkpath(outFolder));
    const auto spec = test::runScanScript({"--walk-spec", "--home", home}, fh.sysroot());
    ASSERT_TRUE(spec.exit && spec.exit->succeeded());
    const QString walk = outFolder + "/walk";
    DiskWalker(WalkSpec::parse(spec.output.toStdString())).run(walk, 4);

    const Json expected = comparable(withPrefix(plain.json, s(fh.home()), s(home)));
    for (const QStringList& extra : {QStringList{}, QStringList{"--walked", walk}}) {
        const QString out = outFolder + "/report.json";
        const auto run =
            test::runScanScript(QStringList{"--out", out, "--home", home} + extra, fh.sysroot());
        ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        const QByteArray bytes = readAll(out);
        ScanReport::decode(bytes);
        EXPECT_EQ(comparable(parseJson(bytes)).dump(1), expected.dump(1))
            << (layout == Layout::Linux ? "Linux " : "MacOS ") << extra.size();
    }
}

// The account name comes from the account database; an account without an
// entry there has no name to report.
struct AccountCase {
    const char* name;
    uid_t uid;
};

class ScannerAccount : public ::testing::TestWithParam<AccountCase> {};

INSTANTIATE_TEST_SUITE_P(Accounts, ScannerAccount,
                         ::testing::Values(AccountCase{"Named", 65534},
                                           AccountCase{"WithoutAName", 54321}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScannerAccount, ReportsTheAccountNameOnlyWhenThereIsOne) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the script as other users";
    const uid_t unnamed = 54321;
    if (::getpwuid(unnamed))
        GTEST_SKIP() << "user id " << unnamed << " has an account here";
    FakeHome fh(Layout::Linux);
    QM_NEEDS_NOBODY({fh.root()});
    const AccountCase& c = GetParam();
    // Empty: no "user" key.
    const std::string user = ::getpwuid(c.uid) ? ::getpwuid(c.uid)->pw_name : "";
    const QString out = fh.outFolder() + "/report.json";
    QFile::remove(out);
    Subprocess::Options o(QStringLiteral("/"));
    o.executable = QStringLiteral("/usr/bin/setpriv");
    const QString id = QString::number(c.uid);
    o.arguments = {"--reuid=" + id,
                   "--regid=" + id,
                   "--clear-groups",
                   "/bin/bash",
                   test::scanScriptPath(),
                   "--out",
                   out,
                   "--home",
                   fh.home()};
    o.environment = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                             "QUILLMOOR_SCAN_SYSROOT", fh.sysroot());
    o.output = Subprocess::Target::pipe();
    o.error = Subprocess::Target::pipe();
    const auto run = Subprocess::run(o, std::chrono::seconds(120));
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << c.name << run.error.constData();
    const Json host = parseJson(readAll(out)).at("host");
    if (user.empty())
        EXPECT_FALSE(host.contains("user")) << c.name << ": " << host.dump();
    else
        EXPECT_EQ(host.value("user", std::string()), user) << c.name;
}

// A checksum listing of a tree: every entry's path, type, mode, size,
// modification time and content.
QByteArray treeListing(const QString& root) {
    QByteArray listing;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.toStdString()))
        paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        listing += QByteArray::fromStdString(p.string()) + ' ' + QByteArray::number(st.st_mode) +
                   ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
                   QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                   QByteArray::number(qint64(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode)) {
            QFile file(QString::fromStdString(p.string()));
            if (file.open(QIODevice::ReadOnly)) {
                // The large sparse files are read only in part: their size and
                // time are listed anyway.
                QCryptographicHash hash(QCryptographicHash::Sha256);
                hash.addData(file.read(4 << 20));
                listing += ' ' + hash.result().toHex();
            }
        }
        listing += '\n';
    }
    return listing;
}

TEST_P(ScannerReport, ReadOnlyHomeIsNeverModified) {
    FakeHome fh(GetParam());
    QM_NEEDS_NOBODY({fh.root()});
    // A folder nobody can't read: left out, never a failed scan.
    FakeHome::writeFile(fh.home() + "/private/secret", 4096);
    ::chmod(QFile::encodeName(fh.home() + "/private").constData(), 0700);
    std::system(("chmod -R a-w,a+rX " + s(fh.home()) + " " + s(fh.sysroot()) + " && chmod 0700 " +
                 s(fh.home()) + "/private")
                    .c_str());
    const QByteArray before = treeListing(fh.root() + "/home") + treeListing(fh.sysroot());
    const ReportRun run = runReport(fh, {}, /*asNobody=*/true);
    const QString walk = walkInto(fh);
    const ReportRun walked = runReport(fh, {"--walked", walk}, true);
    EXPECT_EQ(treeListing(fh.root() + "/home") + treeListing(fh.sysroot()), before);
    EXPECT_GE(run.json.at("access").at("permission_errors").get<int>(), 1);
    EXPECT_GE(walked.json.at("access").at("permission_errors").get<int>(), 1);
}

// --- the store filter, with and without the walker's listing ---------------------

// App folders and caches holding stores, logins and databases at several
// depths, and a few that hold none of them.
void writeAppFolderStores(const FakeHome& fh) {
    const QString h = fh.home();
    constexpr std::int64_t KiB = 1024;
    FakeHome::writeFile(h + "/.config/deep-app/a/b/c/d/wallet.dat", 3 * KiB);
    FakeHome::writeFile(h + "/.config/deep-app/a/readme.txt", 2 * KiB);
    FakeHome::writeFile(h + "/.local/share/vault-app/x/passwords.kdbx", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/session-app/p/q/Cookies", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/tool-app/certs/cacert.pem", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/tool-app/blob", 40 * KiB);
    // No extension: known by its whole pages and its header.
    FakeHome::writeDatabase(h + "/.config/chat-app/x/y/store", "messages");
    FakeHome::writeDatabase(h + "/.config/notes-app2/z/notes.db", "notes");
    FakeHome::writeFile(h + "/.config/editor-app/User/globalStorage/state.bin", 1 * KiB);
    FakeHome::writeFile(h + "/.config/plain-app/a/b/readme.txt", 2 * KiB);
    FakeHome::writeFile(h + "/.config/plain-app/a/b/page", 4 * KiB);
    FakeHome::writeFile(h + "/.var/app/org.example.App/data/k/id_rsa", 1 * KiB);
    // Store and login names in other letter cases, and by their shape.
    FakeHome::writeFile(h + "/.cache/upper-app/a/b/Vault.KDBX", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/key-app/a/Id_Rsa", 1 * KiB);
    FakeHome::writeFile(h + "/.cache/token-app/a/b/c/refresh_token", 1 * KiB);
    FakeHome::writeFile(h + "/.cache/model-app/m/special_tokens_map.json", 1 * KiB);
    // The user's work kept in caches, deep down and in other letter cases:
    // the cache's other parts stay offered.
    FakeHome::writeFile(h + "/.cache/ide-app/Product2024.1/localhistory/changes", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/ide-app/Product2024.1/caches/index", 2 * KiB);
    FakeHome::writeFile(h + "/.cache/calendar-app/x/y/Home.ICS", 1 * KiB);
    FakeHome::writeFile(h + "/.cache/rclone/vfs/remote/docs/thesis.odt", 4 * KiB);
    FakeHome::writeText(h + "/.cache/rclone/vfsMeta/remote/docs/thesis.odt",
                        "{\"ModTime\":\"2026-01-01T10:00:00Z\",\"Dirty\":true}");
    FakeHome::writeFile(h + "/.cache/rclone/vfs/remote/music/song.ogg", 4 * KiB);
    FakeHome::writeText(h + "/.cache/rclone/vfsMeta/remote/music/song.ogg",
                        "{\"ModTime\":\"2026-01-01T10:00:00Z\",\"Dirty\":false}");
    for (const char* box : {"Cur", "new", "TMP"})
        FakeHome::writeFile(h + "/.local/share/mailer-app/Inbox/" + box + "/1", 1 * KiB);
    // A database of notes in a cache is read as in an app folder.
    FakeHome::writeDatabase(h + "/.cache/jotter-app/store", "notes");
}

std::set<std::string> libraryPaths(const Json& report, const char* list) {
    std::set<std::string> paths;
    for (const auto& row : report.at("library").at(list))
        paths.insert(row.at("path").get<std::string>());
    return paths;
}

// Keeps the lines of the walker's listing that `keep` accepts, then adds `extra`.
void rewriteListing(const QString& walk, const std::function<bool(const QByteArray&)>& keep,
                    const QByteArray& extra) {
    const QString path = walk + "/listed.tsv";
    QByteArray kept;
    for (const QByteArray& line : readAll(path).split('\n'))
        if (!line.isEmpty() && keep(line))
            kept += line + '\n';
    FakeHome::writeText(path, kept + extra);
}

struct StoreWalkCase {
    const char* name;
    const char* caches; // where the caches are listed, home-relative
    // Changes the home before the walk, or the walk's listing after it.
    std::function<void(const FakeHome&)> beforeWalk;
    std::function<void(const FakeHome&, const QString& walk)> afterWalk;
};

void PrintTo(const StoreWalkCase& c, std::ostream* os) {
    *os << c.name;
}

class ScannerStoreFilter : public testing::TestWithParam<StoreWalkCase> {};

// Whether the filter reads what the walker listed, looks into the folders the
// walk didn't list or enter itself, or looks everywhere itself (no walk, or a
// walk folder without a listing), the report is the same.
TEST_P(ScannerStoreFilter, SameReportWithAndWithoutTheWalk) {
    FakeHome fh(Layout::Linux);
    writeAppFolderStores(fh);
    if (GetParam().beforeWalk)
        GetParam().beforeWalk(fh);
    const QString walk = walkInto(fh);
    ASSERT_TRUE(QFile::exists(walk + "/listed.tsv"));
    if (GetParam().afterWalk)
        GetParam().afterWalk(fh, walk);
    const ReportRun walked = runReport(fh, {"--walked", walk});
    const ReportRun fallback = runReport(fh);
    EXPECT_EQ(walked.json.at("scanner").at("mode"), "walked");
    EXPECT_EQ(comparable(walked.json).dump(1), comparable(fallback.json).dump(1));

    // And what the filter decided is what the stores call for.
    const std::string h = s(fh.home());
    const auto apps = libraryPaths(walked.json, "application_support");
    const auto caches = libraryPaths(walked.json, "caches");
    EXPECT_EQ(apps.count(h + "/.config/plain-app"), 1u);
    EXPECT_EQ(apps.count(h + "/.config/deep-app"), 0u) << "a store file at depth 5";
    EXPECT_EQ(apps.count(h + "/.local/share/vault-app"), 0u);
    const std::string cacheBase = h + "/" + GetParam().caches;
    EXPECT_EQ(caches.count(cacheBase + "/session-app"), 0u) << "a login in a cache";
    EXPECT_EQ(caches.count(cacheBase + "/tool-app"), 1u) << "a bundle of public certificates";
    std::set<std::string> likely;
    for (const auto& item : walked.json.at("known"))
        if (item.at("catalog_id").get<std::string>().rfind("personal.likely_", 0) == 0)
            likely.insert(item.at("path").get<std::string>());
    EXPECT_EQ(likely.count(h + "/.config/chat-app"), 1u) << "a database found by its pages";
    EXPECT_EQ(likely.count(h + "/.config/notes-app2"), 1u);
    EXPECT_EQ(likely.count(h + "/.config/editor-app"), 1u);

    EXPECT_EQ(caches.count(cacheBase + "/upper-app"), 0u) << "a store file in capitals";
    EXPECT_EQ(caches.count(cacheBase + "/key-app"), 0u) << "a key in another letter case";
    EXPECT_EQ(caches.count(cacheBase + "/token-app"), 0u) << "a token by its name's shape";
    EXPECT_EQ(caches.count(cacheBase + "/model-app"), 1u) << "a tokenizer's map is no login";
    // Work in a cache: the cache is no part, its other folders are.
    for (const char* work : {"/ide-app", "/calendar-app", "/rclone"})
        EXPECT_EQ(caches.count(cacheBase + work), 0u) << work;
    for (const char* part : {"/ide-app/Product2024.1/caches", "/rclone/vfs/remote/music",
                             "/rclone/vfsMeta/remote/music"})
        EXPECT_EQ(caches.count(cacheBase + part), 1u) << part;
    for (const auto& path : caches) {
        EXPECT_EQ(path.find("localhistory"), std::string::npos) << path;
        EXPECT_EQ(path.find("/docs"), std::string::npos) << path;
        EXPECT_NE(path, cacheBase + "/calendar-app/x");
    }
    EXPECT_EQ(likely.count(h + "/.local/share/mailer-app"), 1u) << "a Maildir";
    EXPECT_EQ(likely.count(cacheBase + "/jotter-app"), 1u) << "a database of notes in a cache";
}

// A folder with a part the scan can't read is never listed: what it holds
// can't be judged.
TEST(ScannerStoreFilterOwners, AppFolderWithAnUnreadablePartIsLeftOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the scan as another user";
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    FakeHome::writeFile(h + "/.config/locked-app/settings.ini", 1024);
    FakeHome::writeFile(h + "/.config/locked-app/private/vault.kdbx", 1024);
    FakeHome::writeFile(h + "/.cache/locked-cache/a/private/x", 1024);
    FakeHome::writeFile(h + "/.config/open-app/settings.ini", 1024);
    std::system(("chmod -R a+rX '" + s(fh.root()) + "'").c_str());
    for (const char* locked : {"/.config/locked-app/private", "/.cache/locked-cache/a/private"})
        ::chmod(QFile::encodeName(h + locked).constData(), 0700);
    const ReportRun run = runReport(fh, {}, true);
    const Json& fallback = run.json;
    const std::string home = s(h);
    EXPECT_EQ(libraryPaths(fallback, "application_support").count(home + "/.config/locked-app"),
              0u);
    EXPECT_EQ(libraryPaths(fallback, "caches").count(home + "/.cache/locked-cache"), 0u);
    EXPECT_EQ(libraryPaths(fallback, "application_support").count(home + "/.config/open-app"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerStoreFilter,
    testing::Values(StoreWalkCase{"AsWalked", ".cache", {}, {}},
                    StoreWalkCase{"WalkFolderWithoutAListing",
                                  ".cache",
                                  {},
                                  [](const FakeHome&, const QString& walk) {
                                      ASSERT_TRUE(QFile::remove(walk + "/listed.tsv"));
                                  }},
                    // As for a folder on another disk: the walk names it and lists
                    // nothing below it.
                    StoreWalkCase{"FoldersTheWalkDidNotEnter",
                                  ".cache",
                                  {},
                                  [](const FakeHome& fh, const QString& walk) {
                                      const QByteArray deep =
                                          QFile::encodeName(fh.home() + "/.config/deep-app/a");
                                      const QByteArray session =
                                          QFile::encodeName(fh.home() + "/.cache/session-app/p");
                                      rewriteListing(
                                          walk,
                                          [&](const QByteArray& line) {
                                              return !line.contains(deep + '/') &&
                                                     !line.contains(session + '/');
                                          },
                                          "X\t0\t" + deep + "\nX\t0\t" + session + "\n");
                                  }},
                    // The caches reached through a link to a folder elsewhere in the home
                    // are listed under that folder's path, which the walk's listing
                    // doesn't cover.
                    StoreWalkCase{"LinkedCachesFolder",
                                  "data/cache",
                                  [](const FakeHome& fh) {
                                      const QString h = fh.home();
                                      ASSERT_TRUE(QDir().mkpath(h + "/data"));
                                      ASSERT_TRUE(QDir().rename(h + "/.cache", h + "/data/cache"));
                                      ASSERT_TRUE(QFile::link(h + "/data/cache", h + "/.cache"));
                                  },
                                  {}}),
    [](const testing::TestParamInfo<StoreWalkCase>& info) { return info.param.name; });

} // namespace
} // namespace qm
