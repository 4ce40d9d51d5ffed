/*
 * Tests the settings screen and the text helpers behind it. The first tests call lastScanText,
 * scannerText, scanCaption and privacyParagraph with fixed inputs. The rest build SettingsView
 * over a model started through fixture.started() and check the never-suggested list, the updater
 * controls, the last-scan and scanner labels, a running scan's percent and the Full Disk Access
 * section. Several changes reach the screen only after view.refresher()->flush(), so checks on
 * rebuilt rows or button states come after that call.
 */
#include "screens/settings/SettingsView.h"

#include "FixtureModel.h"
#include "scanning/ScanService.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/controls/ScanAgain.h"
#include "screens/settings/SettingsTexts.h"
#include "support/Json.h"
#include "testkit/standins/FakeUpdater.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Builds a report whose only content is scanner info with the given start stamp, so lastScanText's
// date handling can be fed a missing, malformed or valid value.
ScanReport reportStartedAt(std::optional<QString> startedAt) {
    ScanReport report;
    report.scanner = ScanReport::ScannerInfo{};
    report.scanner->startedAt = std::move(startedAt);
    return report;
}

// now is fixed at 11:30 UTC on 1 March 2025, so the valid stamp 09:30Z reads as "2 hours ago". A
// stamp with fractional seconds gets the same dash as text that is no date at all. A progress
// value wins over any report and gives the percent instead of the date.
TEST(SettingsTexts, LastScanText) {
    const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(11, 30), Qt::UTC);
    struct Row {
        const char* name;
        std::optional<ScanProgress> progress;
        std::optional<ScanReport> report;
        const char* text;
    };
    const Row rows[] = {
        {"nothing", std::nullopt, std::nullopt, "\u2013"},
        {"no date", std::nullopt, reportStartedAt(std::nullopt), "\u2013"},
        {"fractional seconds", std::nullopt,
         reportStartedAt(QStringLiteral("2025-03-01T09:30:00.250Z")), "\u2013"},
        {"not a date", std::nullopt, reportStartedAt(QStringLiteral("yesterday")), "\u2013"},
        {"a date", std::nullopt, reportStartedAt(QStringLiteral("2025-03-01T09:30:00Z")),
         "Mar 1, 2025, 9:30\u202fAM \u00b7 2 hours ago"},
        {"scanning over an older report", ScanProgress{42, QString()},
         reportStartedAt(QStringLiteral("2025-03-01T09:30:00Z")), "Scanning\u2026 42%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The narrow space is replaced by a plain one, so the check holds whichever space the
        // locale data puts before AM.
        QString text = lastScanText(row.progress, row.report, now);
        text.replace(QChar(0x202f), u' '); // the locale data's narrow space before AM
        // The expected text gets the same replacement, so a row may be written with either space.
        EXPECT_EQ(text, QString::fromUtf8(row.text).replace(QChar(0x202f), u' '));
    }
}

// A missing mode shows as the en dash rather than being dropped, so the text keeps its "version,
// mode scan" shape.
TEST(SettingsTexts, ScannerTextDashesWhatIsMissing) {
    ScanReport::ScannerInfo info;
    info.version = QStringLiteral("1.4");
    EXPECT_EQ(scannerText(info), QStringLiteral("1.4, \u2013 scan"));
    info.mode = QStringLiteral("full");
    EXPECT_EQ(scannerText(info), QStringLiteral("1.4, full scan"));
}

// The two profiles' scan captions differ only in the word for the machine. The privacy paragraph
// names each profile's data folder from "~", and under Linux it says nothing about new versions.
TEST(SettingsTexts, WordingUnderBothProfiles) {
    EXPECT_EQ(scanCaption(Platform::forLinux()),
              QStringLiteral("Quillmoor shows your last scan until you scan again. The scan only "
                             "reads: nothing on your computer changes until you press Clean."));
    EXPECT_EQ(scanCaption(Platform::forMacOS()),
              QStringLiteral("Quillmoor shows your last scan until you scan again. The scan only "
                             "reads: nothing on your Mac changes until you press Clean."));
    EXPECT_TRUE(privacyParagraph(Platform::forLinux(), QStringLiteral("/home/me"))
                    .endsWith(QStringLiteral("Your scans, plans and history are kept in "
                                             "~/.local/share/Quillmoor.")));
    EXPECT_FALSE(privacyParagraph(Platform::forLinux(), QStringLiteral("/home/me"))
                     .contains(QStringLiteral("new versions")));
    EXPECT_TRUE(privacyParagraph(Platform::forMacOS(), QStringLiteral("/Users/me"))
                    .endsWith(QStringLiteral("Your scans, plans and history are kept in "
                                             "~/Library/Application Support/Quillmoor.")));
}

