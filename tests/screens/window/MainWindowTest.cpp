#include "screens/window/MainWindow.h"

#include "FixtureModel.h"
#include "Fixtures.h"
#include "HeldScanner.h"
#include "ScriptedScanner.h"
#include "cleanup/CleanupExecutor.h"
#include "screens/apps/AppsView.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/components/WindowStyle.h"
#include "screens/controls/ScanToolbarItem.h"
#include "screens/history/HistoryView.h"
#include "screens/home/FirstScanHome.h"
#include "screens/home/HomeView.h"
#include "screens/panes/NoticeBar.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/TickedView.h"
#include "screens/settings/SettingsView.h"
#include "screens/settings/SystemDataView.h"
#include "screens/window/AboutBox.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/PlanBox.h"
#include "screens/window/RootView.h"
#include "screens/window/SidebarView.h"
#include "testkit/standins/FakeUpdater.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QThread>
#include <atomic>
#include <climits>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the event loop until `done` holds; the deadline only guards a hang.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 60000);
}

// The folder useScannerScript works in: a waiting script goes on once a file named "release" is
// written here.
QString scriptFolder(FixtureModel& fixture) {
    return fixture.home().root() + QStringLiteral("/script");
}

// The window is 1280 by 820 and holds the root view directly in its central widget.
TEST(MainWindow, IsTheOneWindowWithTheRootView) {
    FixtureModel fixture;
    MainWindow window(fixture.model(), fixture.desktop());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmoor"));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.size(), QSize(1280, 820));
    // The screens fill the window under its notice, hidden while it has nothing to say.
    EXPECT_EQ(window.rootView()->parentWidget(), window.centralWidget());
    EXPECT_TRUE(window.notice()->isHidden());
    EXPECT_EQ(window.scanAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window.helpAction()->text(), QStringLiteral("Quillmoor Help"));
    EXPECT_TRUE(window.helpAction()->isEnabled());
}

// Fusion is set first, so the window finds a bare style to wrap, and the wrapper keeps Fusion as
// its base.
TEST(MainWindow, WrapsTheDesktopStyleSoButtonsKeepRoomAroundTheirTitles) {
    // As in a session that starts with the desktop's bare style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    FixtureModel fixture;
    MainWindow window(fixture.model(), fixture.desktop());
    auto* style = qobject_cast<WindowStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    // A second window wraps it no further.
    MainWindow second(fixture.model(), fixture.desktop());
    EXPECT_EQ(QApplication::style(), style);
}

// In both rows the command reads "Scan" before the window is shown, because the model starts only
// on show. After that, only a stored report turns it into "Scan Again" and opens the main screen
// instead of the welcome.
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
        // The screen is read only after pending events are processed.
        QApplication::processEvents();
        EXPECT_EQ(window.rootView()->screen(), row.screen);
    }
}

TEST(MainWindow, AScanFromTheCommandTurnsItIntoScanAgainAndBlocksItMeanwhile) {
    FixtureModel fixture;
    // The script holds the scan open until the release file appears, then copies the prepared
    // report to its output.
    useScannerScript(fixture, QStringLiteral(R"(while [ ! -e "$dir/release" ]; do sleep 0.05; done
cat "$dir/report.json" > "$out")"));
    fixture.markWelcomeDone();
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppModel& model = fixture.model();

    window.scanAction()->trigger();
    // The scan starts at once on trigger and the command is disabled while it runs. Ctrl+R
    // meanwhile emits no progress change, so no second scan starts.
    ASSERT_TRUE(model.scanProgress().has_value());
    EXPECT_FALSE(window.scanAction()->isEnabled());
    QSignalSpy progress(&model, &AppModel::scanProgressChanged);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(progress.count(), 0);

    FakeHome::writeText(scriptFolder(fixture) + QStringLiteral("/release"), "");
    ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
    EXPECT_TRUE(model.report().has_value());
    // Once the scan ends with a report, the command reads "Scan Again" and is enabled again.
    EXPECT_EQ(window.scanAction()->text(), QStringLiteral("Scan Again"));
    EXPECT_TRUE(window.scanAction()->isEnabled());
}

TEST(MainWindow, StartsTheModelOnceHoweverOftenItIsShown) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    MainWindow window(fixture.model(), fixture.desktop());
    // Building the window alone does not start the model.
    EXPECT_FALSE(fixture.model().started());
    window.show();
    EXPECT_TRUE(fixture.model().started());
    window.hide();
    // Written after the first start: a second show must not read it.
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    window.show();
    // There is still no report and the command still reads "Scan", so the second show did not read
    // the stored file.
    EXPECT_FALSE(fixture.model().report().has_value());
    EXPECT_EQ(window.scanAction()->text(), QStringLiteral("Scan"));
}

