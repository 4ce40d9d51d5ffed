// The window keeps one minimum, half of a 1,920-pixel screen wide, whatever
// screen shows, and never grows by itself. At that size every screen still
// says what it is and offers every button: its header's title and subtitle
// whole, each button as wide as its title needs and on screen or reachable by
// scrolling, each figure whole with its unit beside it, and the review's rows
// wide enough for a name beside the tag and Unpick button. Every button keeps
// the room its style asks for around its title.
#include "ButtonRoom.h"
#include "ClippedFigures.h"
#include "FixtureModel.h"
#include "ScreenRows.h"
#include "Settle.h"
#include "cleanup/CleanupRecord.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/components/ElidedLabel.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Whether `widget` is in the window's sight, or a scroll area holding it
// can scroll to all of it.
bool reachable(QWidget* widget, QWidget* window) {
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        if (area && area->viewport() == up) {
            const QPoint at = widget->mapTo(up, QPoint(0, 0));
            const int scrolled = area->verticalScrollBar()->value();
            return at.y() + scrolled + widget->height() <=
                   up->height() + area->verticalScrollBar()->maximum();
        }
    }
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(place);
}

// A cleanup since the scan that moved something to the Trash and deleted
// something for good, so that History shows its banner and what it freed.
CleanupRecord trashedRecord() {
    return CleanupRecord::make(
        FixtureModel::fixedNow().addSecs(-300),
        {{QStringLiteral("a"), QStringLiteral("Old downloads"), QStringLiteral("~/Downloads/old"),
          5'000'000, CleanupItem::Disposal::moveToTrash(), CleanupRecord::Outcome::done()},
         {QStringLiteral("b"), QStringLiteral("Build files"), QStringLiteral("~/.cache/build"),
          1'890'000'000, CleanupItem::Disposal::deleteForGood(), CleanupRecord::Outcome::done()}});
}

// What the window's content needs at least, menu bar included.
QSize contentMinimum(MainWindow& window) {
    return window.layout()->totalMinimumSize();
}

void expectRoomAroundTitles(QWidget* window) {
    const QList<QPushButton*> buttons = titledButtons(window);
    EXPECT_FALSE(buttons.isEmpty());
    for (QPushButton* button : buttons) {
        EXPECT_GE(titleRoom(*button), standardTitleRoom(*button)) << button->text().toStdString();
    }
}

class MinimumSizeTest : public testing::TestWithParam<ScreenRow> {};

TEST_P(MinimumSizeTest, NamesBadgesAndButtonsStayWhole) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().show(model);
    settle();

    const QSize least = MainWindow::minimumWindowSize();
    window.resize(least);
    settle();
    ASSERT_EQ(window.size(), least);
    MainView* main = window.rootView()->mainView();
    ASSERT_NE(main, nullptr);
    QWidget* pane = main->detail()->pane();
    ASSERT_NE(pane, nullptr);
    SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));

    for (PaneHeader* header : pane->findChildren<PaneHeader*>()) {
        if (!header->isVisibleTo(&window))
            continue;
        for (ElidedLabel* label : {header->titleLabel(), header->subtitleLabel()})
            if (label->isVisibleTo(&window)) {
                EXPECT_FALSE(label->isElided()) << label->text().toStdString();
            }
    }
    for (QAbstractButton* button : pane->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(reachable(button, &window)) << button->text().toStdString();
    }

    if (auto* review = qobject_cast<ReviewView*>(pane); review && !review->isShowingEmpty()) {
        EXPECT_GE(review->list()->width(), review->delegate()->minimumWidth(*review->rows()));
    }
}

TEST_P(MinimumSizeTest, ButtonsKeepRoomAroundTheirTitles) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    fixture.storeHistory({trashedRecord()});
    fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().show(model);
    settle();

    for (const QSize size : {window.size(), MainWindow::minimumWindowSize()}) {
        window.resize(size);
        settle();
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
        expectRoomAroundTitles(&window);
    }
}

TEST_P(MinimumSizeTest, EveryFigureShowsWholeAtTheOneMinimum) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    fixture.storeHistory({trashedRecord()});
    fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().show(model);
    settle();

    const QSize least = MainWindow::minimumWindowSize();
    EXPECT_EQ(window.minimumSize(), least);
    const QSize needed = contentMinimum(window);
    EXPECT_LE(needed.width(), least.width());
    EXPECT_LE(needed.height(), least.height());
    window.resize(least);
    settle();
    ASSERT_EQ(window.size(), least);
    const QStringList clipped = clippedFigures(window);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
}

TEST(MinimumSize, IsOneSizeThatEveryScreenFitsAndNeverMoves) {
    const QSize least = MainWindow::minimumWindowSize();
    // Half of a 1,920 by 1,080 screen, with room for the desktop's panels.
    EXPECT_LE(least.width(), 960);
    EXPECT_LE(least.height(), 1080 - 120);

    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    fixture.storeHistory({trashedRecord()});
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(least);
    settle();
    // There and back again: a screen left behind takes nothing of its own along.
    std::vector<ScreenRow> road = everyScreen();
    road.insert(road.end(), everyScreen().rbegin(), everyScreen().rend());
    for (const ScreenRow& row : road) {
        SCOPED_TRACE(row.name);
        row.show(model);
        settle();
        EXPECT_EQ(window.minimumSize(), least);
        const QSize needed = contentMinimum(window);
        EXPECT_LE(needed.width(), least.width());
        EXPECT_LE(needed.height(), least.height());
        EXPECT_EQ(window.size(), least);
    }
}

TEST(MinimumSize, TheWelcomeButtonsKeepRoomAroundTheirTitles) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_EQ(window.rootView()->screen(), RootView::Screen::Welcome);
    expectRoomAroundTitles(&window);
}

INSTANTIATE_TEST_SUITE_P(Screens, MinimumSizeTest, testing::ValuesIn(everyScreen()),
                         [](const testing::TestParamInfo<ScreenRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