TEST(SettingsView, RemoveRewritesTheExclusionsAndShowsTheNextState) {
    FixtureModel fixture;
    const QString home = fixture.home().home();
    // This path holds "&", markup-like text and a newline, and the next one lies outside the home.
    // Both are written to the ignored file before start-up, so the model reads two entries.
    const QString odd = home + QStringLiteral("/R&D <b>x</b>\nnotes");
    const QString outside = QStringLiteral("/srv/cache");
    const AppFiles files(fixture.dataFolder());
    QDir().mkpath(fixture.dataFolder());
    files.write(Json::array({odd.toStdString(), outside.toStdString()}), files.ignoredFile());
    AppModel& model = fixture.started();
    ASSERT_EQ(model.ignored().size(), 2);
    SettingsView view(model);
    EXPECT_TRUE(view.nothingIgnoredLabel()->isHidden());
    auto paths =
        view.neverSuggestedRows()->findChildren<ElidedLabel*>(QStringLiteral("neverSuggestedPath"));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0]->text(), outside); // "/s" before the home's "/t…"
    // Inside the home the path is shown from "~", with its characters as stored and not read as
    // markup.
    EXPECT_EQ(paths[1]->text(), QStringLiteral("~/R&D <b>x</b>\nnotes"));

    auto rows =
        view.neverSuggestedRows()->findChildren<QWidget*>(QStringLiteral("neverSuggestedRow"));
    // rows[1] is the home path, in the order checked above. Removing it updates both the model and
    // the file at once, before any flush.
    rows[1]->findChild<QPushButton*>()->click();
    EXPECT_EQ(model.ignored(), QSet<QString>{outside});
    EXPECT_EQ(files.readIgnored(), QSet<QString>{outside});
    // The rows are rebuilt only on flush, so they are looked up again afterwards.
    view.refresher()->flush();
    rows = view.neverSuggestedRows()->findChildren<QWidget*>(QStringLiteral("neverSuggestedRow"));
    ASSERT_EQ(rows.size(), 1);
    rows[0]->findChild<QPushButton*>()->click();
    view.refresher()->flush();
    // Once the last entry is removed, the empty-list label shows in place of the rows.
    EXPECT_FALSE(view.nothingIgnoredLabel()->isHidden());
    EXPECT_EQ(view.nothingIgnoredLabel()->text(),
              QStringLiteral("Nothing yet. Use \u201cNever suggest this again\u201d on any item."));
}

// Without an updater in the environment both controls are hidden. The inner scope ends that
// fixture before the second one is made.
TEST(SettingsView, UpdateControlsFollowTheUpdater) {
    {
        FixtureModel fixture;
        SettingsView view(fixture.started());
        EXPECT_TRUE(view.automaticUpdatesToggle()->isHidden());
        EXPECT_TRUE(view.checkForUpdatesButton()->isHidden());
    }
    auto shared = std::make_shared<FakeUpdater::Shared>();
    FixtureModel fixture;
    fixture.environment().updater = std::make_unique<FakeUpdater>(shared);
    AppModel& model = fixture.started();
    SettingsView view(model);
    EXPECT_FALSE(view.automaticUpdatesToggle()->isHidden());
    EXPECT_EQ(view.checkForUpdatesButton()->text(), QStringLiteral("Check for Updates\u2026"));
    // The fake starts unable to check, so the button is disabled while the automatic toggle can
    // still be used.
    EXPECT_FALSE(view.checkForUpdatesButton()->isEnabled());
    EXPECT_TRUE(view.automaticUpdatesToggle()->isEnabled());

    shared->changeCanCheck(true);
    // The test waits until the model sees the new state, then flushes, and only then reads the
    // button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.updates().canCheck(); }));
    view.refresher()->flush();
    ASSERT_TRUE(view.checkForUpdatesButton()->isEnabled());
    view.checkForUpdatesButton()->click();
    // The click reaches the fake through the shared state, which counts one check; the toggle's
    // click likewise sets the shared automatic flag.
    EXPECT_EQ(shared->checks.load(), 1);

    view.automaticUpdatesToggle()->click();
    EXPECT_TRUE(shared->automatic.load());
}

