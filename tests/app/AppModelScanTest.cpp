/*
 * Drives AppModel through whole scans, with ScanModelFixture supplying the scanner in one of three
 * forms: the shipped scanner over the fake home, a canned report, or a shell script that stands in
 * for the scanner and can be rewritten between scans. The tests follow each path a scan can take.
 * A first scan from the welcome is watched, writes the welcome marker, stores last-scan.json and
 * builds the plan. Later scans replace the report, thin the picks and place the selection. A
 * failed scan keeps everything as it was and sets an error. Many tests end by waiting for the
 * Trash measurement that follows an applied report.
 */
#include "ScanModelFixture.h"
#include "cleanup/CleanupPlanner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <signal.h>

using namespace qm;
using test::knownItem;
using test::reportJson;

namespace {

// Wraps an item count and a byte total in the optional form that trashBecomes compares against, so
// a check reads as contents(1, bytes).
std::optional<TrashService::Contents> contents(std::int64_t items, std::int64_t bytes) {
    return TrashService::Contents{items, bytes};
}

// The first scan from the welcome, with the shipped scanner on the fake home.
TEST(ScanFlow, FirstScanFromTheWelcomeIsWatchedAndAppliesTheReport) {
    test::ScanModelFixture f;
    // From here on the model's scans run the shipped scanner against the fake home rather than a
    // canned report.
    f.useRealScanner();
    // Large enough for the plan to offer it.
    test::FakeHome::writeReserved(f.fake.home() + "/.cache/go-build/00/big", 12'000'000);
    AppModel& model = f.model();
    // The welcome is not yet done after start, so the scanNow below is the call that completes it.
    model.start();
    ASSERT_FALSE(model.welcomeDone());
    const QString marker = f.base.dataFolder + "/welcome-done";

    // Scanning from the welcome marks the welcome done, writes the marker file and makes the scan
    // watched. The first progress value is set before the scanner has printed anything.
    model.scanNow();
    EXPECT_TRUE(model.welcomeDone());
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(model.watchingScan());
    EXPECT_EQ(model.scanProgress(), (ScanProgress{0, "Starting the scan"}));
    // The long limit of 120000 ms leaves the real scanner time to walk the fake home, which may
    // take longer than the default wait.
    ASSERT_TRUE(test::runUntil([&] { return !model.isScanRunning(); }, 120000));

    // On failure the error text is streamed, so the test output shows why the scanner failed.
    ASSERT_FALSE(model.scanError()) << model.scanError()->toStdString();
    ASSERT_TRUE(model.report());
    // Once the scan succeeds, progress is cleared, watching ends, the selection goes to home and
    // the results count as new because no report existed before.
    EXPECT_FALSE(model.scanProgress());
    EXPECT_FALSE(model.watchingScan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
    EXPECT_TRUE(model.firstResultsNew());
    // The stored copy is the report that was applied, and the scanner's own file is gone.
    EXPECT_EQ(model.scanURL(), f.base.dataFolder + "/last-scan.json");
    // The stored file is read back through AppFiles. Matching the host home and the scanner's
    // start time ties it to the report the model applied.
    const std::optional<ScanReport> stored = AppFiles(f.base.dataFolder).readLastScan();
    ASSERT_TRUE(stored && stored->host && model.report()->host);
    EXPECT_EQ(stored->host->home, model.report()->host->home);
    EXPECT_EQ(stored->scanner->startedAt, model.report()->scanner->startedAt);
    // leftoverReports must be empty, meaning the file the scanner wrote was removed once its
    // contents were stored.
    EXPECT_TRUE(f.leftoverReports().isEmpty()) << f.leftoverReports().join(' ').toStdString();
    // The plan is the planner's for this report, in our home. The Trash
    // item follows the Trash's measured size, which may land at any moment.
    const QSet<QString> trash = {QStringLiteral("known:") +
                                 Platform::forLinux().trashFolder(f.fake.home())};
    // The Trash item is taken out of both plans because its size follows a measurement that can
    // arrive at any time. Everything else must match exactly.
    CleanupPlan shown = model.plan();
    shown.removeItems(trash);
    // The planner gets no exclusions and the report's host home, falling back to the fake home
    // when the report names none.
    CleanupPlan planned =
        CleanupPlanner(*model.report(), {}, Platform::forLinux(),
                       model.report()->hostHome().value_or(f.fake.home()), f.fake.home())
            .plan();
    planned.removeItems(trash);
    EXPECT_EQ(shown, planned);
    // The 12 MB go-build file written above makes its folder big enough to be offered.
    EXPECT_TRUE(model.plan().item("known:" + f.fake.home() + "/.cache/go-build"));
    // The fake home's freedesktop Trash holds one file.
    const QString draft = f.fake.home() + "/.local/share/Trash/files/old-draft.txt";
    // The Trash byte count is compared with the file's allocated size, not its length.
    EXPECT_TRUE(f.trashBecomes(contents(1, test::allocatedBytes(draft))));

    // A second scan replaces a report: not new results, not watched, and the
    // welcome marker is not written again.
    ASSERT_TRUE(QFile::remove(marker));
    // This selection is made before the scan starts, so it does not count as a move during the
    // scan, and the scan still ends on home.
    model.setSelection(SidebarItem::apps());
    ASSERT_TRUE(f.scan());
    EXPECT_FALSE(model.scanError());
    EXPECT_FALSE(model.firstResultsNew());
    EXPECT_FALSE(model.watchingScan());
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(model.selection(), SidebarItem::home());
}

// finishWelcome completes the welcome without scanning, so the later scan is not watched. Because
// there was no earlier report, its results still count as new.
TEST(ScanFlow, WelcomeDoneWithoutAReportIsNotWatched) {
    test::ScanModelFixture f;
    // A canned report with no items is enough here, since only the flags are checked.
    f.useCannedReport(reportJson(f.fake.home(), {}));
    AppModel& model = f.model();
    model.finishWelcome();
    EXPECT_TRUE(model.welcomeDone());
    EXPECT_TRUE(QFile::exists(f.base.dataFolder + "/welcome-done"));
    model.scanNow();
    EXPECT_FALSE(model.watchingScan());
    ASSERT_TRUE(test::runUntil([&] { return !model.isScanRunning(); }));
    EXPECT_TRUE(model.firstResultsNew());
    // The wait lets the Trash measurement that follows the applied report finish inside the test.
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
}

// One selection scenario: what is shown when the scan starts, what the user does while it runs,
// and what must be shown once it ends.
struct SelectionCase {
    const char* name;
    std::optional<SidebarItem> atStart;
    // What the user selects while the scan runs; nothing: left alone.
    std::optional<std::optional<SidebarItem>> during;
    // The selection expected after the scan. It is nullopt only when the user chose nothing during
    // the scan.
    std::optional<SidebarItem> expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanSelection : public testing::TestWithParam<SelectionCase> {};

// The model returns to home after a scan unless setSelection was called while the scan ran.
// Choosing nothing (AppsThenNone) counts as a move and is kept.
TEST_P(ScanSelection, EndsOnHomeUnlessTheUserMoved) {
    const SelectionCase& c = GetParam();
    test::ScanModelFixture f;
    f.useCannedReport(reportJson(f.fake.home(), {}));
    AppModel& model = f.model();
    model.finishWelcome();
    // This selection is set before scanNow, so it is the one in place when the scan starts.
    model.setSelection(c.atStart);
    model.scanNow();
    // The canned report is applied later, not inside scanNow. That lets the next step land while
    // the scan is still running.
    ASSERT_TRUE(model.isScanRunning());
    // Only an engaged outer optional means the user acted. Its inner value may itself be nothing.
    if (c.during)
        model.setSelection(*c.during);
    ASSERT_TRUE(test::runUntil([&] { return !model.isScanRunning(); }));
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.selection(), c.expected);
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanSelection,
    testing::Values(
        SelectionCase{"HistoryStillShown", SidebarItem::history(), std::nullopt,
                      SidebarItem::home()},
        SelectionCase{"MovedToApps", SidebarItem::history(), SidebarItem::apps(),
                      SidebarItem::apps()},
        SelectionCase{"NoneThroughout", std::nullopt, std::nullopt, SidebarItem::home()},
        SelectionCase{"NoneThenApps", std::nullopt, SidebarItem::apps(), SidebarItem::apps()},
        SelectionCase{"AppsThenNone", SidebarItem::apps(),
                      std::optional<std::optional<SidebarItem>>(std::optional<SidebarItem>()),
                      std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The user is told about a scan that finished while the program was in the
// background; coming back clears the badge and probes the access again.
TEST(ScanFlow, FinishedInTheBackgroundBadgesOnceUntilActive) {
    // The same scenario runs twice, once with the program active and once with it in the
    // background. Each pass builds its own fixture.
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        test::ScanModelFixture f;
        f.useCannedReport(reportJson(f.fake.home(), {}));
        int probes = 0;
        bool access = true;
        // The probe counts its calls and returns the access flag by reference, so the test can
        // change the answer later.
        f.base.environment.probeAccess = [&] {
            ++probes;
            return access;
        };
        AppModel& model = f.model();
        // The activity is set before the scan so the model sees it when the scan finishes.
        f.base.desktop->active = active;
        ASSERT_TRUE(f.scan());
        ASSERT_TRUE(model.report());
        // Only a scan finishing in the background records a badge of 1 and a request for
        // attention.
        EXPECT_EQ(f.base.desktop->calls,
                  active ? QStringList() : QStringList({"badge 1", "attention"}));

        // With access turned off, refreshAccess must probe again. A probe count of 2 means exactly
        // one probe happened before this refresh.
        access = false;
        f.base.desktop->calls.clear();
        model.refreshAccess();
        EXPECT_EQ(probes, 2);
        EXPECT_FALSE(model.hasFullDiskAccess());
        // The badge is cleared in both passes, even when no badge was set.
        EXPECT_EQ(f.base.desktop->calls, QStringList({"clear badge"}));
        ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
    }
}

TEST(ScanFlow, ScanCommandIsRefusedWhileAScanRuns) {
    test::ScanModelFixture f;
    // The script polls every 0.05 s for a file named go in $dir, then writes an empty JSON object
    // to $out. The scan therefore stays running until the test creates that file.
    f.useScript(R"(while [ ! -e "$dir/go" ]; do sleep 0.05; done; echo '{}' > "$out")");
    AppModel& model = f.model();
    model.finishWelcome();
    // A refused request must not be reported as a scan error.
    QSignalSpy errors(&model, &AppModel::scanErrorChanged);
    model.scanNow();
    ASSERT_TRUE(model.isScanRunning());
    // This change happens during the first scan, so that scan must keep it when it ends.
    model.setSelection(SidebarItem::history());
    model.scanNow();
    model.startScan();
    // The second command started nothing: the selection it would have noted stays the first one's.
    test::writeBytes(f.scriptFolder() + "/go", {});
    ASSERT_TRUE(test::runUntil([&] { return !model.isScanRunning(); }));
    EXPECT_TRUE(model.report());
    EXPECT_EQ(model.selection(), SidebarItem::history());
    EXPECT_EQ(errors.count(), 0);
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
}

// Progress that repeats what is shown is stored silently.
TEST(ScanFlow, RepeatedProgressIsStoredSilently) {
    // The script prints the same progress line three times on stderr, then a different one, then
    // writes its report.
    test::ScanModelFixture f;
    f.useScript(R"(for i in 1 2 3; do echo '@progress 50 Reading apps' >&2; done
echo '@progress 60 Reading caches' >&2
echo '{}' > "$out")");
    AppModel& model = f.model();
    model.finishWelcome();
    // Each notification appends the value current at that moment, so a repeat that notified would
    // show up as two equal neighbours.
    QList<std::optional<ScanProgress>> shown;
    QObject::connect(&model, &AppModel::scanProgressChanged,
                     [&] { shown.append(model.scanProgress()); });
    ASSERT_TRUE(f.scan());
    ASSERT_FALSE(model.scanError());
    // At least four values are expected: the starting one, Reading apps, Reading caches, and
    // nothing once the scan ends.
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.front(), (ScanProgress{0, "Starting the scan"}));
    EXPECT_EQ(shown.back(), std::nullopt);
    int reading = 0;
    // No two neighbouring values may be equal, and Reading apps must be seen only once. That shows
    // the second and third copies caused no signal.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            EXPECT_NE(shown[i], shown[i - 1]) << i;
        }
        reading += shown[i] && shown[i]->message == "Reading apps";
    }
    EXPECT_EQ(reading, 1);
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
}

// One way a scan can fail. Its name becomes the test's name.
struct BadScan {
    const char* name;
    // What the scanner writes as its report, copied from a file; or, when
    // empty, `script` runs instead.
    QByteArray report;
    // The script used when report is null, and nullptr otherwise.
    const char* script;
    // The start of the error for a failing script.
    const char* errorStart;
    // Text the script writes to stderr, which must appear somewhere in the error.
    const char* errorDetail;
};

void PrintTo(const BadScan& c, std::ostream* os) {
    *os << c.name;
}

class FailedScan : public testing::TestWithParam<BadScan> {};

// A scanner that fails in any way leaves an error and everything else as it was.
TEST_P(FailedScan, KeepsTheOldReportAndSaysWhy) {
    const BadScan& c = GetParam();
    test::ScanModelFixture f;
    const QString cache = f.fake.home() + "/.cache/tester";
    f.useCannedReport(reportJson(f.fake.home(), {knownItem(cache)}));
    AppModel& model = f.model();
    model.finishWelcome();
    // A first good scan and a picked item give the failure something to preserve.
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(model.report());
    const QString id = "known:" + cache;
    const std::optional<CleanupItem> item = model.plan().item(id);
    ASSERT_TRUE(item);
    model.setPicked(*item, true);
    // The Trash is measured after the report is applied and joins the plan.
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
    // The plan is captured only after the Trash has been measured, so the later comparison does
    // not race the Trash item.
    const CleanupPlan plan = model.plan();
    const QByteArray stored = test::readBytes(f.base.dataFolder + "/last-scan.json");
    ASSERT_FALSE(stored.isEmpty());

    // The model keeps the scanner it was made with, so the script is
    // rewritten in place.
    QString expected;
    // The script cases pass {} for the report, which gives a null QByteArray. That is how the two
    // kinds of case are told apart.
    if (c.report.isNull()) {
        f.useScript(c.script);
    } else {
        f.setCannedReport(c.report);
        // The same bytes are decoded here to obtain the exact message the model should show. The
        // case is invalid if they decode.
        try {
            ScanReport::decode(c.report);
            FAIL() << "the report decodes";
        } catch (const Error& error) {
            expected = error.message();
        }
    }
    // The spy starts just before the failing scan, so any new report would be counted.
    QSignalSpy reports(&model, &AppModel::reportChanged);
    model.scanNow();
    ASSERT_TRUE(test::runUntil([&] { return !model.isScanRunning(); }));

    ASSERT_TRUE(model.scanError());
    if (c.report.isNull()) {
        // The script's exit code 2 and the kill signal 9 both appear as "code N" at the start of
        // the error.
        EXPECT_TRUE(model.scanError()->startsWith(c.errorStart))
            << model.scanError()->toStdString();
        EXPECT_TRUE(model.scanError()->contains(c.errorDetail)) << model.scanError()->toStdString();
    } else {
        EXPECT_EQ(*model.scanError(), expected);
        // The unreadable report stays where the scanner wrote it.
        EXPECT_EQ(f.leftoverReports().size(), 1);
    }
    // After the failure, progress is cleared, no report is announced, and the plan, the picks and
    // the stored file's bytes are all unchanged.
    EXPECT_FALSE(model.scanProgress());
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(model.plan(), plan);
    EXPECT_EQ(model.picks(), QSet<QString>({id}));
    EXPECT_EQ(test::readBytes(f.base.dataFolder + "/last-scan.json"), stored);

    // Dismissing the error clears it.
    model.dismissScanError();
    EXPECT_FALSE(model.scanError());
}

// Three cases put undecodable report bytes in the scanner's file, and two run scripts that exit
// with a code or are killed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedScan,
    testing::Values(BadScan{"InvalidJson", "{not json\n", nullptr, nullptr, nullptr},
                    BadScan{"HalfAReport", R"({"known": [{"catalog_id": "a", "path": "/x")",
                            nullptr, nullptr, nullptr},
                    BadScan{"WrongType", R"({"known": [{"catalog_id": 5, "path": "/x"}]})", nullptr,
                            nullptr, nullptr},
                    BadScan{"ExitTwo",
                            {},
                            "echo 'disk on fire' >&2; exit 2",
                            "The scan stopped (code 2).",
                            "disk on fire"},
                    BadScan{"Dies",
                            {},
                            "echo 'going down' >&2; kill -9 $$",
                            "The scan stopped (code 9).",
                            "going down"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the welcome is not finished first, so the failing scan is watched. It stays watched until
// closeFailedScan, which clears the error and returns to home even though history was selected
// meanwhile.
TEST(ScanFlow, FailedWatchedScanStaysFullWindowUntilClosed) {
    test::ScanModelFixture f;
    // The script exits with code 2 and writes no report.
    f.useScript("exit 2");
    AppModel& model = f.model();
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(model.scanError());
    EXPECT_TRUE(model.watchingScan());
    EXPECT_FALSE(model.report());
    // A failure yields no results, so nothing counts as new.
    EXPECT_FALSE(model.firstResultsNew());
    model.setSelection(SidebarItem::history());
    model.closeFailedScan();
    EXPECT_FALSE(model.scanError());
    EXPECT_FALSE(model.watchingScan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
}

// A new report drops the picks whose item left the plan or became one the
// user frees by hand, and keeps the rest.
TEST(ScanFlow, NewReportThinsThePicks) {
    test::ScanModelFixture f;
    const QString h = f.fake.home();
    const QString kept = h + "/.cache/kept", gone = h + "/.cache/gone",
                  manual = h + "/.cache/manual";
    f.useCannedReport(reportJson(h, {knownItem(kept), knownItem(gone), knownItem(manual)}));
    AppModel& model = f.model();
    model.finishWelcome();
    ASSERT_TRUE(f.scan());
    for (const QString& path : {kept, gone, manual}) {
        const std::optional<CleanupItem> item = model.plan().item("known:" + path);
        ASSERT_TRUE(item) << path.toStdString();
        model.setPicked(*item, true);
    }
    ASSERT_EQ(model.picks().size(), 3);

    // The second report drops gone and passes "open" for manual, which per the comment above turns
    // it into an item freed by hand. kept stays as it was.
    f.setCannedReport(reportJson(h, {knownItem(kept), knownItem(manual, "open")}));
    // The spy starts after the first picks, so it counts only the changes made by the new report.
    QSignalSpy picks(&model, &AppModel::picksChanged);
    ASSERT_TRUE(f.scan());
    ASSERT_FALSE(model.scanError());
    EXPECT_EQ(model.picks(), QSet<QString>({"known:" + kept}));
    // Dropping two picks sends a single notification.
    EXPECT_EQ(picks.count(), 1);
    EXPECT_TRUE(model.uninstalledApps().isEmpty());
    ASSERT_TRUE(test::runUntil([&] { return model.trashContents().has_value(); }));
}

// Start-up applies the stored report with the stored exclusions.
TEST(ScanFlow, StartAppliesTheStoredReport) {
    test::ScanModelFixture f;
    const QString h = f.fake.home();
    const QString kept = h + "/.cache/kept", ignored = h + "/.cache/ignored";
    const AppFiles files(f.base.dataFolder);
    // The report and the exclusions are written before the model exists, so start has to read both
    // from disk.
    test::writeBytes(files.lastScanFile(), reportJson(h, {knownItem(kept), knownItem(ignored)}));
    files.saveIgnored({ignored});
    AppModel& model = f.model();
    model.start();
    ASSERT_TRUE(model.report());
    // The report shown is the stored file itself.
    EXPECT_EQ(model.scanURL(), files.lastScanFile());
    EXPECT_TRUE(model.plan().item("known:" + kept));
    // The stored exclusion keeps the ignored item out of the plan.
    EXPECT_FALSE(model.plan().item("known:" + ignored));
    EXPECT_TRUE(model.uninstalledApps().isEmpty());
    // A report read at start-up is not new results.
    EXPECT_FALSE(model.firstResultsNew());
    const QString draft = h + "/.local/share/Trash/files/old-draft.txt";
    EXPECT_TRUE(f.trashBecomes(contents(1, test::allocatedBytes(draft))));
}

TEST(ScanFlow, StartWithAnUndecodableStoredReportShowsNone) {
    test::ScanModelFixture f;
    const AppFiles files(f.base.dataFolder);
    // The stored bytes are not valid JSON, so decoding fails at start.
    test::writeBytes(files.lastScanFile(), "{not json");
    AppModel& model = f.model();
    model.start();
    EXPECT_FALSE(model.report());
    EXPECT_FALSE(model.scanURL());
    EXPECT_EQ(model.plan(), AppModel::emptyPlan());
    // Pending events are processed first, so a Trash measurement would have landed by now if one
    // had been started.
    test::drainEvents();
    EXPECT_FALSE(model.trashContents());
}

// Tells whether a process is alive from the state letter in /proc/<pid>/stat. The letter sits two
// characters after the last ')', because the command name in parentheses may itself contain ')'.
// For "42 (sh) S 1", the ')' is at index 6 and the state 'S' at index 8. A zombie (Z) or dead (X)
// process counts as stopped.
bool isRunning(pid_t pid) {
    const QByteArray stat = test::readBytes(QString("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    // A missing stat file reads as empty and makes close -1. A truncated one has no room for the
    // state letter.
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

// The model going away ends its scan: the scanner is asked to stop.
TEST(ScanFlow, ModelGoingAwayCancelsTheScan) {
    test::ScanModelFixture f;
    // The pid is written to a temporary file and then renamed, so the pid file never appears half
    // written. The script then sleeps long enough that only a cancellation can end it in time.
    f.useScript(R"(echo $$ > "$dir/pid.tmp"; mv "$dir/pid.tmp" "$dir/pid"; sleep 60)");
    f.model().finishWelcome();
    f.model().scanNow();
    const QString pidFile = f.scriptFolder() + "/pid";
    // The wait is for the pid file, so the scanner is known to be running before the model goes.
    ASSERT_TRUE(test::runUntil([&] { return QFile::exists(pidFile); }));
    const pid_t pid = test::readBytes(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Resetting made destroys the model while its scan is still running.
    f.base.made.reset();
    // The scanner must stop within the default wait, either exiting or becoming a zombie.
    EXPECT_TRUE(test::runUntil([&] { return !isRunning(pid); }));
}

} // namespace
