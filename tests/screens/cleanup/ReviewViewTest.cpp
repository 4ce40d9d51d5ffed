/*
 * Tests ReviewView's header, its empty state and the back button's target group. Risky picks keep
 * the clean buttons disabled until the understood box is ticked, while safe-only picks get a
 * single clean button. Also covered are the static namesLine and totalsOf helpers, unpicking
 * through the painted button, SectionedListModel dropping empty sections, and "clean the safe"
 * leaving risky picks in place. The last test holds a real trash move on a latch so the progress
 * labels can be seen, then checks the switch to history.
 */
#include "screens/cleanup/ReviewView.h"

#include "FixtureModel.h"
#include "KnownReport.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "cleanup/CleanupExecutor.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/QA.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Shows the report and picks every item of it.
AppModel& pickedAll(FixtureModel& fixture, const QList<Known>& known) {
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, known));
    for (const CleanupItem& item : model.plan().items)
        model.setPicked(item, true);
    return model;
}

QString headerTitle(const ReviewView& view) {
    return view.pane()->header()->titleLabel()->text();
}

// kLow is larger than kSafe, so a plan with both has a re-downloadable largest pick. kRisky's item
// lands in the YourData group.
const Known kSafe{"safe", "delete", ".cache/safe", 500'000'000};
const Known kLow{"low", "delete", ".cache/low", 900'000'000};
const Known kRisky{"medium", "trash", "Data/risky", 300'000'000};

TEST(ReviewView, HeaderAndBackToCleanup) {
    struct Row {
        const char* name;
        QList<Known> known;
        const char* title; // null: the empty state
        RiskGroup back;
    };
    // With nothing picked the back button still targets UsuallySafe.
    const Row rows[] = {
        {"nothing picked", {}, nullptr, RiskGroup::UsuallySafe},
        {"one pick", {kSafe}, "Picked: 1 item", RiskGroup::UsuallySafe},
        {"largest pick re-downloadable", {kSafe, kLow}, "Picked: 2 items", RiskGroup::Redownload},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        AppModel& model = pickedAll(fixture, row.known);
        ReviewView view(model);
        view.resize(1100, 700);
        view.show();
        settle(2);
        EXPECT_EQ(view.isShowingEmpty(), row.title == nullptr);
        if (row.title)
            EXPECT_EQ(headerTitle(view), QString::fromUtf8(row.title));
        else
            EXPECT_EQ(view.emptyState()->title(), QStringLiteral("Nothing picked yet"));
        // Back returns to the sidebar group of the largest pick.
        view.backButton()->click();
        EXPECT_EQ(model.selection(), SidebarItem::group(row.back));
    }
}

// Risky picks leave both clean buttons disabled and show the hint until the box is ticked. The
// single clean button stays hidden throughout.
TEST(ReviewView, OnlyRiskyPicksWaitForTheBox) {
    FixtureModel fixture;
    AppModel& model = pickedAll(fixture, {kRisky});
    ReviewView view(model);
    view.resize(1100, 700);
    view.show();
    settle(2);
    EXPECT_FALSE(view.understood());
    EXPECT_TRUE(view.riskyRow()->isVisibleTo(&view));
    EXPECT_FALSE(view.cleanSafeButton()->isEnabled());
    EXPECT_FALSE(view.cleanAllButton()->isEnabled());
    EXPECT_TRUE(view.hint()->isVisibleTo(&view));
    EXPECT_FALSE(view.cleanButton()->isVisibleTo(&view));
    QTest::mouseClick(view.understoodBox(), Qt::LeftButton);
    settle(2);
    EXPECT_TRUE(view.cleanAllButton()->isEnabled());
    EXPECT_FALSE(view.hint()->isVisibleTo(&view));
    EXPECT_TRUE(view.cleanAllButton()->text().startsWith(QStringLiteral("Clean all ")));
}

TEST(ReviewView, SafePicksGetOneCleanButton) {
    FixtureModel fixture;
    AppModel& model = pickedAll(fixture, {kSafe});
    ReviewView view(model);
    view.show();
    settle(2);
    EXPECT_TRUE(view.cleanButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.cleanButton()->isEnabled());
    EXPECT_FALSE(view.understoodBox()->isVisibleTo(&view));
    EXPECT_FALSE(view.riskyRow()->isVisibleTo(&view));
    // The question shows the safe total: 500'000'000 bytes read as "500 MB".
    EXPECT_EQ(view.question()->text(), QStringLiteral("Clean 500 MB?"));
}

TEST(ReviewView, NamesLineAndTotals) {
    // Each item weighs 10 bytes, and only item 0 needs admin.
    const auto named = [](int count, RiskGroup group) {
        QList<CleanupItem> items;
        for (int i = 0; i < count; ++i) {
            CleanupItem item;
            item.id = QString::number(i);
            item.name = QStringLiteral("N%1").arg(i);
            item.group = group;
            item.bytes = 10;
            item.needsAdmin = i == 0;
            items << item;
        }
        return items;
    };
    // An empty list gives an empty string. Three names are joined with commas; a fourth name
    // becomes "and 1 more".
    EXPECT_EQ(ReviewView::namesLine({}), QString());
    EXPECT_EQ(ReviewView::namesLine(named(3, RiskGroup::Personal)), QStringLiteral("N0, N1, N2"));
    EXPECT_EQ(ReviewView::namesLine(named(4, RiskGroup::Personal)),
              QStringLiteral("N0, N1, N2 and 1 more"));
    const ReviewView::Totals totals = ReviewView::totalsOf(named(2, RiskGroup::Protected));
    // Protected picks are neither safe nor risky.
    EXPECT_TRUE(totals.safePicks.isEmpty());
    EXPECT_TRUE(totals.riskyPicks.isEmpty());
    // adminCount counts needsAdmin picks even in the Protected group, so named(2) gives 1.
    EXPECT_EQ(totals.adminCount, 1);
}

