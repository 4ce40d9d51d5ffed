// The welcome screen without a mouse: Tab goes round its two buttons, and
// Space or Return on "Scan my computer" starts the watched scan.
#include "FixtureModel.h"
#include "FocusRound.h"
#include "HeldScanner.h"
#include "screens/home/WelcomeView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Fields are built in declaration order: the scanner and the window both take the fixture's model,
// so FixtureModel has to come first.
struct Fixture {
    FixtureModel fixture;
    HeldScanner scanner{fixture};
    MainWindow window{fixture.model(), fixture.desktop()};
    WelcomeView* welcome = nullptr;

    Fixture() {
        window.show();
        // If the window is never exposed, `welcome` stays null, and each test's ASSERT_NE on it
        // stops that test.
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        // The window is made active so focus changes and key clicks reach its buttons.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        welcome = window.findChild<WelcomeView*>();
    }
    ~Fixture() {
        // A scan one of the tests started is let go and awaited for up to a minute, so it doesn't
        // outlive the model it runs on.
        if (fixture.model().isScanRunning()) {
            scanner.release(2);
            (void)QTest::qWaitFor([&] { return !fixture.model().isScanRunning(); }, 60000);
        }
    }
};

TEST(WelcomeKeyboard, TabGoesRoundItsButtonsOnceInReadingOrder) {
    Fixture f;
    ASSERT_EQ(f.window.rootView()->screen(), RootView::Screen::Welcome);
    ASSERT_NE(f.welcome, nullptr);
    QPushButton* scan = f.welcome->scanButton();
    // At most 50 Tab presses; the asserts below need focus back on the scan button and exactly the
    // two buttons met in order.
    const QList<QWidget*> chain = tabRound(scan, 50);
    ASSERT_EQ(QApplication::focusWidget(), scan) << "Tab never came back";
    EXPECT_EQ(chain, (QList<QWidget*>{scan, f.welcome->lookAroundButton()}));
    EXPECT_EQ(scan->text(), QStringLiteral("Scan my computer"));
    EXPECT_FALSE(f.fixture.model().isScanRunning());
}

TEST(WelcomeKeyboard, SpaceOrReturnOnScanStartsTheWatchedScan) {
    // Each key gets a fresh Fixture, so the first key's scan doesn't leave the second one already
    // running.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        Fixture f;
        ASSERT_NE(f.welcome, nullptr);
        QPushButton* scan = f.welcome->scanButton();
        scan->setFocus(Qt::TabFocusReason);
        // Focus is set by a Tab reason and awaited, so the key click lands on a focused button as
        // it would from the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan->hasFocus(); }));
        QTest::keyClick(scan, key);
        AppModel& model = f.fixture.model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.isScanRunning(); }, 10000));
        EXPECT_TRUE(model.watchingScan());
        EXPECT_TRUE(model.welcomeDone());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return f.window.rootView()->screen() == RootView::Screen::Scanning; }));
    }
}

} // namespace
