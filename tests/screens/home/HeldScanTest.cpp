/*
 * Drives the screens that follow a scan through a HeldScanner, which stops the scan at a step
 * until the test acts. release(2) lets a held scan go on; in the first test it ends with a scan
 * error. hold() stops the next scan again, and finishWith() completes it with a stored report.
 * Each test waits on model state with qWaitFor, processes events so the widgets catch up, and then
 * checks the toolbar item, scan card, scanning screen or first-scan home against that state. Tests
 * that leave a scan held release it and wait for it to stop before ending.
 */
#include "FixtureModel.h"
#include "HeldScanner.h"
#include "screens/components/ElidedLabel.h"
#include "screens/controls/ScanAgain.h"
#include "screens/controls/ScanCard.h"
#include "screens/controls/ScanToolbarItem.h"
#include "screens/home/FirstResultsCard.h"
#include "screens/home/FirstScanHome.h"
#include "screens/home/HomeView.h"
#include "screens/home/ScanningView.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FixtureModel;
using qm::test::HeldScanner;

namespace {

// Waits up to 60 seconds for the model's progress to carry exactly this message.
bool progressShows(AppModel& model, const QString& message) {
    return QTest::qWaitFor(
        [&] { return model.scanProgress() && model.scanProgress()->message == message; }, 60000);
}

TEST(HeldScan, ToolbarCardAndScanningScreenFollowIt) {
    FixtureModel fixture;
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    QWidget window;
    // The toolbar and card are children of window and go with it. The scanning screen has no
    // parent and is deleted by hand at the end.
    auto* toolbar = new ScanToolbarItem(model, &window);
    auto* card = new ScanCard(model, &window);
    auto* screen = new ScanningView(model);
    screen->show();
    window.show();

    model.scanNow(); // the first scan from the welcome: watched
    EXPECT_TRUE(model.watchingScan());
    QCoreApplication::processEvents();
    // Before any progress arrives, the screen shows the start text and 0%.
    EXPECT_EQ(screen->stepText()->text(), QStringLiteral("Starting the scan"));
    EXPECT_EQ(screen->percent()->text(), QStringLiteral("0%"));

    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    QCoreApplication::processEvents();
    // The percent is read from the model rather than fixed. The toolbar bar and the screen must
    // both show that value.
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
    ASSERT_TRUE(model.scanError());
    EXPECT_TRUE(screen->isShowingFailure());
    EXPECT_FALSE(screen->bottomBar()->isVisible());
    EXPECT_FALSE(toolbar->isShowingProgress());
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

    // Holding first makes the retried scan stop again, so the test can see it running with the
    // bottom bar back.
    scanner.hold();
    QTest::mouseClick(screen.tryAgainButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.scanProgress());
    EXPECT_FALSE(screen.isShowingFailure());
    EXPECT_TRUE(screen.bottomBar()->isVisible());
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
    // Moving the selection to History first lets the background click be seen returning it to
    // Home.
    model.setSelection(SidebarItem::history());
    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    QTest::mouseClick(screen.backgroundButton(), Qt::LeftButton);
    EXPECT_FALSE(model.watchingScan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
    EXPECT_TRUE(model.isScanRunning());
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
}

} // namespace

namespace {

TEST(HeldScan, FirstScanHomeScansInPlaceAndTheResultsAreNew) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    FirstScanHome home(model);
    home.show();
    QTest::mouseClick(home.scanButton(), Qt::LeftButton);
    // Unlike model.scanNow() in the first test, a scan started from the first-scan home is not
    // watched. The home shows the progress itself.
    EXPECT_FALSE(model.watchingScan());
    ASSERT_TRUE(progressShows(model, QStringLiteral("Measuring caches")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(home.isScanning());
    EXPECT_EQ(home.title()->text(), QStringLiteral("Your results are on the way"));
    EXPECT_EQ(home.message()->text(), QStringLiteral("Measuring caches"));
    EXPECT_EQ(home.percent()->text(),
              QString::number(model.scanProgress()->percent) + QLatin1Char('%'));

    scanner.finishWith(QStringLiteral("report-typical.json"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
    ASSERT_TRUE(model.report());
    // A finished first scan marks its results new. The home's first-results card shows until
    // hidden, and hiding it clears the flag.
    EXPECT_TRUE(model.firstResultsNew());

    HomeView view(model);
    view.show();
    EXPECT_TRUE(view.firstResultsCard()->isVisible());
    QTest::mouseClick(view.firstResultsCard()->hideButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.firstResultsNew());
    EXPECT_FALSE(view.firstResultsCard()->isVisible());
}

} // namespace
