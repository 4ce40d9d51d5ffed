/*
 * Drives the scan screens against a scanner script that the test holds in the middle of its run.
 * HeldScanner writes a shell script into its temporary folder and points the fixture's ScanService
 * at it. The script prints one progress line, then blocks until the test writes an exit status
 * into a "go" file in that folder. Each test builds the HeldScanner before calling
 * fixture.started(), starts a scan and waits for the progress message to reach the model. It then
 * checks the toolbar item, card or scanning view, releases the script with status 2 and waits
 * until the model reports no scan running.
 */
#include "FixtureModel.h"
#include "scanning/ScanService.h"
#include "screens/main/ElidedLabel.h"
#include "screens/main/ScanAgain.h"
#include "screens/main/ScanCard.h"
#include "screens/main/ScanToolbarItem.h"
#include "screens/main/ScanningView.h"
#include "support/Subprocess.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FixtureModel;

namespace {

// A scanner script that reports one progress line and then waits until the
// test lets it end, with the exit status the test chose.
class HeldScanner {
public:
    // The script's folder is substituted into the text, so the "go" file it polls is the one
    // release and hold use.
    explicit HeldScanner(FixtureModel& fixture) {
        const QString script = QStringLiteral(R"sh(#!/bin/bash
dir='%1'
if [ "$1" = --walk-spec ]; then
  printf '#deep-min-kb 0\n1\t%s\n' "$3"
  exit
fi
echo '@progress 42 Measuring caches' >&2
while [ ! -e "$dir/go" ]; do sleep 0.02; done
exit "$(cat "$dir/go")"
)sh")
                                   .arg(folder_.path());
        QFile file(folder_.path() + QStringLiteral("/scan.sh"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        ScanService::Settings settings;
        settings.scriptPath = file.fileName();
        settings.home = fixture.home().home();
        settings.temporaryFolder = folder_.path();
        QStringList env = Subprocess::currentEnvironment();
        // The child runs with HOME pointing at a folder that does not exist, no XDG_DATA_HOME and
        // a short PATH, while settings.home gives it the fixture's home.
        env.removeIf([](const QString& entry) { return entry.startsWith(u"XDG_DATA_HOME="); });
        env = Subprocess::withVariable(env, QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
        env =
            Subprocess::withVariable(env, QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        settings.environment = env;
        settings.terminationGrace = std::chrono::seconds(2);
        fixture.environment().scanner = std::make_shared<ScanService>(settings);
    }

    // The script polls every 0.02 s for the file and exits with what it holds; release(2) writes
    // "2", so the scanner exits with status 2. QFile closes the file when `go` goes out of scope.
    void release(int status) {
        QFile go(folder_.path() + QStringLiteral("/go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.write(QByteArray::number(status));
    }

    // The next run waits again.
    void hold() { QFile::remove(folder_.path() + QStringLiteral("/go")); }

private:
    // The folder and the script in it live as long as the HeldScanner.
    QTemporaryDir folder_;
};

// Waits up to 60 seconds for the model's current progress message to equal `message`; false on
// timeout or when no progress is shown.
bool progressShows(AppModel& model, const QString& message) {
    return QTest::qWaitFor(
        [&] { return model.scanProgress() && model.scanProgress()->message == message; }, 60000);
}

TEST(HeldScan, ToolbarCardAndScanningScreenFollowIt) {
    FixtureModel fixture;
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    QWidget window;
    auto* toolbar = new ScanToolbarItem(model, &window);
    auto* card = new ScanCard(model, &window);
    auto* screen = new ScanningView(model);
    screen->show();
    window.show();

    model.scanNow(); // the first scan from the welcome: watched
    EXPECT_TRUE(model.watchingScan());
    QCoreApplication::processEvents();
    // Before the script's first line arrives, the screen shows its starting text and 0%.
    EXPECT_EQ(screen->stepText()->text(), QStringLiteral("Starting the scan"));
    EXPECT_EQ(screen->percent()->text(), QStringLiteral("0%"));

    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    QCoreApplication::processEvents();
    // The expected percent is read from the model, and the toolbar bar and screen text are
    // compared against it.
    const int percent = model.scanProgress()->percent;
    EXPECT_TRUE(toolbar->isShowingProgress());
    EXPECT_EQ(toolbar->bar()->value(), percent);
    EXPECT_EQ(toolbar->message()->text(), QStringLiteral("Measuring caches"));
    EXPECT_EQ(card->look().kind, ScanCardLook::Kind::Scanning);
    EXPECT_EQ(screen->stepText()->text(), QStringLiteral("Measuring caches"));
    EXPECT_EQ(screen->percent()->text(), QString::number(percent) + QLatin1Char('%'));
    // The toolbar's scan button stays disabled while a scan runs.
    EXPECT_FALSE(toolbar->button()->isEnabled());

    // The scanner fails: the failure state, the bottom bar gone.
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
    QCoreApplication::processEvents();
    // Exit status 2 leaves the model with a scan error, which the screen shows as its failure
    // state.
    ASSERT_TRUE(model.scanError());
    EXPECT_TRUE(screen->isShowingFailure());
    EXPECT_FALSE(screen->bottomBar()->isVisible());
    EXPECT_FALSE(toolbar->isShowingProgress());
    // The screen was made without a parent, so it is deleted by hand; the toolbar item and card go
    // with `window`.
    delete screen;
}

TEST(HeldScan, TryAgainBringsTheBottomBarBack) {
    FixtureModel fixture;
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    ScanningView screen(model);
    screen.show();
    model.scanNow();
    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.isShowingFailure());

    // Without this the new run would find the old "go" file and end at once, before the bottom bar
    // could be checked.
    scanner.hold();
    QTest::mouseClick(screen.tryAgainButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.scanProgress());
    EXPECT_FALSE(screen.isShowingFailure());
    EXPECT_TRUE(screen.bottomBar()->isVisible());
    // The second run is released too, so the test does not end with a scan still running.
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
}

TEST(HeldScan, KeepScanningInTheBackgroundGoesHome) {
    FixtureModel fixture;
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    ScanningView screen(model);
    screen.show();
    model.scanNow();
    // The selection is moved away from home first, so the check below shows that the background
    // button brings it back.
    model.setSelection(SidebarItem::history());
    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    QTest::mouseClick(screen.backgroundButton(), Qt::LeftButton);
    EXPECT_FALSE(model.watchingScan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
    // Going to the background leaves the scan running; only the watching ends.
    EXPECT_TRUE(model.isScanRunning());
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
}

} // namespace
