// Tab round each screen in the colours of a real session: every stop shows
// a mark (a ring of 3:1 against what lies behind it, or a list's band on its
// current row), and every button on screen is one of the stops.
#include "FixtureModel.h"
#include "FocusRound.h"
#include "ScreenEnvironment.h"
#include "ScreenRows.h"
#include "Settle.h"
#include "screens/components/FocusRing.h"
#include "screens/components/Theme.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The contrast of the ring's band against the gap between it and its
// control, at the middle of each edge the window shows; -1 for an edge cut off.
QList<qreal> ringContrasts(const FocusRing& ring, const QImage& shot, QWidget* window) {
    const QRect outer(ring.mapTo(window, QPoint(0, 0)), ring.size());
    const int band = FocusRing::kWidth;
    const QPoint mid = outer.center();
    // band pixel, gap pixel
    const QList<std::pair<QPoint, QPoint>> samples = {
        {{mid.x(), outer.top()}, {mid.x(), outer.top() + band}},
        {{mid.x(), outer.bottom()}, {mid.x(), outer.bottom() - band}},
        {{outer.left(), mid.y()}, {outer.left() + band, mid.y()}},
        {{outer.right(), mid.y()}, {outer.right() - band, mid.y()}},
    };
    QList<qreal> contrasts;
    for (const auto& [on, gap] : samples) {
        const QPoint local = ring.mapFrom(window, on);
        if (!ring.visibleRegion().contains(local) || !shot.rect().contains(on) ||
            !shot.rect().contains(gap)) {
            contrasts << -1;
            continue;
        }
        contrasts << Theme::contrast(QColor(shot.pixel(on)), QColor(shot.pixel(gap)));
    }
    return contrasts;
}

class FocusMarkTest : public testing::TestWithParam<ScreenRow> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(ScreenEnvironment::sessionPalette());
    }
    void TearDown() override { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

TEST_P(FocusMarkTest, EveryStopShowsAMarkAndEveryButtonIsAStop) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().show(model);
    QApplication::setActiveWindow(&window);
    settle();
    MainView* main = window.rootView()->mainView();
    ASSERT_NE(main, nullptr);

    QLineEdit* search = main->searchField();
    const QList<QWidget*> chain = tabRound(search, 200);
    ASSERT_EQ(QApplication::focusWidget(), search) << "Tab never came back to the search field";

    // Rings: checked at each stop, Tab by Tab again.
    QList<QAbstractItemView*> lists;
    for (QWidget* stop : chain) {
        stop->setFocus(Qt::TabFocusReason);
        settle();
        SCOPED_TRACE(describe(stop).toStdString());
        if (auto* list = qobject_cast<QAbstractItemView*>(stop)) {
            lists << list;
            continue;
        }
        // A text area shows its caret instead.
        if (qobject_cast<QAbstractScrollArea*>(stop))
            continue;
        FocusRing* ring = FocusRing::current();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->control(), stop);
        EXPECT_TRUE(ring->isVisible());
        const QImage shot = window.grab().toImage();
        int measured = 0;
        for (const qreal contrast : ringContrasts(*ring, shot, &window)) {
            if (contrast < 0)
                continue;
            ++measured;
            EXPECT_GE(contrast, 3.0);
        }
        EXPECT_GT(measured, 0);
    }

    // A list marks its current row: its edge changes by 3:1 when the list
    // takes the focus.
    for (QAbstractItemView* list : lists) {
        SCOPED_TRACE(describe(list).toStdString());
        list->setFocus(Qt::TabFocusReason);
        settle();
        const QModelIndex current = list->currentIndex();
        ASSERT_TRUE(current.isValid());
        const QRect row = list->visualRect(current);
        const QImage focused = list->viewport()->grab().toImage();
        search->setFocus(Qt::TabFocusReason);
        settle();
        const QImage unfocused = list->viewport()->grab().toImage();
        int changed = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (focused.rect().contains(x, y) &&
                    Theme::contrast(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))) >=
                        3)
                    ++changed;
        EXPECT_GE(changed, row.width() + row.height());
    }

    // Every button the window shows is a stop.
    for (QAbstractButton* button : main->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || !button->isEnabled())
            continue;
        EXPECT_EQ(chain.count(button), 1) << describe(button).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FocusMarkTest, testing::ValuesIn(everyScreen()),
                         [](const testing::TestParamInfo<ScreenRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
