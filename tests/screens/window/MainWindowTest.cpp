#include "screens/window/MainWindow.h"

#include "FixtureModel.h"
#include "Fixtures.h"
#include "ScriptedScanner.h"
#include "app/FakeUpdater.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/RootView.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the event loop until `done` holds; the deadline only guards a hang.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 60000);
}

QString scriptFolder(FixtureModel& fixture) {
    return fixture.home().root() + QStringLiteral("/script");
}

TEST(MainWindow, IsTheOneWindowWithTheRootView) {
    FixtureModel fixture;
    MainWindow window(fixture.model(), fixture.desktop());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmoor"));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.size(), QSize(1280, 820));
    EXPECT_EQ(window.centralWidget(), window.rootView());
    EXPECT_EQ(window.scanAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window.helpAction()->text(), QStringLiteral("Quillmoor Help"));
    EXPECT_TRUE(window.helpAction()->isEnabled());
}

TEST(MainWindow, ScanCommandReadsScanAgainOnceAReportIsOnScreen) {
    struct Row {
        const char* name;
        bool storedScan;
        const char* title;
        RootView::Screen screen;
    };
    const Row rows[] = {
        {"nothing stored", false, "Scan", RootView::Screen::Welcome},
        {"last scan stored", true, "Scan Again", RootView::Screen::Main},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        if (row.storedScan)
            fixture.storeLastScan(QStringLiteral("report-typical.json"));
        MainWindow window(fixture.model(), fixture.desktop());
        EXPECT_EQ(window.scanAction()->text(), QStringLiteral("Scan"));
        window.show();
        ASSERT_TRUE(fixture.model().started());
        EXPECT_EQ(window.scanAction()->text(), QString::fromLatin1(row.title));
        EXPECT_TRUE(window.scanAction()->isEnabled());
        QApplication::processEvents();
        EXPECT_EQ(window.rootView()->screen(), row.screen);
    }
}

TEST(MainWindow, AScanFromTheCommandTurnsItIntoScanAgainAndBlocksItMeanwhile) {
    FixtureModel fixture;
    useScannerScript(fixture, QStringLiteral(R"(while [ ! -e "$dir/release" ]; do sleep 0.05; done
cat "$dir/report.json" > "$out")"));
    fixture.markWelcomeDone();
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppModel& model = fixture.model();

    window.scanAction()->trigger();
    ASSERT_TRUE(model.scanProgress().has_value());
    EXPECT_FALSE(window.scanAction()->isEnabled());
    QSignalSpy progress(&model, &AppModel::scanProgressChanged);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(progress.count(), 0);

    FakeHome::writeText(scriptFolder(fixture) + QStringLiteral("/release"), "");
    ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
    EXPECT_TRUE(model.report().has_value());
    EXPECT_EQ(window.scanAction()->text(), QStringLiteral("Scan Again"));
    EXPECT_TRUE(window.scanAction()->isEnabled());
}

TEST(MainWindow, StartsTheModelOnceHoweverOftenItIsShown) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    MainWindow window(fixture.model(), fixture.desktop());
    EXPECT_FALSE(fixture.model().started());
    window.show();
    EXPECT_TRUE(fixture.model().started());
    window.hide();
    // Written after the first start: a second show must not read it.
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    window.show();
    EXPECT_FALSE(fixture.model().report().has_value());
    EXPECT_EQ(window.scanAction()->text(), QStringLiteral("Scan"));
}

TEST(MainWindow, AMissingDataFolderOpensOnTheEmptyStateWithoutAMessage) {
    FixtureModel fixture;
    QDir(fixture.dataFolder()).removeRecursively();
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.rootView()->screen(), RootView::Screen::Welcome);
    EXPECT_FALSE(fixture.model().scanError().has_value());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MainWindow, HelpOpensTheSupportPage) {
    FixtureModel fixture;
    const QUrl page(QStringLiteral("https://help.example/quillmoor"));
    MainWindow window(fixture.model(), fixture.desktop(), page);
    window.helpAction()->trigger();
    EXPECT_EQ(fixture.desktop().calls,
              QStringList{QStringLiteral("open url https://help.example/quillmoor")});
    EXPECT_EQ(MainWindow::defaultSupportPage().scheme(), QStringLiteral("https"));
}

TEST(MainWindow, BecomingActiveProbesAccessAndClearsTheBadge) {
    FixtureModel fixture;
    int probes = 0;
    fixture.environment().probeAccess = [&probes] {
        ++probes;
        return true;
    };
    MainWindow window(fixture.model(), fixture.desktop());
    const int before = probes;
    fixture.desktop().calls.clear();
    fixture.desktop().activate();
    EXPECT_EQ(probes, before + 1);
    EXPECT_EQ(fixture.desktop().calls, QStringList{QStringLiteral("clear badge")});
}

TEST(MainWindow, UpdateCommandOnlyWithAnUpdater) {
    {
        FixtureModel fixture;
        MainWindow window(fixture.model(), fixture.desktop());
        EXPECT_EQ(window.updateAction(), nullptr);
        for (QAction* action : window.findChildren<QAction*>())
            EXPECT_NE(action->text(), QStringLiteral("Check for Updates…"));
    }
    FixtureModel fixture;
    auto updater = std::make_shared<FakeUpdater::Shared>();
    fixture.environment().updater = std::make_unique<FakeUpdater>(updater);
    MainWindow window(fixture.model(), fixture.desktop());
    QAction* update = window.updateAction();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(update->menuRole(), QAction::ApplicationSpecificRole);
    EXPECT_FALSE(update->isEnabled());
    updater->changeCanCheck(true);
    ASSERT_TRUE(waitFor([&] { return update->isEnabled(); }));
    update->trigger();
    EXPECT_EQ(updater->checks, 1);
    updater->changeCanCheck(false);
    ASSERT_TRUE(waitFor([&] { return !update->isEnabled(); }));
}