TEST(SettingsView, StoredReportShowsItsDateAndScanner) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    SettingsView view(model);
    // Started the day before the fixed now.
    const QString text = view.lastScanLabel()->text();
    // Only the start of the date is compared, because the space before AM depends on the locale
    // data.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Mar 1, 2025, 9:30"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" \u00b7 yesterday"))) << text.toStdString();
    EXPECT_EQ(view.scanButton()->text(), QStringLiteral("Scan again"));
    ASSERT_TRUE(model.report() && model.report()->scanner);
    // The label uses the same scannerText as the helper test, and the stored report's mode fills
    // the part before " scan".
    EXPECT_EQ(view.scannerLabel()->text(), scannerText(*model.report()->scanner));
    EXPECT_TRUE(view.scannerLabel()->text().endsWith(QStringLiteral(" scan")));
}

TEST(SettingsView, HeldScanShowsItsPercentOverTheStoredReport) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    // A scanner that says 42 % and then waits until the test lets it go.
    const QString folder = fixture.home().root() + QStringLiteral("/scanner");
    const QString release = folder + QStringLiteral("/go");
    // With --walk-spec the script prints a one-line walk spec for its third argument and exits.
    // Otherwise it writes the progress line to stderr and polls for the release file every 0.05 s.
    // arg() fills only the numbered marker with the release path and leaves printf's %s as it is.
    FakeHome::writeText(folder + QStringLiteral("/scan.sh"), QStringLiteral(R"(#!/bin/bash
if [ "$1" = --walk-spec ]; then
  printf '#deep-min-kb 0\n1\t%s\n' "$3"
  exit
fi
echo '@progress 42 Reading caches' >&2
while [ ! -e '%1' ]; do sleep 0.05; done
)")
                                                                 .arg(release)
                                                                 .toUtf8());
    ScanService::Settings settings(fixture.home().home(), Platform::forLinux());
    settings.scriptPath = folder + QStringLiteral("/scan.sh");
    settings.temporaryFolder = folder;
    // A bare PATH keeps the script to the system's own tools.
    settings.environment = QStringList{QStringLiteral("PATH=/usr/bin:/bin")};
    settings.terminationGrace = std::chrono::seconds(2);
    fixture.environment().scanner = std::make_shared<ScanService>(settings);
    AppModel& model = fixture.started();
    SettingsView view(model);
    model.scanNow();
    // The scanner's 42 % lands within the report phase's share of the bar.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The wait keys on the message rather than on 42, because the percent the model holds
            // is not the script's raw figure.
            return model.scanProgress() &&
                   model.scanProgress()->message == QStringLiteral("Reading caches");
        },
        30000));
    view.refresher()->flush();
    EXPECT_EQ(view.lastScanLabel()->text(),
              QStringLiteral("Scanning\u2026 %1%").arg(model.scanProgress()->percent));
    EXPECT_FALSE(view.scanButton()->isEnabled());
    // Writing the release file lets the script end, so the scan does not outlive the test.
    FakeHome::writeText(release, QByteArray());
}

// Under Linux no section is built and no group box carries its title. Under macOS the access probe
// is stubbed to report no access.
TEST(SettingsView, FullDiskAccessSectionOnlyUnderTheSystemThatHasIt) {
    {
        FixtureModel fixture(Platform::forLinux());
        SettingsView view(fixture.started());
        EXPECT_EQ(view.fullDiskAccessSection(), nullptr);
        for (QGroupBox* box : view.findChildren<QGroupBox*>())
            EXPECT_NE(box->title(), QStringLiteral("Full Disk Access"));
    }
    FixtureModel fixture(Platform::forMacOS());
    fixture.environment().probeAccess = [] { return false; };
    SettingsView view(fixture.started());
    ASSERT_NE(view.fullDiskAccessSection(), nullptr);
    EXPECT_EQ(view.accessStatusLabel()->text(), QStringLiteral("Off"));
    EXPECT_EQ(view.openSettingsButton()->text(), QStringLiteral("Open System Settings"));
    // The button goes through the fixture's desktop, which records exactly one call starting with
    // "open url ".
    view.openSettingsButton()->click();
    ASSERT_EQ(fixture.desktop().calls.size(), 1);
    EXPECT_TRUE(fixture.desktop().calls[0].startsWith(QStringLiteral("open url ")));
}

} // namespace
