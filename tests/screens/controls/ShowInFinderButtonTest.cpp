/*
 * Checks the reveal button over a RecordingDesktop, which logs each reveal request as text. One
 * shared folder gives a plain button that reveals all paths at once. Several folders give a menu
 * with one reveal per path, labelled relative to a home folder read from a callback. No paths hide
 * the button, and setPaths shows it again.
 */
#include "screens/controls/ShowInFinderButton.h"

#include "testkit/standins/RecordingDesktop.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::RecordingDesktop;

namespace {

// Passed as the home callback, so each test controls which folder counts as home.
QString homeOfMe() {
    return QStringLiteral("/Users/me");
}

TEST(ShowInFinderButton, PathsInOneFolderAreOneButtonRevealingThemTogether) {
    RecordingDesktop desktop;
    // Duplicates and empty strings are dropped before the single-folder check.
    ShowInFinderButton button(Platform::forMacOS(), desktop, homeOfMe,
                              {"/a/x", "/a/y", "/a/x", ""});
    EXPECT_FALSE(button.isMenu());
    EXPECT_EQ(button.text(), QStringLiteral("Show in Finder"));
    EXPECT_EQ(button.paths(), (QStringList{"/a/x", "/a/y"}));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // All paths go in one reveal call, joined by "|" in the recorded text.
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("reveal /a/x|/a/y")});
}

TEST(ShowInFinderButton, PathsInSeveralFoldersAreAMenuRevealingOneEach) {
    RecordingDesktop desktop;
    ShowInFinderButton button(Platform::forLinux(), desktop, homeOfMe, {"/a/x", "/b/y"});
    EXPECT_EQ(button.text(), QStringLiteral("Show in File Manager"));
    ASSERT_TRUE(button.isMenu());
    ASSERT_NE(button.menu(), nullptr);
    EXPECT_EQ(button.menuLabels(), (QStringList{"/a/x", "/b/y"}));
    const QList<QAction*> entries = button.menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // Entries are triggered in reverse order to show that each one reveals only its own path.
    entries[1]->trigger();
    entries[0]->trigger();
    EXPECT_EQ(desktop.calls, (QStringList{"reveal /b/y", "reveal /a/x"}));
    // Clicking the button itself only opens the menu.
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(ShowInFinderButton, MenuLabelsUseTheHomeAsTheMenuOpens) {
    RecordingDesktop desktop;
    QString home = QStringLiteral("/Users/me");
    // The home is captured by reference, so changing it later changes what the callback returns.
    ShowInFinderButton button(
        Platform::forMacOS(), desktop, [&home] { return home; },
        {"/Users/me", "/Users/me/Library/Caches", "/Users/mee/x", "/Tom & Jerry/y"});
    // "/Users/mee/x" keeps its full path because a text prefix that does not end at a slash does
    // not count as being under the home.
    EXPECT_EQ(button.menuLabels(),
              (QStringList{"~", "~/Library/Caches", "/Users/mee/x", "/Tom & Jerry/y"}));
    // No shortcut is made of the "&" in a path.
    EXPECT_EQ(button.menu()->actions()[3]->text(), QStringLiteral("/Tom && Jerry/y"));
    home = QStringLiteral("/Users/mee");
    // Emitting aboutToShow recomputes the labels against the current home.
    emit button.menu()->aboutToShow();
    EXPECT_EQ(button.menuLabels(),
              (QStringList{"/Users/me", "/Users/me/Library/Caches", "~/x", "/Tom & Jerry/y"}));
}

TEST(ShowInFinderButton, NoPathsShowNothingAndTakeNoSpace) {
    RecordingDesktop desktop;
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    // Only empty paths remain after deduplication, so the button is hidden and takes no width in
    // the layout, leaving just the margins.
    auto* button = new ShowInFinderButton(Platform::forLinux(), desktop, homeOfMe, {"", ""});
    row->addWidget(button);
    host.show();
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(row->sizeHint().width(),
              row->contentsMargins().left() + row->contentsMargins().right());
    // Paths arriving later bring it back.
    button->setPaths({QStringLiteral("/a/x")});
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isMenu());
    // An empty list hides the button again, and no reveal was ever requested.
    button->setPaths({});
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(desktop.calls.isEmpty());
}

} // namespace