TEST(MainView, SearchFieldAndModelFollowEachOther) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    MainView view(model);
    QSignalSpy changes(&model, &AppModel::searchTextChanged);
    QTest::keyClicks(view.searchField(), QStringLiteral("npm"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(model.searchText(), QStringLiteral("npm"));
    model.setSearchText(QStringLiteral("cache"));
    EXPECT_EQ(view.searchField()->text(), QStringLiteral("cache"));
    EXPECT_EQ(view.searchField()->placeholderText(), QStringLiteral("Search folders and apps"));
}

TEST(MainView, SubtitleAndSidebarWidths) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    AppModel& model = fixture.started();
    MainView view(model);
    EXPECT_EQ(view.subtitleLabel()->text(), QStringLiteral("Not scanned yet"));
    EXPECT_EQ(view.sidebar()->minimumWidth(), 230);
    EXPECT_EQ(view.sidebar()->maximumWidth(), 320);
}

TEST(MainView, SubtitleJudgesTheScanDateByTheModelsClock) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    MainView view(model);
    EXPECT_EQ(view.subtitleLabel()->text(), QStringLiteral("Scanned yesterday"));
}

TEST(MainView, SubtitleFollowsTheClockWhenTheContentMovesOn) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    MainView view(model);
    ASSERT_EQ(view.subtitleLabel()->text(), QStringLiteral("Scanned yesterday"));
    // Time alone changes nothing on screen; the next pane the user opens
    // shows the scan's age as it is now.
    fixture.clock().advance(std::chrono::hours(24 * 30));
    EXPECT_EQ(view.subtitleLabel()->text(), QStringLiteral("Scanned yesterday"));
    model.setSelection(SidebarItem::history());
    QApplication::processEvents();
    const QString later = view.subtitleLabel()->text();
    EXPECT_TRUE(later.startsWith(QStringLiteral("Scanned "))) << later.toStdString();
    EXPECT_NE(later, QStringLiteral("Scanned yesterday"));
}

TEST(DetailView, AGroupPaneIsMadeAfreshWhenItsGroupChanges) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    DetailView detail(model);
    EXPECT_EQ(detail.currentRoute().pane, Route::Pane::Home);

    model.setSelection(SidebarItem::group(RiskGroup::UsuallySafe));
    QApplication::processEvents();
    const QPointer<QWidget> first = detail.pane();
    EXPECT_EQ(detail.currentRoute().identity, QStringLiteral("group:usuallySafe"));
    model.setSelection(SidebarItem::group(RiskGroup::Redownload));
    QApplication::processEvents();
    EXPECT_NE(detail.pane(), first.data());

    // A pane of fixed identity stays while its kind stays selected.
    model.setSelection(SidebarItem::history());
    QApplication::processEvents();
    const QPointer<QWidget> history = detail.pane();
    model.setSearchText(QStringLiteral("x"));
    model.applyReport(*AppFiles(fixture.dataFolder()).readLastScan());
    QApplication::processEvents();
    EXPECT_EQ(detail.pane(), history.data());
}

TEST(MainView, AFailedScanOverAReportShowsTheAlert) {
    struct Row {
        const char* name;
        bool tryAgain;
    };
    const Row rows[] = {{"OK clears the error", false}, {"Try again scans", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        useScannerScript(fixture, QStringLiteral("exit 2"));
        MainWindow window(fixture.model(), fixture.desktop());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        AppModel& model = fixture.model();
        ASSERT_EQ(window.rootView()->screen(), RootView::Screen::Main);
        model.scanNow();
        ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
        ASSERT_TRUE(model.scanError().has_value());
        MainView* main = window.rootView()->mainView();
        ASSERT_NE(main, nullptr);
        QMessageBox* alert = main->scanErrorAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QStringLiteral("The scan didn't finish"));
        EXPECT_EQ(alert->informativeText(),
                  *model.scanError() + QStringLiteral(" Quillmoor still shows your last scan."));
        const QList<QAbstractButton*> buttons = alert->buttons();
        ASSERT_EQ(buttons.size(), 2);
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : buttons)
            if (candidate->text() ==
                (row.tryAgain ? QStringLiteral("Try again") : QStringLiteral("OK")))
                button = candidate;
        ASSERT_NE(button, nullptr);
        button->click();
        if (row.tryAgain) {
            EXPECT_TRUE(model.isScanRunning());
            ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
            EXPECT_TRUE(model.scanError().has_value());
            ASSERT_TRUE(waitFor([&] { return main->scanErrorAlert() != nullptr; }));
            main->scanErrorAlert()->reject();
        }
        QApplication::processEvents();
        EXPECT_FALSE(model.scanError().has_value());
        EXPECT_EQ(main->scanErrorAlert(), nullptr);
    }
}

TEST(RootView, AFailedWatchedScanShowsOnTheScanningScreenNotAsAnAlert) {
    FixtureModel fixture;
    useScannerScript(fixture, QStringLiteral("exit 2"));
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    AppModel& model = fixture.model();
    model.scanNow();
    ASSERT_TRUE(model.watchingScan());
    ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
    QApplication::processEvents();
    EXPECT_EQ(window.rootView()->screen(), RootView::Screen::Scanning);
    EXPECT_TRUE(model.scanError().has_value());
    EXPECT_EQ(window.rootView()->mainView(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
