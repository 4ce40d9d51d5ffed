/*
 * Tests the scan service by writing a bash scanner script whose runs it can watch, then draining a
 * ScanChannel until the stream ends. One scan starts the script twice. First comes a --walk-spec
 * run whose output names the roots to walk. Then comes a report run, given --out and, when the
 * walk worked, --walked. The fixture shares one temporary folder holding the home, the tmp folder
 * and runs.log, which every run appends to. Each test then checks the events, the ending, that log
 * and any walk folders left behind. Further suites cover a stalling walk through a custom
 * DirectoryLister, cancelling, refused homes, the choice of temporary folder and finding the
 * script.
 */
#include "scanning/ScanService.h"

#include "platform/SystemFacts.h"
#include "scanning/ScanReport.h"
#include "support/Subprocess.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <ostream>
#include <sched.h>
#include <thread>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
using Ending = ScanChannel::Ending;

// What one scan's stream delivered.
struct Outcome {
    // Events in the order they arrived, across every batch; after a successful scan the last one
    // is Finished and carries the report's path.
    std::vector<ScanEvent> events;
    // Stays empty when the deadline passed before the stream ended.
    std::optional<Ending> ending;

    // Keeps only the Progress events, in arrival order.
    std::vector<ScanProgress> progress() const {
        std::vector<ScanProgress> result;
        for (const ScanEvent& event : events)
            if (event.kind == ScanEvent::Kind::Progress)
                result.push_back(event.progress);
        return result;
    }
    // The percents alone, so a test can check with is_sorted that the bar never goes back.
    std::vector<int> percents() const {
        std::vector<int> result;
        for (const ScanProgress& p : progress())
            result.push_back(p.percent);
        return result;
    }
};

// Takes batches until one carries an ending, or until the deadline passes. The limit bounds the
// whole collection, not each wait. Each batch's ending overwrites the last one, so the loop stops
// at the first batch that has one, with that batch's events already appended.
Outcome collect(ScanChannel& channel, std::chrono::seconds limit = 30s) {
    Outcome outcome;
    const auto deadline = Clock::now() + limit;
    while (!outcome.ending && Clock::now() < deadline) {
        auto batch = channel.waitAndTake(deadline);
        outcome.events.insert(outcome.events.end(), batch.events.begin(), batch.events.end());
        outcome.ending = batch.ending;
    }
    return outcome;
}

// False when the file cannot be opened or the write comes up short; Truncate makes a rewrite
// replace what was there.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A missing or unreadable file gives an empty array, so callers see "nothing" rather than an
// error.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process name in /proc/PID/stat sits in parentheses and may hold spaces or ')', so the last ')'
// is found and the state letter is read two bytes after it. A zombie ('Z') or dead ('X') process
// counts as ended, because a killed child not yet reaped still has its stat file. A missing file
// gives false.
bool isRunning(pid_t pid) {
    const QByteArray stat = readFile(QString("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

// Polls at most 300 times, 10 ms apart, so it waits about three seconds before reporting that the
// process still runs.
bool endsSoon(pid_t pid) {
    for (int i = 0; i < 300 && isRunning(pid); ++i)
        std::this_thread::sleep_for(10ms);
    return !isRunning(pid);
}

// A scanner script written by the test: it logs its arguments, one run per
// line, then runs the walk-spec body or the report body. The report body
// has $out and $walked from its arguments and $dir, the test's folder.
class ScanServiceTest : public testing::Test {
protected:
    // The home gets one 20000-byte file so the walk has something to measure.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        dir_ = temp_.path();
        home_ = dir_ + "/home";
        tmp_ = dir_ + "/tmp";
        ASSERT_TRUE(QDir().mkpath(home_ + "/Documents"));
        ASSERT_TRUE(QDir().mkpath(tmp_));
        ASSERT_TRUE(writeFile(home_ + "/Documents/notes.txt", QByteArray(20000, 'n')));
        settings_.scriptPath = dir_ + "/scan.sh";
        settings_.home = home_;
        settings_.temporaryFolder = tmp_;
        settings_.terminationGrace = 2s;
    }

    // Walk-spec body: a "#deep-min-kb 0" header, then a line of 1, a tab and $3. The walk-spec run
    // is called as "--walk-spec --home HOME", so $3 is the home's absolute path.
    static constexpr const char* kRootSpec = R"(printf '#deep-min-kb 0\n1\t%s\n' "$3")";
    // Report body that prints one progress line at 50 and writes an empty JSON object to the --out
    // file. After a walk, 50 shows as 80 + 50 × 20 / 100 = 90.
    static constexpr const char* kGoodReport = R"(echo '@progress 50 Reading apps' >&2
echo '{}' > "$out")";

    // Fills %1 with the test's folder, %2 with the walk-spec body and %3 with the report body in a
    // single pass, so the printf '%s' inside the bodies stays as written. The script first appends
    // its arguments to runs.log. In walk-spec mode it exits with the body's last status. Otherwise
    // it picks --out and --walked out of its arguments and skips the rest.
    void writeScript(const QString& walkSpecBody, const QString& reportBody) {
        const QString script = QString(R"(#!/bin/bash
dir='%1'
printf '%s\n' "$*" >> "$dir/runs.log"
if [ "$1" = --walk-spec ]; then
%2
exit
fi
out= walked=
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --walked) walked=$2; shift 2 ;;
    *) shift ;;
  esac
done
%3
)")
                                   .arg(dir_, walkSpecBody, reportBody);
        // The file is written without the executable bit; the service's shell setting is what
        // starts it.
        ASSERT_TRUE(writeFile(*settings_.scriptPath, script.toUtf8()));
    }

    // Builds the service from settings_ as they are now, so changes made before this call count.
    // scan() hands back the channel at once and the events come in while collect() waits.
    Outcome scan(std::chrono::seconds limit = 30s) {
        auto channel = std::make_shared<ScanChannel>();
        ScanService(settings_).scan(channel);
        return collect(*channel, limit);
    }

    // One line per invocation; an empty list when no script ran, because runs.log then does not
    // exist.
    QStringList runs() const {
        return QString::fromUtf8(readFile(dir_ + "/runs.log")).split('\n', Qt::SkipEmptyParts);
    }
    // Matches hidden entries and any kind of entry named quillmoor-walk-*; every scan is expected
    // to leave none, whatever its ending.
    QStringList leftoverWalkFolders() const {
        return QDir(tmp_).entryList({"quillmoor-walk-*"}, QDir::AllEntries | QDir::Hidden);
    }
    // Gives 0 when the file is missing or does not hold a number.
    pid_t pidFromFile(const QString& name) const {
        return readFile(dir_ + "/" + name).trimmed().toInt();
    }
    // Waits up to about ten seconds for a script to write its marker file.
    bool waitForFile(const QString& name) const {
        for (int i = 0; i < 1000 && !QFile::exists(dir_ + "/" + name); ++i)
            std::this_thread::sleep_for(10ms);
        return QFile::exists(dir_ + "/" + name);
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir temp_;
    QString dir_;
    QString home_;
    QString tmp_;
    // Starts with an empty home, which SetUp replaces. The settings keep a pointer to a Platform,
    // so any profile assigned must outlive the scans that use it.
    ScanService::Settings settings_{QString(), Platform::forLinux()};
};

