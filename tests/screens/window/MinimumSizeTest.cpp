// At the smallest size the window allows on each screen, the screen still
// says what it is and offers every button: its header's title and subtitle
// whole, each button as wide as its title needs and on screen or reachable by
// scrolling, and the review's rows wide enough for a name beside the tag and
// Unpick button. Every button keeps the room its style asks for around its title.
#include "ButtonRoom.h"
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

// A cleanup that moved something to the Trash, so that History shows its banner.
CleanupRecord trashedRecord() {
    return CleanupRecord::make(
        FixtureModel::fixedNow().addSecs(-300),
        {{QStringLiteral("a"), QStringLiteral("Old downloads"), QStringLiteral("~/Downloads/old"),
          5'000'000, CleanupItem::Disposal::moveToTrash(), CleanupRecord::Outcome::done()}});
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

    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 820);
    window.resize(least);
    settle();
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

    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    for (const QSize size : {window.size(), least}) {
        window.resize(size);
        settle();
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
        expectRoomAroundTitles(&window);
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