TEST(ReviewView, UnpickOnThePaintedButton) {
    FixtureModel fixture;
    AppModel& model = pickedAll(fixture, {kSafe, kLow});
    ReviewView view(model);
    view.resize(1100, 700);
    view.show();
    settle(2);
    const QString id = model.pickedItems().first().id;
    ASSERT_GE(view.rows()->rowOf(id), 0);
    QSignalSpy picks(&model, &AppModel::picksChanged);
    // The click lands at the centre of the unpick rectangle, in viewport coordinates, and should
    // emit picksChanged exactly once.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.unpickRect(id).center());
    EXPECT_EQ(picks.count(), 1);
    settle(2);
    // The unpicked row leaves the list, and the header drops to one item.
    EXPECT_EQ(view.rows()->rowOf(id), -1);
    EXPECT_EQ(headerTitle(view), QStringLiteral("Picked: 1 item"));
}

TEST(SectionedListModel, OutsideNamesStayText) {
    SectionedListModel model;
    const QString name = QStringLiteral("<b>x</b> & \u05e9\u05dc\u05d5\u05dd\n\U0001F600");
    SectionedListModel::Item item;
    item.id = QStringLiteral("a");
    item.title = name;
    item.label = QStringLiteral("Deletes");
    model.setSections(
        {{QStringLiteral("Deleted for good"), {item}}, {QStringLiteral("Empty"), {}}});
    ASSERT_EQ(model.rowCount(), 2); // the empty section is left out
    EXPECT_TRUE(model.isSection(0));
    EXPECT_EQ(model.index(1).data().toString(), name);
    // Accessible text is the title, a comma and space, then the label.
    EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(), name + ", Deletes");
}

TEST(ReviewView, CleanTheSafeKeepsRiskyPicks) {
    FixtureModel fixture;
    AppModel& model = pickedAll(fixture, {kSafe, kRisky});
    // Finds the YourData pick's id. An empty result would make the final check fail.
    const QString risky = [&] {
        for (const CleanupItem& item : model.pickedItems())
            if (item.group == RiskGroup::YourData)
                return item.id;
        return QString();
    }();
    ReviewView view(model);
    view.show();
    settle(2);
    ASSERT_TRUE(view.cleanSafeButton()->isEnabled());
    QTest::mouseClick(view.cleanSafeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.cleaning().has_value(); }, 20000));
    // Only the risky pick is left after the safe ones are cleaned.
    EXPECT_EQ(model.picks(), QSet<QString>{risky});
}

} // namespace

namespace {

// A cleanup held at its one item shows its progress in place of the buttons.
TEST(ReviewView, CleaningShowsProgressThenHistory) {
    FixtureModel fixture;
    const QString home = fixture.home().home();
    QDir(home).mkpath(QStringLiteral("Data"));
    // A real file, so the real trash move can be checked at the end.
    QFile file(home + QStringLiteral("/Data/risky"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contents");
    file.close();
    // The latch: the move waits until the test opens it.
    auto open = std::make_shared<std::atomic<bool>>(false);
    const Platform& platform = fixture.platform();
    // The move spins until the latch opens and then hands off to a real CleanupExecutor. platform
    // is captured by reference and lives in the fixture.
    fixture.environment().executor.moveToTrash = [open, home, &platform](const QString& path) {
        while (!open->load())
            QThread::yieldCurrentThread();
        CleanupExecutor(home, platform, std::make_shared<Clock>()).trashItem(path);
    };
    AppModel& model = pickedAll(fixture, {kRisky});
    ReviewView view(model);
    view.resize(1100, 700);
    view.show();
    settle(2);
    QTest::mouseClick(view.understoodBox(), Qt::LeftButton);
    settle(2);
    QStringList labels;
    // Refreshes before reading, so each recorded label matches the cleaning state that was just
    // signalled.
    QObject::connect(&model, &AppModel::cleaningChanged, &view, [&] {
        view.refresh();
        if (view.panel()->action() == ConfirmPanel::Action::Progress)
            labels << view.panel()->progressLabel()->text();
    });
    QTest::mouseClick(view.cleanAllButton(), Qt::LeftButton);
    // While the move is held, the panel is already showing progress.
    EXPECT_EQ(view.panel()->action(), ConfirmPanel::Action::Progress);
    open->store(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.cleaning().has_value(); }, 20000));
    settle(2);
    ASSERT_FALSE(labels.isEmpty());
    // "0 of 1" is recorded before the held item finishes. "1 of 1" follows once the move
    // completes.
    EXPECT_EQ(labels.first(), QStringLiteral("Cleaning 0 of 1\u2026"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Cleaning 1 of 1\u2026")));
    // Finishing moves the selection to history, clears the picks and removes the file.
    EXPECT_EQ(model.selection(), SidebarItem::history());
    EXPECT_TRUE(model.picks().isEmpty());
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/Data/risky")));
}

} // namespace
