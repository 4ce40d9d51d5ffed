/*
 * Exercises the focus ring that FocusRing::install sets up and FocusRing::current reports, null
 * when no ring is shown. The tests move focus by Tab, Backtab, mouse, program calls and hiding.
 * They check which control the ring follows, its geometry 3 points beyond the control, the parent
 * it is placed in, and that it stays absent for mouse focus and for a window's first focus. One
 * test renders each sample control before and after focusing at every gallery pixel ratio and
 * counts changed pixels outside it; another checks colourOn against several backgrounds.
 */
#include "screens/components/FocusRing.h"

#include "FocusSamples.h"
#include "Gallery.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A control alone on a filled window, with room around it.
struct Stage {
    // The layout reparents the control into the window, which then owns it; the trailing stretch
    // keeps the control at its size hint.
    explicit Stage(QWidget* made) : control(made) {
        window.setAutoFillBackground(true);
        auto* line = new QHBoxLayout(&window);
        // 16-point margins leave room on every side for a ring outside the control.
        line->setContentsMargins(16, 16, 16, 16);
        line->addWidget(control);
        line->addStretch(1);
        window.resize(window.sizeHint().expandedTo(QSize(320, 60)));
        // Shown and activated so focus can be given; callers still wait until the window is
        // active.
        window.show();
        window.activateWindow();
    }

    QWidget window;
    QWidget* control;
};

// How many device pixels outside the control changed by at least 3:1
// between the two pictures.
int markedPixels(const QImage& before, const QImage& after, const QRect& control, qreal ratio) {
    // The control's rect is scaled to device pixels, so at ratio 2 a control at (16, 16) sized 80
    // by 30 excludes 160 by 60 pixels starting at (32, 32).
    const QRect inside(control.topLeft() * ratio, control.size() * ratio);
    int marked = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (inside.contains(x, y))
                continue;
            // Only pixels whose colour changed by a contrast of 3 or more count; fainter shifts
            // are ignored.
            if (Theme::contrast(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 3)
                ++marked;
        }
    }
    return marked;
}

TEST(FocusRing, EveryControlShowsAMarkOfThreeToOneAtBothPixelRatios) {
    FocusRing::install();
    for (const FocusSample& sample : focusSamples()) {
        SCOPED_TRACE(sample.name.toStdString());
        Stage stage(sample.make());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&stage.window));
        const QRect place = stage.control->geometry();
        // A mark at least as large as a line of two pixels round the control.
        const int perimeter = 2 * (place.width() + place.height());
        for (const qreal ratio : galleryPixelRatios()) {
            SCOPED_TRACE(ratio);
            // Clearing focus makes the before picture unmarked; the Tab reason then makes the new
            // focus a keyboard one.
            stage.control->clearFocus();
            const QImage before = renderWidget(stage.window, ratio);
            stage.control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(stage.control->hasFocus());
            const QImage after = renderWidget(stage.window, ratio);
            EXPECT_GE(markedPixels(before, after, place, ratio), 2 * perimeter * ratio * ratio);
        }
    }
}

TEST(FocusRing, FollowsTheFocusAndItsControl) {
    FocusRing::install();
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    first->setGeometry(20, 20, 100, 30);
    second->setGeometry(20, 70, 100, 30);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Shown, the window gave it the focus unmarked; Tab comes back to it.
    first->clearFocus();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->control(), first);
    EXPECT_TRUE(FocusRing::current()->isVisible());
    // The ring sits 3 points out on every side: a 100 by 30 button at (20, 20) gives (17, 17)
    // sized 106 by 36.
    EXPECT_EQ(FocusRing::current()->geometry(), first->geometry().adjusted(-3, -3, 3, 3));

    // Tab moves it; the control moving takes it along.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->control(), second);
    second->move(40, 120);
    // The ring follows the control's move without any change of focus.
    EXPECT_EQ(FocusRing::current()->geometry(), second->geometry().adjusted(-3, -3, 3, 3));
    // Hidden, it gives the focus and the ring away.
    second->hide();
    // Either no ring or a ring on another control passes, since focus may land on another control.
    EXPECT_TRUE(FocusRing::current() == nullptr || FocusRing::current()->control() != second);

    // A click's focus is marked by no ring, as the desktop's styles do.
    second->show();
    second->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(FocusRing::current(), nullptr);
    // The program moving the focus marks it once the keyboard was used here.
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->control(), first);
}

TEST(FocusRing, AWindowsFirstFocusIsNotMarkedUntilTheKeyboardIsUsed) {
    FocusRing::install();
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    second->move(0, 40);
    // Focus set before showing is the window's first focus, so no ring appears.
    first->setFocus();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(FocusRing::current(), nullptr);
    // A program move of focus stays unmarked until a key is used in this window; Backtab from
    // second then reaches first and brings the ring.
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(FocusRing::current(), nullptr);
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->control(), first);
}

TEST(FocusRing, AControlAtTheEdgeOfItsParentGetsAWholeRing) {
    FocusRing::install();
    QWidget window;
    window.setAutoFillBackground(true);
    auto* tight = new QWidget(&window);
    tight->setGeometry(20, 20, 100, 30);
    auto* button = new QPushButton(QStringLiteral("Flush"), tight);
    button->setGeometry(tight->rect());
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->clearFocus();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_NE(FocusRing::current(), nullptr);
    // The ring is placed in the window, not in tight, which has no room outside the flush button;
    // 3 points out gives (17, 17, 106, 36).
    EXPECT_EQ(FocusRing::current()->parentWidget(), &window);
    EXPECT_EQ(FocusRing::current()->geometry(), QRect(17, 17, 106, 36));
}

TEST(FocusRing, NeverGoesIntoASplitter) {
    // A splitter would take the ring for a pane of its own.
    FocusRing::install();
    QSplitter splitter;
    auto* pane = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Flush"), pane);
    splitter.addWidget(pane);
    splitter.addWidget(new QPushButton(QStringLiteral("A pane")));
    splitter.resize(300, 100);
    splitter.show();
    splitter.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&splitter));
    button->setGeometry(0, 0, 80, 30);
    button->clearFocus();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_NE(FocusRing::current(), nullptr);
    // The ring's parent is the pane inside the splitter, and the unchanged count of 2 shows no
    // pane was added.
    EXPECT_EQ(FocusRing::current()->parentWidget(), pane);
    splitter.widget(1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(FocusRing::current(), nullptr);
    EXPECT_EQ(splitter.count(), 2);
}

TEST(FocusRing, ItsColourStandsOutOnLightAndDarkBackgrounds) {
    for (const QColor& background : {QColor(236, 236, 236), QColor(Qt::white), QColor(30, 30, 30),
                                     QColor(10, 100, 220), QColor(120, 120, 120)}) {
        SCOPED_TRACE(background.name().toStdString());
        // colourOn must reach 3:1 on each of five backgrounds, from near white to dark.
        EXPECT_GE(Theme::contrast(FocusRing::colourOn(background), background), 3.0);
    }
    // Reference points of the contrast formula: black on white is 21:1 and (118, 118, 118) on
    // white is about 4.54:1.
    EXPECT_NEAR(Theme::contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Theme::contrast(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
}

} // namespace