// With the data folder gone, the window still opens on the welcome screen, sets no scan error and
// raises no modal box.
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

// The menus a Linux user looks for: File with Scan and Quit, Help with help
// (also on F1) and About.
TEST(MainWindow, MenusHoldQuitHelpAndAboutWithTheirKeys) {
    FixtureModel fixture;
    MainWindow window(fixture.model(), fixture.desktop());
    const QList<QAction*> menus = window.menuBar()->actions();
    // There are exactly two menus, and File opens with the scan command and ends with Quit.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Help"));
    const QList<QAction*> file = menus[0]->menu()->actions();
    EXPECT_EQ(file.first(), window.scanAction());
    EXPECT_EQ(file.last(), window.quitAction());
    EXPECT_EQ(window.quitAction()->text(), QStringLiteral("&Quit"));
    // The platform's standard key where the theme names one, else Ctrl+Q.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Quit);
    EXPECT_EQ(window.quitAction()->shortcuts(),
              standard.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)}
                                 : standard);
    const QList<QAction*> help = menus[1]->menu()->actions();
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0], window.helpAction());
    EXPECT_EQ(help[1], window.aboutAction());
    EXPECT_EQ(window.aboutAction()->text(), QStringLiteral("About Quillmoor"));
    // Linux menus show F1 for help, never Ctrl+?.
    EXPECT_EQ(window.helpAction()->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F1)});
    // NativeText gives the key as the menu prints it.
    EXPECT_EQ(window.helpAction()->shortcut().toString(QKeySequence::NativeText),
              QStringLiteral("F1"));
}

// The window must be active for the keys to reach it. The desktop calls from start-up are cleared,
// so only the F1 call is left. With no cleanup running, Ctrl+Q hides the window and raises no
// question.
TEST(MainWindow, F1OpensHelpAndCtrlQQuitsWhenNothingIsCleaned) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    const QUrl page(QStringLiteral("https://help.example/quillmoor"));
    MainWindow window(fixture.model(), fixture.desktop(), page);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    fixture.desktop().calls.clear();
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(fixture.desktop().calls,
              QStringList{QStringLiteral("open url https://help.example/quillmoor")});
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.quitQuestion(), nullptr);
}

TEST(MainWindow, AboutNamesTheVersionTheLicenceAndTheDataFolder) {
    FixtureModel fixture;
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    window.aboutAction()->trigger();
    AboutBox* about = window.aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Quillmoor"));
    // The version must be three numbers separated by dots.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(AboutBox::version())
                    .hasMatch())
        << AboutBox::version().toStdString();
    EXPECT_EQ(about->text(), QStringLiteral("Quillmoor ") + AboutBox::version());
    EXPECT_FALSE(AboutBox::licence().isEmpty());
    const QString info = about->informativeText();
    EXPECT_TRUE(info.contains(QStringLiteral("Licence: ") + AboutBox::licence()))
        << info.toStdString();
    // The data folder the model uses (the fixture's lies outside its home).
    EXPECT_TRUE(info.endsWith(QStringLiteral("Your scans, plans and history are kept in ") +
                              fixture.dataFolder() + u'.'))
        << info.toStdString();
    // The box is plain text, so the data folder path shows exactly as it is.
    EXPECT_EQ(about->textFormat(), Qt::PlainText);
    // Asking again shows the same box.
    window.aboutAction()->trigger();
    EXPECT_EQ(window.aboutBox(), about);
    EXPECT_EQ(window.findChildren<AboutBox*>().size(), 1);
    // Closing the box clears the window's pointer once events are processed.
    about->close();
    QApplication::processEvents();
    EXPECT_EQ(window.aboutBox(), nullptr);

    // A data folder in the home reads from "~", as the user knows it.
    FixtureModel inHome;
    // This fixture's data folder is placed inside its home before the window is made, so the About
    // text names it from "~".
    inHome.environment().files =
        AppFiles(inHome.home().home() + QStringLiteral("/.local/share/Quillmoor"));
    MainWindow second(inHome.model(), inHome.desktop());
    second.aboutAction()->trigger();
    ASSERT_NE(second.aboutBox(), nullptr);
    EXPECT_TRUE(second.aboutBox()->informativeText().endsWith(
        QStringLiteral("Your scans, plans and history are kept in ~/.local/share/Quillmoor.")))
        << second.aboutBox()->informativeText().toStdString();
}