// With no script path the stream ends Failed at once, with no events and no run of any script.
TEST_F(ScanServiceTest, MissingScannerEndsTheStreamAtOnce) {
    settings_.scriptPath.reset();
    const Outcome outcome = scan();
    EXPECT_TRUE(outcome.events.empty());
    EXPECT_EQ(outcome.ending,
              (Ending{Ending::Kind::Failed,
                      "The scanner is missing from the app. Reinstall Quillmoor."}));
}

// The report body copies the walk folder's done and index.tsv files out, which proves they exist
// while the report run is going.
TEST_F(ScanServiceTest, WalksThenHandsTheWalkToTheReportRun) {
    writeScript(kRootSpec, R"(
cp "$walked/done" "$dir/done.seen"
cp "$walked/index.tsv" "$dir/index.seen"
echo '@progress 50 Reading apps' >&2
echo '@done' >&2
echo '{}' > "$out")");
    const Outcome outcome = scan();
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));

    // The walk's progress, then the script's, mapped onto 80...100.
    const auto progress = outcome.progress();
    // At least one walk progress line plus the script's own line.
    ASSERT_GE(progress.size(), 2u);
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        // Every progress line before the last comes from the walk: each stays at or under 77 and
        // begins with "Measured ".
        EXPECT_LE(progress[i].percent, 77);
        EXPECT_TRUE(progress[i].message.startsWith("Measured "))
            << progress[i].message.toStdString();
    }
    // The script's 50 lands at 90: 80 + 50 × 20 / 100.
    EXPECT_EQ(progress.back(), (ScanProgress{90, "Reading apps"}));
    const std::vector<int> percents = outcome.percents();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    const ScanEvent& last = outcome.events.back();
    ASSERT_EQ(last.kind, ScanEvent::Kind::Finished);
    EXPECT_EQ(QFileInfo(last.reportPath).path(), tmp_);
    // The report file is quillmoor-scan-, a 36-character upper-case hex and dash identifier, then
    // .json.
    EXPECT_TRUE(QRegularExpression("^quillmoor-scan-[0-9A-F-]{36}\\.json$")
                    .match(QFileInfo(last.reportPath).fileName())
                    .hasMatch())
        << last.reportPath.toStdString();
    EXPECT_EQ(readFile(last.reportPath), "{}\n"); // left for the consumer

    const QStringList log = runs();
    ASSERT_EQ(log.size(), 2);
    // The walk-spec run gets only these arguments, which is why $3 in kRootSpec is the home.
    EXPECT_EQ(log[0], "--walk-spec --home " + home_);
    // The report run's arguments in their fixed order: --out with the report file, --home, then
    // --walked with a quillmoor-walk- folder named like the report.
    const QRegularExpression report("^--out (\\S+) --home " + QRegularExpression::escape(home_) +
                                    " --walked (\\S+/quillmoor-walk-[0-9A-F-]{36})$");
    const auto match = report.match(log[1]);
    ASSERT_TRUE(match.hasMatch()) << log[1].toStdString();
    EXPECT_EQ(match.captured(1), last.reportPath);
    // Only the leading text of the walk's files is checked: done begins "walked " and index.tsv
    // begins with 0 and a tab.
    EXPECT_TRUE(readFile(dir_ + "/done.seen").startsWith("walked "));
    EXPECT_TRUE(readFile(dir_ + "/index.seen").startsWith("0\t"));
    // The walk folder handed to the report run is gone once the stream has ended.
    EXPECT_FALSE(QFileInfo::exists(match.captured(2)));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// Whatever the scripts leave in the walk folder goes with it: nested folders
// too, and a link only as a link, never what it points to.
TEST_F(ScanServiceTest, TheWalkFolderGoesWithAllItHoldsButNotWhatALinkReaches) {
    // A folder outside the walk folder that the script will link to from inside it.
    ASSERT_TRUE(QDir().mkpath(dir_ + "/outside"));
    ASSERT_TRUE(writeFile(dir_ + "/outside/kept.txt", "kept"));
    writeScript(kRootSpec, R"(
mkdir -p "$walked/extra/deeper"
echo x > "$walked/extra/deeper/file"
ln -s "$dir/outside" "$walked/extra/link"
echo '{}' > "$out")");
    const Outcome outcome = scan();
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
    // The file behind the link survives, so removing the walk folder did not follow the link.
    EXPECT_EQ(readFile(dir_ + "/outside/kept.txt"), "kept");
}