// Quitting, by the command or by closing the window, while a cleanup runs
// asks first; "Quit When Done" quits once the cleanup is in the history.
TEST(MainWindow, QuittingDuringACleanupAsksAndWaitsForTheRecord) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    // Holds every move to the Trash until opened.
    auto open = std::make_shared<std::atomic<bool>>(false);
    // waiting counts moves that have reached the gate, so the test knows the cleanup is under way
    // before it asks to quit.
    auto waiting = std::make_shared<std::atomic<int>>(0);
    const QString home = fixture.home().home();
    fixture.environment().executor.moveToTrash =
        [open, waiting, home, &platform = fixture.platform()](const QString& path) {
            ++*waiting;
            while (!open->load())
                QThread::yieldCurrentThread();
            CleanupExecutor(home, platform, std::make_shared<Clock>()).trashItem(path);
        };
    const QString file = home + QStringLiteral("/Documents/old-notes.txt");
    FakeHome::writeText(file, "notes");
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppModel& model = fixture.model();
    CleanupItem item;
    item.id = QStringLiteral("test:old-notes");
    item.name = QStringLiteral("Old notes");
    item.paths = {file};
    item.bytes = 5;
    item.group = RiskGroup::YourData;
    item.disposal = CleanupItem::Disposal::moveToTrash();
    model.clean({item}, {}, {});
    ASSERT_TRUE(model.cleaning().has_value());
    ASSERT_TRUE(waitFor([&] { return waiting->load() > 0; }));

    struct Step {
        const char* name;
        std::function<void()> quit;
        bool quitWhenDone;
    };
    // The first step keeps the window open and the second asks to quit when done, so quitsWhenDone
    // is false after the first step and true after the second.
    const Step steps[] = {
        {"the Quit command, kept open", [&] { window.quitAction()->trigger(); }, false},
        {"closing the window, quit when done", [&] { window.close(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.quit();
        QApplication::processEvents();
        // Neither request hides the window while the cleanup runs; each one raises the question
        // instead.
        EXPECT_TRUE(window.isVisible());
        QuitWhileCleaningAlert* question = window.quitQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QStringLiteral("Quillmoor is cleaning"));
        EXPECT_EQ(question->informativeText(),
                  QStringLiteral("Quillmoor can quit as soon as the cleanup has finished and is "
                                 "in your history."));
        EXPECT_EQ(question->quitWhenDoneButton()->text(), QStringLiteral("Quit When Done"));
        EXPECT_EQ(question->keepOpenButton()->text(), QStringLiteral("Keep Open"));
        // Keep Open is the default button, so pressing Enter keeps the window.
        EXPECT_EQ(question->defaultButton(), question->keepOpenButton());
        // A second request while it is asked asks nothing more.
        window.quitAction()->trigger();
        EXPECT_EQ(window.findChildren<QuitWhileCleaningAlert*>().size(), 1);
        (step.quitWhenDone ? question->quitWhenDoneButton() : question->keepOpenButton())->click();
        QApplication::processEvents();
        EXPECT_EQ(window.quitQuestion(), nullptr);
        EXPECT_EQ(window.quitsWhenDone(), step.quitWhenDone);
        EXPECT_TRUE(window.isVisible());
        // The history stays empty through both steps, because the move is still held.
        EXPECT_TRUE(model.history().isEmpty());
    }
    // Opening the gate lets the move finish. The window then hides once the record is in the
    // history, which holds it both in the model and on disk.
    open->store(true);
    ASSERT_TRUE(waitFor([&] { return !window.isVisible(); }));
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(AppFiles(fixture.dataFolder()).readHistory().size(), 1);
}

// Help opens the page given to the constructor, through the desktop. The default page is an https
// address.
TEST(MainWindow, HelpOpensTheSupportPage) {
    FixtureModel fixture;
    const QUrl page(QStringLiteral("https://help.example/quillmoor"));
    MainWindow window(fixture.model(), fixture.desktop(), page);
    window.helpAction()->trigger();
    EXPECT_EQ(fixture.desktop().calls,
              QStringList{QStringLiteral("open url https://help.example/quillmoor")});
    EXPECT_EQ(MainWindow::defaultSupportPage().scheme(), QStringLiteral("https"));
}

// Activation through the desktop probes access once more and clears the badge. Counts are taken
// just before it, so probes made during construction are left out.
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

// Without an updater there is no action at all, not just a hidden one. With the fake, the action
// follows the fake's can-check state both ways.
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

// Three keystrokes give three change signals, one for each character. Setting the model's text
// writes it back into the field.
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
    // The sidebar may be resized only between 230 and 320 pixels.
    EXPECT_EQ(view.sidebar()->minimumWidth(), 230);
    EXPECT_EQ(view.sidebar()->maximumWidth(), 320);
}

// The left edge, in `top`'s coordinates, of the first shown control of the
// toolbar item.
int toolbarItemLeft(QWidget* top, QWidget* item) {
    // If no button or progress bar is shown, INT_MAX is returned, which fails the spacing check.
    int left = INT_MAX;
    for (QWidget* child : item->findChildren<QWidget*>()) {
        // Both kinds of control are taken, because which one is shown may change with the row's
        // state.
        if (child->isVisible() &&
            (child->inherits("QAbstractButton") || child->inherits("QProgressBar")))
            left = qMin(left, child->mapTo(top, QPoint(0, 0)).x());
    }
    return left;
}

// Each row uses a fresh fixture with a held scanner, so a scan, once started, stays running while
// the layout is measured.
TEST(MainView, ToolbarItemsStandApartAndTheContentReachesTheWindowsFoot) {
    struct Row {
        const char* name;
        bool scanning;
        bool writing;
    };
    const Row rows[] = {
        {"idle", false, false},
        {"scanning", true, false},
        {"writing a plan", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        HeldScanner held(fixture);
        AppModel& model = fixture.started();
        MainWindow window(model, fixture.desktop());
        window.show();
        if (row.scanning) {
            model.scanNow();
            ASSERT_TRUE(waitFor([&] { return model.scanProgress().has_value(); }));
        }
        // A writing state makes the plan box show under the sidebar's list.
        if (row.writing)
            model.tessary().setWriting(TessaryState::Writing{});
        QCoreApplication::processEvents();
        auto* view = window.findChild<MainView*>();
        ASSERT_NE(view, nullptr);
        QLineEdit* search = view->searchField();
        auto* item = view->findChild<ScanToolbarItem*>();
        ASSERT_NE(item, nullptr);
        const int searchRight = search->mapTo(view, QPoint(search->width(), 0)).x();
        // In every state, the gap from the search field's right edge to the item's first shown
        // control equals the toolbar spacing.
        EXPECT_EQ(toolbarItemLeft(view, item) - searchRight, MainView::kToolbarSpacing);

        // No band below the panes: the sidebar's list ends at the window's
        // foot unless the plan box sits under it, in its margin.
        const int foot = window.centralWidget()->mapTo(&window, QPoint(0, 0)).y() +
                         window.centralWidget()->height();
        // The central widget reaches the window's bottom, so nothing sits below the panes.
        EXPECT_EQ(foot, window.height());
        auto* sidebar = qobject_cast<SidebarView*>(view->sidebar());
        ASSERT_NE(sidebar, nullptr);
        const int sidebarFoot = sidebar->mapTo(&window, QPoint(0, sidebar->height())).y();
        EXPECT_EQ(sidebarFoot, window.height());
        const int listFoot =
            sidebar->list()->mapTo(&window, QPoint(0, sidebar->list()->height())).y();
        if (row.writing) {
            PlanBox* box = sidebar->planBox();
            ASSERT_TRUE(box->isVisible());
            // The plan box sits 10 pixels below the list and ends 10 pixels above the sidebar's
            // foot.
            EXPECT_EQ(box->mapTo(&window, QPoint(0, 0)).y(), listFoot + 10);
            EXPECT_EQ(box->mapTo(&window, QPoint(0, box->height())).y() + 10, sidebarFoot);
        } else {
            EXPECT_EQ(listFoot, sidebarFoot);
        }
        const int detailFoot =
            view->detail()->mapTo(&window, QPoint(0, view->detail()->height())).y();
        // The detail pane reaches the window's foot as well.
        EXPECT_EQ(detailFoot, window.height());
        // Releasing the held scan lets it end before the fixture is destroyed.
        if (row.scanning)
            held.release(1);
    }
}

// The stored report started the day before the fixture's clock, so the subtitle reads "yesterday".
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
    // Only the prefix is checked, because the wording for thirty days ago is not fixed by this
    // test.
    EXPECT_TRUE(later.startsWith(QStringLiteral("Scanned "))) << later.toStdString();
    EXPECT_NE(later, QStringLiteral("Scanned yesterday"));
}