// One case of a walk spec the service cannot use: a listing name and the walk-spec body.
struct SpecFailure {
    const char* name;
    const char* body;
};

// Names the case in test listings.
void PrintTo(const SpecFailure& c, std::ostream* os) {
    *os << c.name;
}

class WalkSpecFailure : public ScanServiceTest, public testing::WithParamInterface<SpecFailure> {};

TEST_P(WalkSpecFailure, FallsBackToTheScriptsOwnMeasuring) {
    // Short limits let PastTheLimit and IgnoresTheTerminateRequest end quickly; the whole scan
    // must still finish within ten seconds.
    settings_.walkSpecLimit = 300ms;
    settings_.terminationGrace = 300ms;
    writeScript(GetParam().body, R"(
echo '@progress 0 Starting' >&2
echo '@progress 50 Halfway' >&2
echo '{}' > "$out")");
    const auto start = Clock::now();
    const Outcome outcome = scan();
    EXPECT_LT(Clock::now() - start, 10s);
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    // No walk: the script's 0...100 is the whole bar.
    ASSERT_EQ(outcome.progress().size(), 2u);
    EXPECT_EQ(outcome.progress()[0], (ScanProgress{0, "Starting"}));
    EXPECT_EQ(outcome.progress()[1], (ScanProgress{50, "Halfway"}));
    const QStringList log = runs();
    ASSERT_EQ(log.size(), 2);
    // With no walk the report run gets no --walked and has to measure by itself.
    EXPECT_FALSE(log[1].contains("--walked")) << log[1].toStdString();
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// Walk specs with no absolute root, a relative root, exit code 1, death by SIGKILL, a 30-second
// sleep past the limit, an ignored SIGTERM, random bytes, and output that never ends. Every one
// must lead to the same fallback, with the script's progress shown unmapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkSpecFailure,
    testing::Values(SpecFailure{"NoRoot", "printf '#apparent 1\\n#deep-min-kb 5\\n'"},
                    SpecFailure{"RelativeRoot", "printf '0\\thome\\n'"},
                    SpecFailure{"ExitsOne", R"(printf '0\t%s\n' "$3"; exit 1)"},
                    SpecFailure{"KilledBySignal", R"(printf '0\t%s\n' "$3"; kill -KILL $$)"},
                    SpecFailure{"PastTheLimit", R"(printf '0\t%s\n' "$3"; sleep 30)"},
                    SpecFailure{"IgnoresTheTerminateRequest",
                                R"(trap '' TERM; printf '0\t%s\n' "$3"; sleep 3)"},
                    SpecFailure{"Garbage", "head -c 200000 /dev/urandom"},
                    SpecFailure{"EndlessOutput", R"(while :; do printf '0\t%s\n' "$3"; done)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanServiceTest, WalkSpecRunEndsEvenWhenAGrandchildKeepsItsOutputOpen) {
    // The backgrounded sleep inherits the walk-spec run's output, so that output stays open for
    // sixty seconds after the script itself exits.
    writeScript(R"(printf '0\t%s\n' "$3"; sleep 60 & echo $! > "$dir/sleeper")", kGoodReport);
    const auto start = Clock::now();
    const Outcome outcome = scan();
    EXPECT_LT(Clock::now() - start, 20s);
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    ASSERT_EQ(runs().size(), 2);
    // The spec was still used, so the service read it fully even though its output never closed.
    EXPECT_TRUE(runs()[1].contains("--walked")) << "the walk spec was read in full";
    // The sleeper must be gone within about three seconds, far short of its sixty.
    EXPECT_TRUE(endsSoon(pidFromFile("sleeper")));
}

// The same case for the report run's error stream; the script's 50 still shows as 90 after the
// walk.
TEST_F(ScanServiceTest, ReportRunEndsEvenWhenAGrandchildKeepsItsErrorStreamOpen) {
    writeScript(kRootSpec, R"(
sleep 60 &
echo $! > "$dir/sleeper"
echo '@progress 50 x' >&2
echo '{}' > "$out")");
    const auto start = Clock::now();
    const Outcome outcome = scan();
    EXPECT_LT(Clock::now() - start, 20s);
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    EXPECT_EQ(outcome.progress().back(), (ScanProgress{90, "x"}));
    EXPECT_TRUE(endsSoon(pidFromFile("sleeper")));
}

// A report body and the exact Failed message it must produce.
struct ReportFailure {
    const char* name;
    const char* body;
    const char* message;
};

// Names the case in test listings.
void PrintTo(const ReportFailure& c, std::ostream* os) {
    *os << c.name;
}

class ReportRunFailure : public ScanServiceTest,
                         public testing::WithParamInterface<ReportFailure> {};

TEST_P(ReportRunFailure, EndsTheStreamOnceWithTheScannersError) {
    writeScript(kRootSpec, GetParam().body);
    const Outcome outcome = scan();
    EXPECT_EQ(outcome.ending, (Ending{Ending::Kind::Failed, GetParam().message}));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// FourDiagnosticsThenExitTwo: a, b, c and d are diagnostics while the @progress and @done lines
// are not, and the message keeps the last three, "b c d". NoDiagnostics leaves a trailing space.
// An unterminated last line still counts. Malformed @progress lines count as diagnostics, trailing
// space included. SIGUSR1 is signal 10 on Linux and shows as code 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRunFailure,
    testing::Values(ReportFailure{"FourDiagnosticsThenExitTwo",
                                  "printf 'a\\nb\\n@progress 5 x\\nc\\n@done\\nd\\n' >&2; exit 2",
                                  "The scan stopped (code 2). b c d"},
                    ReportFailure{"NoDiagnostics", "exit 5", "The scan stopped (code 5). "},
                    // The scanner's own words name a path of this computer.
                    ReportFailure{"IncompleteScanner",
                                  "echo 'scan.sh: the part /opt/q/scanner/apps.sh is missing' "
                                  ">&2; exit 3",
                                  "Quillmoor's scanner is incomplete. Reinstall Quillmoor."},
                    ReportFailure{"LastLineWithoutLineFeed", "printf 'first\\nno end' >&2; exit 4",
                                  "The scan stopped (code 4). first no end"},
                    ReportFailure{"BadProgressLinesAreDiagnostics",
                                  "printf '@progress abc\\n@progress \\n' >&2; exit 1",
                                  "The scan stopped (code 1). @progress abc @progress "},
                    ReportFailure{"EndedBySignal", "echo 'working' >&2; kill -USR1 $$",
                                  "The scan stopped (code 10). working"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanServiceTest, ReportFileIsLeftWhenTheRunFails) {
    // The script writes a partial report, records its --out path in $dir/out, then fails.
    writeScript(kRootSpec, R"(echo partial > "$out"; echo "$out" > "$dir/out"; exit 2)");
    const Outcome outcome = scan();
    EXPECT_EQ(outcome.ending->kind, Ending::Kind::Failed);
    // The partial report is still at that path after the failed run.
    EXPECT_EQ(readFile(QString::fromUtf8(readFile(dir_ + "/out").trimmed())), "partial\n");
}

// Random bytes, then three million '@' bytes with no line break, make one huge line. The newline
// that follows lets "@progress 70" be read, and it shows as 80 + 70 × 20 / 100 = 94.
TEST_F(ScanServiceTest, GarbageOnTheErrorStreamNeverBreaksTheScan) {
    writeScript(kRootSpec, R"(
head -c 300000 /dev/urandom >&2
head -c 3000000 /dev/zero | tr '\0' '@' >&2
printf '\n@progress 70 still here\n' >&2
echo '{}' > "$out")");
    const Outcome outcome = scan();
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    EXPECT_EQ(outcome.progress().back(), (ScanProgress{94, "still here"}));
}

TEST_F(ScanServiceTest, ShellThatCannotStartEndsWithTheSystemsError) {
    // A shell that does not exist, so neither run can start.
    settings_.shell = dir_ + "/no-shell";
    writeScript(kRootSpec, kGoodReport);
    const Outcome outcome = scan();
    ASSERT_TRUE(outcome.ending);
    EXPECT_EQ(outcome.ending->kind, Ending::Kind::Failed);
    // The ending carries the system's own text for the missing file.
    EXPECT_TRUE(outcome.ending->message.contains("No such file or directory"))
        << outcome.ending->message.toStdString();
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// A lister that measures one large file under the root, then hangs on the
// one subfolder until released: the walk stalls part-way.
class HangingLister : public DirectoryLister {
public:
    // reached is set when the walk enters the stuck folder, and open is set when the test releases
    // it; both change under lock and are announced through changed.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool reached = false;
        bool open = false;
    };

    // bytes becomes both the allocated size and the data length of the root's one file.
    HangingLister(std::shared_ptr<Gate> gate, std::string root, std::int64_t bytes)
        : gate_(std::move(gate)), root_(std::move(root)), bytes_(bytes) {}

    // Every path is reported as a folder on device 1 with id 1, whatever it names.
    Entry examine(const std::string&) override {
        Entry entry;
        entry.type = Type::Folder;
        entry.device = 1;
        entry.id = 1;
        return entry;
    }

    // A folder that remembers its full path, so list() can tell the root from the stuck subfolder.
    struct Named : Folder {
        explicit Named(std::string folderPath) : path(std::move(folderPath)) { device = 1; }
        std::string path;
    };
    // The root opens as a Named folder for the given path; the other two fields are left at 0 and
    // false.
    Opened openRoot(const std::string& path) override {
        return {std::make_unique<Named>(path), 0, false};
    }
    // Joins the parent's path and the relative name. The static_cast holds only because every
    // Folder reaching this lister was made by it.
    Opened openBeneath(const Folder& from, std::string_view relative) override {
        return {std::make_unique<Named>(static_cast<const Named&>(from).path + "/" +
                                        std::string(relative)),
                0, false};
    }

    // The root lists one regular file, "big", of bytes_, and one folder, "stuck", with a distinct
    // id. Any other folder marks the gate reached, wakes waiters and blocks until it is opened,
    // giving up after 20 s so an unreleased walk cannot hang forever.
    Outcome list(const Folder& folder, const EntrySink& sink) override {
        if (static_cast<const Named&>(folder).path == root_) {
            Entry file;
            file.name = "big";
            file.type = Type::RegularFile;
            file.device = 1;
            file.id = 2;
            file.allocatedBytes = bytes_;
            file.dataLength = bytes_;
            sink(file);
            Entry folder;
            folder.name = "stuck";
            folder.type = Type::Folder;
            folder.device = 1;
            folder.id = 3;
            sink(folder);
            return {};
        }
        std::unique_lock lock(gate_->lock);
        gate_->reached = true;
        gate_->changed.notify_all();
        gate_->changed.wait_for(lock, 20s, [&] { return gate_->open; });
        return {};
    }

private:
    std::shared_ptr<Gate> gate_;
    std::string root_;
    std::int64_t bytes_;
};

// Runs scans whose walk measures one large file and then stalls inside the stuck folder.
class StallingWalk : public ScanServiceTest {
protected:
    void SetUp() override {
        ScanServiceTest::SetUp();
        gate_ = std::make_shared<HangingLister::Gate>();
        // Bytes in use on the home's volume, which the walk's percentage is measured against.
        const auto used = volumeUsedBytes(home_);
        ASSERT_TRUE(used);
        // Just over half the used bytes: the walk shows 40 percent.
        const std::int64_t bytes = *used / 1000 * 505;
        // Each scan gets a fresh HangingLister sharing the fixture's gate. bytes is 505 per
        // thousand of the used bytes, and dividing first drops any remainder under a thousand.
        settings_.makeLister = [gate = gate_, root = home_.toStdString(), bytes] {
            return std::make_unique<HangingLister>(gate, root, bytes);
        };
    }
    void TearDown() override {
        // Opens the gate so a walker thread still blocked in list() returns now rather than after
        // 20 s.
        std::lock_guard lock(gate_->lock);
        gate_->open = true;
        gate_->changed.notify_all();
    }

    std::shared_ptr<HangingLister::Gate> gate_;
};

TEST_F(StallingWalk, FallbackContinuesFromWhereTheWalkLeftTheBar) {
    // A small stall limit, so the stalled walk is given up and the report run measures by itself.
    settings_.stallLimit = 0.3;
    writeScript(kRootSpec, R"(
echo '@progress 0 Starting' >&2
echo '@progress 50 Halfway' >&2
echo '@progress 100 Done' >&2
echo '{}' > "$out")");
    const Outcome outcome = scan();
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    const auto progress = outcome.progress();
    ASSERT_GE(progress.size(), 4u);
    // About 40 (the disk's used bytes may move a little meanwhile).
    const int walked = progress[progress.size() - 4].percent;
    EXPECT_NEAR(walked, 40, 2);
    EXPECT_EQ(progress[progress.size() - 3], (ScanProgress{walked, "Starting"}));
    // The script's 0...100 fills what the walk left: with walked at 40, Starting shows 40 and
    // Halfway shows 40 + 50 × 60 / 100 = 70.
    EXPECT_EQ(progress[progress.size() - 2],
              (ScanProgress{walked + 50 * (100 - walked) / 100, "Halfway"}));
    EXPECT_EQ(progress.back(), (ScanProgress{100, "Done"}));
    ASSERT_EQ(runs().size(), 2);
    // The walk was abandoned, so the report run got no walk folder.
    EXPECT_FALSE(runs()[1].contains("--walked"));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// Cancelling: the consumer stops listening while a phase runs.
TEST_F(ScanServiceTest, CancellingTheWalkSpecRunStopsTheScript) {
    // The walk-spec run records its process id, then sleeps long enough to be cancelled.
    writeScript(R"(echo $$ > "$dir/script"; sleep 60)", kGoodReport);
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings_).scan(channel);
    ASSERT_TRUE(waitForFile("script"));
    // The consumer stops listening while the walk-spec run is still going.
    channel->stop();
    const Outcome outcome = collect(*channel);
    // A cancelled scan ends Cancelled with no events at all.
    EXPECT_EQ(outcome.ending, (Ending{Ending::Kind::Cancelled, {}}));
    EXPECT_TRUE(outcome.events.empty());
    // The sleeping script itself must end, not just the stream.
    EXPECT_TRUE(endsSoon(pidFromFile("script")));
    EXPECT_EQ(runs().size(), 1) << "no report run after a cancel";
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

TEST_F(StallingWalk, CancellingTheWalkStopsItAndRemovesTheWalkFolder) {
    writeScript(kRootSpec, kGoodReport);
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings_).scan(channel);
    {
        std::unique_lock lock(gate_->lock);
        // Waits until the walk is blocked in the stuck folder, so the cancel lands in the middle
        // of the walk.
        ASSERT_TRUE(gate_->changed.wait_for(lock, 20s, [&] { return gate_->reached; }));
    }
    channel->stop();
    const Outcome outcome = collect(*channel, 10s);
    EXPECT_EQ(outcome.ending, (Ending{Ending::Kind::Cancelled, {}}));
    // Only the walk-spec run happened, and the walk folder still goes.
    EXPECT_EQ(runs().size(), 1);
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// One report body for a cancel: a listing name and the body, which records its process id.
struct ReportCancel {
    const char* name;
    const char* body;
};

// Names the case in test listings.
void PrintTo(const ReportCancel& c, std::ostream* os) {
    *os << c.name;
}

class ReportRunCancel : public ScanServiceTest, public testing::WithParamInterface<ReportCancel> {};

TEST_P(ReportRunCancel, StopsTheScriptAndLeavesNoWalkFolder) {
    // A short grace, so a script that ignores SIGTERM is dealt with quickly.
    settings_.terminationGrace = 300ms;
    writeScript(kRootSpec, GetParam().body);
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings_).scan(channel);
    ASSERT_TRUE(waitForFile("script"));
    channel->stop();
    const Outcome outcome = collect(*channel, 10s);
    EXPECT_EQ(outcome.ending, (Ending{Ending::Kind::Cancelled, {}}));
    // The cancel came during the report run, which had been given a walk folder.
    ASSERT_EQ(runs().size(), 2);
    EXPECT_TRUE(runs()[1].contains("--walked"));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
    // A script that is still alive after the cancel is accepted only for the case that traps TERM,
    // and the test kills it itself.
    const pid_t script = pidFromFile("script");
    if (!isRunning(script))
        return;
    ::kill(script, SIGKILL); // one that ignored the request: the test's own clean-up
    EXPECT_TRUE(QString(GetParam().name).contains("Ignores"));
}

// One script that stops on request and one that traps TERM and sleeps for five seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRunCancel,
    testing::Values(ReportCancel{"Running", R"(echo $$ > "$dir/script"; sleep 60)"},
                    ReportCancel{"IgnoresTheRequest",
                                 R"(trap '' TERM; echo $$ > "$dir/script"; sleep 5)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped scanner on a generated home, through the whole pipeline.
TEST(ScanPipeline, RealScannerReportsFromTheWalk) {
    // A generated Linux home with its own system root.
    test::FakeHome home(test::FakeHome::Layout::Linux);
    ScanService::Settings settings(home.home(), Platform::forLinux());
    // QUILLMOOR_SCAN_SYSROOT points the shipped scanner at the fake system root.
    settings.environment = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                    "QUILLMOOR_SCAN_SYSROOT", home.sysroot());
    settings.scriptPath = test::scanScriptPath();
    settings.temporaryFolder = home.outFolder();
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings).scan(channel);
    // The shipped scanner gets a longer limit than the scripted cases.
    const Outcome outcome = collect(*channel, 120s);

    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    const std::vector<int> percents = outcome.percents();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // The last event is the Finished one with the report's path.
    const QString reportPath = outcome.events.back().reportPath;
    const ScanReport report = ScanReport::decode(readFile(reportPath));
    ASSERT_TRUE(report.scanner && report.scanner->mode);
    EXPECT_EQ(*report.scanner->mode, "walked");
    // The walk folder in the out folder was removed after the report run.
    EXPECT_TRUE(QDir(home.outFolder()).entryList({"quillmoor-walk-*"}).isEmpty());
    QFile::remove(reportPath);
}

// A report run that goes quiet (stuck reading a pipe, a device) ends as a
// failed run once no line came for the limit; lines that keep coming, each
// within it, keep the run alive however long it takes in all.
TEST_F(ScanServiceTest, ReportRunThatGoesSilentFails) {
    // One and a half seconds without a line ends the report run. This script prints two lines and
    // then sleeps for sixty seconds, so it is stopped for silence.
    settings_.reportSilenceLimit = 1500ms;
    settings_.terminationGrace = 2s;
    writeScript(kRootSpec, R"(
echo 'reading apps' >&2
echo '@progress 10 Reading' >&2
sleep 60)");
    const Outcome outcome = scan(60s);
    // Code 15 is SIGTERM. The message holds the one diagnostic line, not the @progress line,
    // followed by the silence text.
    EXPECT_EQ(outcome.ending,
              (Ending{Ending::Kind::Failed,
                      "The scan stopped (code 15). reading apps The scanner stopped making "
                      "progress."}));
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

TEST_F(ScanServiceTest, ReportRunThatKeepsTalkingIsNotSilent) {
    settings_.reportSilenceLimit = 1500ms;
    writeScript(kRootSpec, R"(
for i in 10 20 30 40 50; do echo "@progress $i step" >&2; sleep 0.4; done
echo '{}' > "$out")");
    const Outcome outcome = scan(60s);
    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    EXPECT_EQ(outcome.progress().back(), (ScanProgress{90, "step"}));
}

// One home that must be refused before any script runs, with the refusal text expected.
struct RefusedHome {
    const char* name;
    QString home; // "@" stands for the test's folder
    const char* message;
};

void PrintTo(const RefusedHome& c, std::ostream* os) {
    *os << c.name;
}

class HomeRefusal : public ScanServiceTest, public testing::WithParamInterface<RefusedHome> {};

// A home the scanner's line-based files cannot carry, or one that would count
// the whole system as the home, is refused before any script runs.
TEST_P(HomeRefusal, EndsTheScanBeforeAnyScriptRuns) {
    // A link to "/" inside the test's folder, for the LinkToRoot case.
    ASSERT_TRUE(QFile::link("/", dir_ + "/root-link"));
    writeScript(kRootSpec, kGoodReport);
    // Puts the test's folder where the case has "@".
    settings_.home = QString(GetParam().home).replace('@', dir_);
    const Outcome outcome = scan();
    EXPECT_TRUE(outcome.events.empty());
    EXPECT_EQ(outcome.ending, (Ending{Ending::Kind::Failed, GetParam().message}));
    // No runs.log at all, so neither the walk-spec run nor the report run started.
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(leftoverWalkFolders().isEmpty());
}

// A tab, line feed or carriage return in the home's path is refused with this text.
constexpr const char* kBrokenLine =
    "The home folder's path holds a tab or a line break. Quillmoor can't scan it.";
constexpr const char* kNotUtf8 =
    "The home folder's path is not valid UTF-8. Quillmoor can't scan it.";
constexpr const char* kWholeSystem =
    "Quillmoor can't scan \"/\" as the home folder: it holds the whole system.";

// Root is refused however it is spelled: "//", "/usr/.." after cleaning, or a link that resolves
// to "/". A system folder's text drops its trailing slash, so "/etc/" shows as /etc.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeRefusal,
    testing::Values(
        RefusedHome{"Tab", "@/home\tx", kBrokenLine},
        RefusedHome{"LineFeed", "@/home\nx", kBrokenLine},
        RefusedHome{"CarriageReturn", "@/home\r", kBrokenLine},
        // How a name that is not UTF-8 arrives from the password database.
        RefusedHome{"NotUtf8", QFile::decodeName("/home/caf\xe9"), kNotUtf8},
        RefusedHome{"LoneSurrogate", QString("/home/a") + QChar(0xD800), kNotUtf8},
        RefusedHome{"Root", "/", kWholeSystem}, RefusedHome{"RootTwice", "//", kWholeSystem},
        RefusedHome{"RootWithDots", "/usr/..", kWholeSystem},
        RefusedHome{"LinkToRoot", "@/root-link", kWholeSystem},
        RefusedHome{"SystemFolder", "/usr",
                    "The home folder /usr is a folder of the system. Quillmoor can't scan it "
                    "as a home folder."},
        RefusedHome{"SystemFolderWithSlash", "/etc/",
                    "The home folder /etc is a folder of the system. Quillmoor can't scan it "
                    "as a home folder."}),
    [](const auto& info) { return std::string(info.param.name); });

// The home is judged by the profile the service was given, not by the system
// it runs on: "/proc" is a folder of the system under the Linux profile only.
TEST_F(ScanServiceTest, JudgesTheHomeByItsOwnProfile) {
    // No walk: the report run measures by itself and writes an empty report.
    writeScript("exit 1", kGoodReport);
    // /proc under the Linux profile is refused; the walk spec "exit 1" means any scan that does
    // run falls back to the report run alone.
    settings_.home = "/proc";
    settings_.platform = &Platform::forLinux();
    const Outcome refused = scan();
    EXPECT_EQ(refused.ending,
              (Ending{Ending::Kind::Failed, "The home folder /proc is a folder of the system. "
                                            "Quillmoor can't scan it as a home folder."}));
    EXPECT_TRUE(runs().isEmpty());

    // The same home under the macOS profile is scanned.
    settings_.platform = &Platform::forMacOS();
    const Outcome scanned = scan();
    EXPECT_EQ(scanned.ending, (Ending{Ending::Kind::Normal, {}}));
    // Two runs in all: the refused scan started no script, and the log is not cleared between the
    // two scans.
    EXPECT_EQ(runs().size(), 2);
}

// The scripts find the user's data folder where the profile puts it: an
// XDG_DATA_HOME inherited by this process never reaches them, and with none
// in the profile they get none.
TEST_F(ScanServiceTest, TheScriptsGetTheProfilesDataFolderNotAnInheritedOne) {
    // Each run logs its XDG_DATA_HOME, or "unset" when it has none.
    const QString logged = R"(printf '%s\n' "${XDG_DATA_HOME-unset}" >> "$dir/data-home.log")";
    writeScript(logged + "\n" + kRootSpec, logged + "\n" + kGoodReport);
    // The value the process would otherwise pass down to the scripts.
    settings_.environment = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                     "XDG_DATA_HOME", dir_ + "/inherited");
    const struct {
        const char* name;
        QString profiles; // the profile's value; empty: unset
        QString seen;
    } rows[] = {
        {"profile without one", QString(), "unset"},
        {"profile with its own", dir_ + "/data", dir_ + "/data"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so only that row's two runs are counted.
        QFile::remove(dir_ + "/data-home.log");
        // An empty value in the profile means the variable is left unset.
        const Platform profile = Platform::forLinux().withXdgDataHome(row.profiles);
        // settings_ keeps this local profile's address, so it is valid only inside this iteration.
        settings_.platform = &profile;
        EXPECT_EQ(scan().ending, (Ending{Ending::Kind::Normal, {}}));
        EXPECT_EQ(
            QString::fromUtf8(readFile(dir_ + "/data-home.log")).split('\n', Qt::SkipEmptyParts),
            QStringList({row.seen, row.seen}));
    }
    // Points back to a static profile before the local one goes out of scope, since the fixture
    // outlives it.
    settings_.platform = &Platform::forLinux();
}

// Ordinary homes, a non-ASCII name among them, are accepted. /proc is refused only under the Linux
// profile, and /private/var under the macOS one.
TEST(ScanServiceSystem, HomesThatAreScanned) {
    const Platform& linuxProfile = Platform::forLinux();
    for (const char* home : {"/home/alice", "/root", "/var/home/alice", "/srv/users/bob",
                             "/home/José María", "/usr/local/home/carol"})
        EXPECT_EQ(ScanService::homeRefusal(QString::fromUtf8(home), linuxProfile), std::nullopt)
            << home;
    EXPECT_TRUE(ScanService::homeRefusal("/proc", linuxProfile));
    EXPECT_FALSE(ScanService::homeRefusal("/proc", Platform::forMacOS()));
    EXPECT_TRUE(ScanService::homeRefusal("/private/var", Platform::forMacOS()));
}

// The expected counts fit twice the core count, held between 4 and 16: 1 gives 4, 3 gives 6, 8
// gives 16, 64 gives 16.
TEST(ScanServiceSystem, WalkerThreadsFollowTheCores) {
    EXPECT_EQ(ScanService::walkerThreadCount(1), 4);
    EXPECT_EQ(ScanService::walkerThreadCount(3), 6);
    EXPECT_EQ(ScanService::walkerThreadCount(8), 16);
    EXPECT_EQ(ScanService::walkerThreadCount(64), 16);
    // With no argument the count comes from usableCoreCount().
    EXPECT_EQ(ScanService::walkerThreadCount(), ScanService::walkerThreadCount(usableCoreCount()));
}

// locateScript takes the running program's folder, the build folder and the source resources
// folder.
TEST(ScanServiceSystem, FindsTheScriptInstalledOrInTheBuildTree) {
    QTemporaryDir temp;
    const QString root = temp.path();
    ASSERT_TRUE(QDir().mkpath(root + "/prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(root + "/prefix/share/quillmoor"));
    ASSERT_TRUE(QDir().mkpath(root + "/build/src/app"));
    ASSERT_TRUE(QDir().mkpath(root + "/source/resources"));
    ASSERT_TRUE(writeFile(root + "/source/resources/scan.sh", "#"));
    const QString build = root + "/build";
    const QString resources = root + "/source/resources";

    // Not installed, and not run from the build tree.
    EXPECT_EQ(ScanService::locateScript(root + "/prefix/bin", build, resources), std::nullopt);
    // A folder whose name merely begins with the build folder's text is not inside it.
    EXPECT_EQ(ScanService::locateScript(root + "/build-other", build, resources), std::nullopt);
    // Run from the build tree.
    EXPECT_EQ(ScanService::locateScript(root + "/build/src/app", build, resources),
              resources + "/scan.sh");
    // Installed.
    ASSERT_TRUE(writeFile(root + "/prefix/share/quillmoor/scan.sh", "#"));
    // Once share/quillmoor/scan.sh exists beside bin, that installed copy is found.
    EXPECT_EQ(ScanService::locateScript(root + "/prefix/bin", build, resources),
              root + "/prefix/share/quillmoor/scan.sh");
    // A folder of that name is not the script.
    ASSERT_TRUE(QDir().mkpath(root + "/p2/bin"));
    // A folder named scan.sh at the installed place does not count as the script.
    ASSERT_TRUE(QDir().mkpath(root + "/p2/share/quillmoor/scan.sh"));
    EXPECT_EQ(ScanService::locateScript(root + "/p2/bin", build, resources), std::nullopt);
}

} // namespace

namespace {

// What a scan leaves in "/": a walk folder or a report there would mean a
// path was built from an empty folder text.
QStringList leftInRoot() {
    // Hidden and system entries are included, so a dot-named leftover would still show.
    return QDir("/").entryList({"quillmoor-*", ".quillmoor-*"},
                               QDir::AllEntries | QDir::Hidden | QDir::System);
}

// One $TMPDIR value and whether the pipeline should use it as given.
struct BrokenTmpdir {
    const char* name;
    QString tmpdir; // "@" stands for the fake home's out folder
    bool usable;
};

void PrintTo(const BrokenTmpdir& c, std::ostream* os) {
    *os << c.name;
}

class ScanPipelineTmpdir : public testing::TestWithParam<BrokenTmpdir> {};

// A $TMPDIR that is relative, missing, a file or empty makes the pipeline use
// /tmp for the walk and the report; a usable one is used as it is. The scan
// succeeds either way, and nothing lands in "/".
TEST_P(ScanPipelineTmpdir, ScanUsesAUsableTemporaryFolder) {
    // The fake home's out folder gets a regular file, a-file, which the AFile case names as
    // $TMPDIR.
    test::FakeHome home(test::FakeHome::Layout::Linux);
    test::FakeHome::writeFile(home.outFolder() + "/a-file", 1);
    const QString tmpdir = QString(GetParam().tmpdir).replace('@', home.outFolder());
    // Compared with the listing after the scan, so entries already in "/" do not count.
    const QStringList before = leftInRoot();
    ScanService::Settings settings(home.home(), Platform::forLinux());
    // Sets both the fake system root and $TMPDIR. No temporary folder is set in the settings, so
    // the service has to choose one from $TMPDIR.
    settings.environment =
        Subprocess::withVariable(Subprocess::withVariable(Subprocess::currentEnvironment(),
                                                          "QUILLMOOR_SCAN_SYSROOT", home.sysroot()),
                                 "TMPDIR", tmpdir);
    settings.scriptPath = test::scanScriptPath();
    auto channel = std::make_shared<ScanChannel>();
    ScanService(settings).scan(channel);
    const Outcome outcome = collect(*channel, 120s);

    ASSERT_EQ(outcome.ending, (Ending{Ending::Kind::Normal, {}}));
    const QString reportPath = outcome.events.back().reportPath;
    // absolutePath drops a trailing slash, so "@/" and "@" both land in the out folder itself.
    EXPECT_EQ(QFileInfo(reportPath).absolutePath(),
              GetParam().usable ? home.outFolder() : QStringLiteral("/tmp"));
    const ScanReport report = ScanReport::decode(readFile(reportPath));
    ASSERT_TRUE(report.scanner && report.scanner->mode);
    EXPECT_EQ(*report.scanner->mode, "walked");
    QFile::remove(reportPath);
    // (Whether /tmp holds walk folders says nothing here: other scans may
    // run beside this one.)
    EXPECT_EQ(leftInRoot(), before);
}

// Relative, missing, a file or empty all fall back to /tmp; the out folder, with or without a
// trailing slash, is used as given.
INSTANTIATE_TEST_SUITE_P(Cases, ScanPipelineTmpdir,
                         testing::Values(BrokenTmpdir{"Relative", "relative/tmp", false},
                                         BrokenTmpdir{"Missing", "/nonexistent/tmp", false},
                                         BrokenTmpdir{"AFile", "@/a-file", false},
                                         BrokenTmpdir{"Empty", "", false},
                                         BrokenTmpdir{"Usable", "@", true},
                                         BrokenTmpdir{"UsableWithSlash", "@/", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A home that holds another account's home (NAME under a homes folder, or a
// single home such as /var/roothome) is refused; an account's own home next
// to others, and a folder holding only links to homes, are not.
TEST(ScanServiceSystem, HomeHoldingAnotherAccountsHomeIsRefused) {
    // A temporary tree of homes: alice with a subfolder, bob, carol under var/home, a lone
    // var/roothome and a folder of links.
    QTemporaryDir temp;
    const QString root = temp.path();
    for (const char* folder : {"/home/alice/Documents", "/home/bob", "/var/home/carol",
                               "/var/roothome", "/srv/data/links"})
        ASSERT_TRUE(QDir().mkpath(root + folder));
    // srv/data/links holds only a link to bob's home, never a real home.
    ASSERT_TRUE(QFile::link(root + "/home/bob", root + "/srv/data/links/bob"));
    const Platform& linuxProfile = Platform::forLinux();
    const struct {
        const char* home;
        const char* held; // nullptr: scanned
    } cases[] = {
        {"/home", "/home/alice"},         {"/home/", "/home/alice"},
        {"/var/home", "/var/home/carol"}, {"/home/alice", nullptr},
        {"/var/home/carol", nullptr},     {"/var/roothome", nullptr},
        {"/srv/data", nullptr},           {"/srv", nullptr},
    };
    for (const auto& c : cases) {
        // The third argument is the temporary root, so the check is made on this test's tree.
        const auto refusal = ScanService::homeRefusal(root + c.home, linuxProfile, root);
        if (!c.held) {
            EXPECT_EQ(refusal, std::nullopt) << c.home;
            continue;
        }
        // The refusal shows the cleaned home, so "/home/" reads as /home, followed by the home
        // folder found inside it.
        EXPECT_EQ(refusal, QStringLiteral("The home folder %1 holds another account's home "
                                          "folder (%2). Quillmoor scans one account's own home "
                                          "folder.")
                               .arg(QDir::cleanPath(root + c.home), root + c.held))
            << c.home;
    }
    // /var, above both var/home and var/roothome, is refused.
    EXPECT_TRUE(ScanService::homeRefusal(root + "/var", linuxProfile, root));
}

} // namespace