// Group panes are tied to their group, so moving from one group to another gives a new widget. The
// QPointer keeps the comparison valid even if the old pane has been deleted.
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
    // Neither a search change nor a report applied again replaces the history pane.
    model.setSearchText(QStringLiteral("x"));
    model.applyReport(*AppFiles(fixture.dataFolder()).readLastScan());
    QApplication::processEvents();
    EXPECT_EQ(detail.pane(), history.data());
}

// Every destination gets its own screen: there is no stand-in page.
TEST(DetailView, EveryRouteMakesItsOwnScreen) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    DetailView detail(model);
    // Each row pairs a selection with the class its pane must have. Large files use the same list
    // class as the risk groups.
    struct Row {
        SidebarItem selection;
        const QMetaObject* screen;
    };
    const Row rows[] = {
        {SidebarItem::home(), &HomeView::staticMetaObject},
        {SidebarItem::group(RiskGroup::Personal), &CleanupListView::staticMetaObject},
        {SidebarItem::planGroup(PlanGroup::Medium), &PlanListView::staticMetaObject},
        {SidebarItem::systemData(), &SystemDataView::staticMetaObject},
        {SidebarItem::apps(), &AppsView::staticMetaObject},
        {SidebarItem::largeFiles(), &CleanupListView::staticMetaObject},
        {SidebarItem::picked(), &ReviewView::staticMetaObject},
        {SidebarItem::ticked(), &TickedView::staticMetaObject},
        {SidebarItem::history(), &HistoryView::staticMetaObject},
        {SidebarItem::settings(), &SettingsView::staticMetaObject},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen->className());
        model.setSelection(row.selection);
        QApplication::processEvents();
        ASSERT_NE(detail.pane(), nullptr);
        EXPECT_STREQ(detail.pane()->metaObject()->className(), row.screen->className());
    }
    // Without a report the same destinations show the first-scan home.
    FixtureModel empty;
    empty.markWelcomeDone();
    // With no report stored, the home pane is the first-scan home.
    DetailView first(empty.started());
    EXPECT_STREQ(first.pane()->metaObject()->className(),
                 FirstScanHome::staticMetaObject.className());
}

// Over a stored report, a scan that exits with status 2 keeps the main screen and raises an alert.
// OK clears the error. Try again starts a new scan, which fails the same way, and its alert is
// then rejected.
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
        // The informative text is the model's error followed by a fixed sentence.
        EXPECT_EQ(alert->informativeText(),
                  *model.scanError() + QStringLiteral(" Quillmoor still shows your last scan."));
        const QList<QAbstractButton*> buttons = alert->buttons();
        ASSERT_EQ(buttons.size(), 2);
        // The alert holds exactly two buttons, and the one to press is found by its text.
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
            // Rejecting the second alert clears the error just as OK does.
            main->scanErrorAlert()->reject();
        }
        QApplication::processEvents();
        EXPECT_FALSE(model.scanError().has_value());
        EXPECT_EQ(main->scanErrorAlert(), nullptr);
    }
}

// With no stored report the scan is watched, so the failure shows on the scanning screen. No main
// view is made and no modal box appears.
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
