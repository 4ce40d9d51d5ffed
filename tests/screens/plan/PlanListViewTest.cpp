/*
 * Tests the plan's list screen: the row signals of PlanListModel, and PlanListView with its pane
 * header, rows, inspector and footer. Plans come from SafePlan over the scanned fake home, or are
 * built by hand. Ticks live in the model, and most changes reach the widgets only after settle has
 * let posted events run, so each check follows a settle. QSignalSpy tells a full reset apart from
 * a change to single rows. The difference matters because only single-row changes keep the scroll
 * position and the selection of a large list.
 */
#include "screens/plan/PlanListView.h"

#include "ScannedPlan.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/plan/KeepInspector.h"
#include "screens/plan/PlanChip.h"
#include "screens/plan/PlanInspector.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanTexts.h"
#include "screens/plan/TickedFooter.h"
#include "screens/window/DetailView.h"
#include "support/ByteCount.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Reads the ids in row order through idAt, so the result reflects the search currently filtering
// the rows.
QStringList rowIds(const PlanListView& view) {
    QStringList ids;
    for (int row = 0; row < view.rows()->rowCount(); ++row)
        ids << view.rows()->idAt(row);
    return ids;
}

// The safe group of a plan over the scanned fake home: two tickable actions
// (a deletion and a tool command), and four whose box is dimmed: a
// deletion outside the home (left to the user), an open-in-app action,
// emptying the Trash and a review. One low action and two keep items.
struct SafePlan : ScannedPlan {
    // Paths taken from known(), used as the targets of the delete and review actions below.
    QString thumbnails = known("thumbnails.cache");
    QString crashes = known("system.diag_reports");
    QString zoom = known("zoom.recordings");

    SafePlan() {
        // The arguments run id, group, preselected, bytes, operation, title. Only thumbnails and
        // npm-cache are preselected, which the tests read as 2 of 6 ticked.
        show(Json::array({
                 action("thumbnails", "safe", true, 3000, paths("delete", {thumbnails}),
                        "Thumbnails"),
                 action("npm-cache", "safe", true, 2000, command("npm.cache_clean"), "npm cache"),
                 action("crash-reports", "safe", false, 1000, paths("delete", {crashes}),
                        "Crash reports"),
                 action("open-app", "safe", false, std::nullopt,
                        open("https://example.org/help", {"Open it.", "Clean it."}), "Open app"),
                 action("empty-trash", "safe", false, 500, command("finder.empty_trash"),
                        "Empty the Trash"),
                 action("review-zoom", "safe", false, 400, paths("review", {zoom}),
                        "Zoom recordings"),
                 action("low-one", "low", false, 10, paths("trash", {known("npm.cache")}),
                        "Low one"),
             }),
             Json::array({keep("SSH keys", "They log you in.", home() + "/.ssh"),
                          keep("System", "Needed.", std::nullopt, 2048, "Trim it")}));
    }

    // Returns a reference to one static copy. Each call overwrites the last result, so a reference
    // kept across calls changes with it. A missing id fails the test.
    const AIAction& action(const char* id) {
        static std::optional<AIAction> found;
        found = model().tessary().plan()->action(QString::fromLatin1(id));
        EXPECT_TRUE(found) << id;
        return *found;
    }
    using ScannedPlan::action;
};

// A Safe delete of a single path named after the id, for model tests that need no real files.
AIAction plainAction(const QString& id) {
    AIAction action;
    action.id = id;
    action.title = id;
    action.group = PlanGroup::Safe;
    action.operation = AIAction::Operation::Delete{{"/home/u/.cache/" + id}, false};
    return action;
}

// What each change does to the rows: only a change of what is shown
// resets them; a tick or a changed tickability changes the rows concerned.
TEST(PlanListModel, ResetsOnlyWhenTheShownRowsChange) {
    PlanListModel model;
    const QList<AIAction> two{plainAction("a"), plainAction("b")};
    model.setActions(two, {true, true});
    model.setTicks({"a"});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Step {
        const char* name;
        std::function<void()> change;
        int resets;
        QList<int> changedRows;
    };
    // The steps run in order on one model, so each starts where the one before left off. It begins
    // with rows a and b, both tickable, and a ticked.
    const Step steps[] = {
        {"the same rows again",
         [&] {
             model.setActions(two, {true, true});
         },
         0,
         {}},
        {"one becomes untickable",
         [&] {
             // Row 1 (b) loses its tick box. That changes only row 1 and does not reset the rows.
             model.setActions(two, {true, false});
         },
         0,
         {1}},
        {"a tick",
         [&] {
             // Ticking b changes row 1. Row a stays ticked, so row 0 signals nothing.
             model.setTicks({"a", "b"});
         },
         0,
         {1}},
        {"ticks of rows not shown",
         [&] {
             // zz matches no shown row, so nothing is signalled.
             model.setTicks({"a", "b", "zz"});
         },
         0,
         {}},
        {"an untick", [&] { model.setTicks({"b"}); }, 0, {0}},
        {"other rows", [&] { model.setActions({plainAction("c")}, {true}); }, 1, {}},
        {"the keep rows",
         [&] {
             // Switching to keep rows changes what is shown, so it costs one reset.
             model.setKeep({{"keep-0", "Keys", {}, {}, "Why", {}}});
         },
         1,
         {}},
        {"ticks don't reach keep rows", [&] { model.setTicks({"keep-0"}); }, 0, {}},
    };
    // The spies are cleared at each step, so every count belongs to that step alone.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        resets.clear();
        changed.clear();
        step.change();
        EXPECT_EQ(resets.count(), step.resets);
        QList<int> rows;
        for (const QList<QVariant>& signal : changed) {
            // Every dataChanged covers exactly one row: its top-left and bottom-right are the same
            // index.
            EXPECT_EQ(signal.at(0).value<QModelIndex>(), signal.at(1).value<QModelIndex>());
            rows << signal.at(0).value<QModelIndex>().row();
        }
        EXPECT_EQ(rows, step.changedRows);
    }
    // After the last step the model shows keep rows. They never report a tick or a tick box, even
    // though keep-0 is in the tick set.
    EXPECT_TRUE(model.showsKeep());
    EXPECT_FALSE(model.isTicked(0));
    EXPECT_FALSE(model.index(0).data(PlanListModel::HasTickRole).toBool());
}

// A view shown at a size where every row is on screen.
struct ShownView {
    PlanListView view;
    // At 1100 by 700 every row of these plans fits. settle(2) lets the first layout and the first
    // selection arrive before a test checks.
    ShownView(AppModel& model, PlanGroup group) : view(model, group) {
        view.resize(1100, 700);
        view.show();
        settle(2);
    }
};

// Checks the safe group's rows, header, sizes and tick boxes, the inspector column's widths, and
// the first row being selected when the view is shown.
TEST(PlanListView, RowsHeaderAndWhichBoxesCanBeSwitched) {
    SafePlan f;
    ShownView shown(f.model(), PlanGroup::Safe);
    PlanListView& view = shown.view;
    EXPECT_EQ(rowIds(view), (QStringList{"thumbnails", "npm-cache", "crash-reports", "open-app",
                                         "empty-trash", "review-zoom"}));
    EXPECT_EQ(view.pane()->header()->titleLabel()->text(), "Comes back on its own");
    // The preselected tickable ones are ticked; the rest can't be.
    const QString explanation = PlanTexts::groupExplanation(PlanGroup::Safe, Platform::forLinux());
    // 2 of 6: thumbnails and npm-cache are preselected and tickable, and the four dimmed rows
    // can't be ticked.
    EXPECT_EQ(view.pane()->header()->subtitleLabel()->text(), explanation + " 2 of 6 ticked.");
    // The size covers all six safe actions, ticked or not. open-app has no size and adds nothing,
    // and the low action belongs to another group: 6900 bytes in all.
    EXPECT_EQ(view.sizeLabel()->text(), formatByteCount(3000 + 2000 + 1000 + 500 + 400));
    struct Row {
        const char* id;
        bool tickable;
        bool ticked;
        QString size;
    };
    // open-app has no byte count, so its size shows an en dash.
    const Row rows[] = {
        {"thumbnails", true, true, formatByteCount(3000)},
        {"npm-cache", true, true, formatByteCount(2000)},
        {"crash-reports", false, false, formatByteCount(1000)},
        {"open-app", false, false, QStringLiteral("\u2013")},
        {"empty-trash", false, false, formatByteCount(500)},
        {"review-zoom", false, false, formatByteCount(400)},
    };
    for (const Row& row : rows) {
        const int at = view.rows()->rowOf(QString::fromLatin1(row.id));
        ASSERT_GE(at, 0) << row.id;
        const QModelIndex index = view.rows()->index(at);
        EXPECT_EQ(view.rows()->isTickable(at), row.tickable) << row.id;
        EXPECT_EQ(view.rows()->isTicked(at), row.ticked) << row.id;
        EXPECT_EQ(index.data(PlanListModel::SizeRole).toString(), row.size) << row.id;
        // Each row's accessible text is its title with "Tick " in front.
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
                  "Tick " + index.data(Qt::DisplayRole).toString())
            << row.id;
    }
    // The inspector column's widths, and the first row selected on showing.
    EXPECT_EQ(view.planInspector()->minimumWidth(), 300);
    EXPECT_EQ(view.planInspector()->maximumWidth(), 440);
    // The first row is selected on showing, so the inspector already shows thumbnails in the Safe
    // chip.
    EXPECT_EQ(view.pane()->selectedID(), "thumbnails");
    EXPECT_TRUE(view.planInspector()->isShowingAction());
    EXPECT_EQ(view.planInspector()->chip()->label(), "Comes back on its own");
}

// A click on the box of npm-cache, which starts out ticked, unticks it in the model and in the row
// at once. The same press also selects the row.
TEST(PlanListView, AClickOnTheBoxTicksAndTheInspectorFollows) {
    SafePlan f;
    ShownView shown(f.model(), PlanGroup::Safe);
    PlanListView& view = shown.view;
    const int row = view.rows()->rowOf("npm-cache");
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.checkboxRect(row).center());
    // The tick is already gone in the model before any settle, so the click goes straight to the
    // model.
    EXPECT_FALSE(f.model().tessary().ticks().contains("npm-cache"));
    EXPECT_FALSE(view.rows()->isTicked(row));
    // The press selected the row: the inspector shows it and its tick.
    EXPECT_EQ(view.pane()->selectedID(), "npm-cache");
    settle(2);
    EXPECT_FALSE(view.planInspector()->tickBox()->isChecked());
    // Only thumbnails is still ticked.
    EXPECT_EQ(view.footer()->summaryLabel()->text(), "1 ticked");

    // The inspector's box and the row's show the same tick.
    view.planInspector()->tickBox()->click();
    // The inspector's box ticks npm-cache again, and the row follows after settling.
    settle(2);
    EXPECT_TRUE(view.rows()->isTicked(row));
    // Space on the current row switches it back.
    view.list()->setFocus();
    // Space acts on the list's current row, which the earlier press made npm-cache.
    QTest::keyClick(view.list(), Qt::Key_Space);
    settle(2);
    EXPECT_FALSE(f.model().tessary().ticks().contains("npm-cache"));
    EXPECT_FALSE(view.planInspector()->tickBox()->isChecked());
    // None of the three switches reset the rows.
    EXPECT_EQ(resets.count(), 0);
}

// For each dimmed row, neither a click on its box nor Space on it changes the model's ticks or the
// row.
TEST(PlanListView, DimmedBoxesNeverChange) {
    SafePlan f;
    ShownView shown(f.model(), PlanGroup::Safe);
    PlanListView& view = shown.view;
    const QSet<QString> before = f.model().tessary().ticks();
    // The four rows whose box is dimmed, as listed above SafePlan.
    for (const char* id : {"crash-reports", "open-app", "empty-trash", "review-zoom"}) {
        const int row = view.rows()->rowOf(QString::fromLatin1(id));
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                          view.checkboxRect(row).center());
        // Space acts on the current index, so the row is made current first.
        view.list()->setCurrentIndex(view.rows()->index(row));
        QTest::keyClick(view.list(), Qt::Key_Space);
        settle(2);
        EXPECT_EQ(f.model().tessary().ticks(), before) << id;
        EXPECT_FALSE(view.rows()->isTicked(row)) << id;
    }
}

TEST(PlanListView, EmptyStatesAndTheKeepGroup) {
    SafePlan f;
    struct Row {
        const char* name;
        PlanGroup group;
        QString search;
        QString subtitleTail; // after the explanation
        int rows;             // -1: an empty state
        QString emptyTitle;
    };
    // Each row sets the search, then shows a new view. The subtitle's tail counts only the rows
    // the search lets through, and a negative row count means the pane shows an empty state. A
    // search of blanks filters nothing, yet an empty group searched with blanks reads "No matches"
    // instead of "Nothing here".
    const Row rows[] = {
        {"search narrows and counts what it shows",
         PlanGroup::Safe,
         "npm",
         " All 1 are ticked.",
         1,
         {}},
        {"no match", PlanGroup::Safe, "nothing like this", "", -1, "No matches"},
        {"blanks filter nothing", PlanGroup::Safe, "  \t", " 2 of 6 ticked.", 6, {}},
        {"an empty group with blanks: no matches", PlanGroup::High, " ", "", -1, "No matches"},
        {"a group the plan never held anything in", PlanGroup::High, "", "", -1, "Nothing here"},
        {"keep ignores the search", PlanGroup::Keep, "nothing like this", "", 2, {}},
        {"none ticked", PlanGroup::Low, "", " None ticked.", 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.model().setSearchText(row.search);
        // The search is set before the view exists, so the view starts from it.
        ShownView shown(f.model(), row.group);
        PlanListView& view = shown.view;
        EXPECT_EQ(view.pane()->header()->subtitleLabel()->text(),
                  PlanTexts::groupExplanation(row.group, Platform::forLinux()) + row.subtitleTail);
        // When the pane shows an empty state the list is hidden, and the other way round.
        if (row.rows < 0) {
            EXPECT_FALSE(view.pane()->isShowingList());
            EXPECT_EQ(view.pane()->emptyState()->title(), row.emptyTitle);
        } else {
            EXPECT_TRUE(view.pane()->isShowingList());
            EXPECT_EQ(view.rows()->rowCount(), row.rows);
        }
    }
    // The keep group's rows and inspector.
    f.model().setSearchText({});
    // Built before the plan changes below, so it shows whether a keep view that is already on
    // screen follows a new plan.
    ShownView keep(f.model(), PlanGroup::Keep);
    // The keep group has no plan inspector. It gets a keep inspector instead, checked further on.
    EXPECT_EQ(keep.view.planInspector(), nullptr);
    // A group whose one action was cleaned has nothing left.
    f.model().showPlan(*f.model().tessary().plan(), {QStringLiteral("low-one")}, true);
    ShownView low(f.model(), PlanGroup::Low);
    EXPECT_FALSE(low.view.pane()->isShowingList());
    // This differs from "Nothing here", which is what a group that never held an action shows.
    EXPECT_EQ(low.view.pane()->emptyState()->title(), "Nothing left here");
    EXPECT_EQ(low.view.pane()->emptyState()->description(),
              "Everything in this group was cleaned or left out.");
    ASSERT_NE(keep.view.keepInspector(), nullptr);
    EXPECT_EQ(keep.view.pane()->selectedID(), "keep-0");
    EXPECT_EQ(keep.view.keepInspector()->pathLabel()->text(), "~/.ssh");
    // Only the second keep item was given a size, so its 2048 bytes are also the whole size of the
    // view.
    EXPECT_EQ(keep.view.rows()->index(1).data(PlanListModel::SizeRole).toString(),
              formatByteCount(2048));
    EXPECT_FALSE(keep.view.rows()->index(0).data(PlanListModel::HasTickRole).toBool());
    EXPECT_EQ(keep.view.sizeLabel()->text(), formatByteCount(2048));

    // A plan that keeps nothing: an empty list, not an empty state.
    f.show(Json::array({ScannedPlan::action("npm-cache", "safe", true, 2000,
                                            ScannedPlan::command("npm.cache_clean"))}));
    // The keep view is still shown and follows the new plan, which keeps nothing: the list stays,
    // empty, and its inspector shows nothing.
    settle(2);
    EXPECT_TRUE(keep.view.pane()->isShowingList());
    EXPECT_EQ(keep.view.rows()->rowCount(), 0);
    EXPECT_FALSE(keep.view.keepInspector()->isShowingItem());
}

// The pane keeps its selected id through a search that hides the row and through a plan that drops
// it. The inspector shows the action only while the plan still holds it.
TEST(PlanListView, TheSelectionStaysThroughSearchesAndLeavesWithThePlan) {
    SafePlan f;
    ShownView shown(f.model(), PlanGroup::Safe);
    PlanListView& view = shown.view;
    view.list()->setCurrentIndex(view.rows()->index(view.rows()->rowOf("npm-cache")));
    EXPECT_EQ(view.pane()->selectedID(), "npm-cache");
    // A search that hides the selected row keeps it in the inspector.
    f.model().setSearchText("thumb");
    settle(2);
    EXPECT_EQ(rowIds(view), QStringList{"thumbnails"});
    EXPECT_EQ(view.pane()->selectedID(), "npm-cache");
    EXPECT_TRUE(view.planInspector()->isShowingAction());
    EXPECT_EQ(view.planInspector()->titleLabel()->text(), "npm cache");
    f.model().setSearchText({});
    settle(2);
    // Clearing the search makes npm-cache the list's current row again.
    EXPECT_EQ(view.list()->currentIndex().row(), view.rows()->rowOf("npm-cache"));

    // A tick made elsewhere shows in the row, the subtitle and the footer.
    f.model().setTicked(f.action("npm-cache"), false);
    settle(2);
    EXPECT_FALSE(view.rows()->isTicked(view.rows()->rowOf("npm-cache")));
    // With npm-cache unticked, only thumbnails counts.
    EXPECT_TRUE(view.pane()->header()->subtitleLabel()->text().endsWith(" 1 of 6 ticked."));
    EXPECT_EQ(view.footer()->summaryLabel()->text(), "1 ticked");

    // Rebuilt without the selected action: the inspector has nothing to show.
    f.show(Json::array({ScannedPlan::action("thumbnails", "safe", true, 3000,
                                            ScannedPlan::paths("delete", {f.thumbnails}))}));
    settle(2);
    EXPECT_EQ(rowIds(view), QStringList{"thumbnails"});
    // The selected id survives the rebuild even though no row carries it any more.
    EXPECT_EQ(view.pane()->selectedID(), "npm-cache");
    EXPECT_FALSE(view.planInspector()->isShowingAction());
    EXPECT_EQ(view.planInspector()->emptyState()->title(), "Nothing selected");
}

// Through DetailView, each sidebar plan group brings in a PlanListView with that group's first row
// selected, not the row that was picked in the group before.
TEST(PlanListView, ANewGroupSelectsItsFirstRow) {
    SafePlan f;
    DetailView detail(f.model());
    detail.resize(1100, 700);
    detail.show();
    f.model().setSelection(SidebarItem::planGroup(PlanGroup::Safe));
    settle(2);
    auto* safe = qobject_cast<PlanListView*>(detail.pane());
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->pane()->selectedID(), "thumbnails");
    // Row 1 is npm-cache, chosen by hand before the group changes.
    safe->list()->setCurrentIndex(safe->rows()->index(1));
    EXPECT_EQ(safe->pane()->selectedID(), "npm-cache");

    f.model().setSelection(SidebarItem::planGroup(PlanGroup::Low));
    settle(2);
    auto* low = qobject_cast<PlanListView*>(detail.pane());
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->group(), PlanGroup::Low);
    // low-one is the Low group's only row, so it is selected even though it is not ticked.
    EXPECT_EQ(low->pane()->selectedID(), "low-one");

    // A group the plan has nothing in shows its own empty state.
    f.model().setSelection(SidebarItem::planGroup(PlanGroup::High));
    settle(2);
    auto* high = qobject_cast<PlanListView*>(detail.pane());
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->pane()->emptyState()->title(), "Nothing here");
    // An empty group offers a scan button.
    EXPECT_NE(high->scanButton(), nullptr);
}

// Plan texts holding markup, line breaks and a 10000-character title are shown exactly as written,
// and an open target naming a desktop id with no entry opens nothing.
TEST(PlanListView, PlanTextsFromOutsideShowLiterally) {
    ScannedPlan f;
    const QString thumbnails = f.known("thumbnails.cache");
    const QString html = QStringLiteral("<b>Bold</b> & <img src=x>");
    const QString broken = QStringLiteral("First line\nsecond\r\nthird");
    const QString longTitle = QString(10000, QLatin1Char('W'));
    f.show(Json::array({
        ScannedPlan::action("html", "safe", true, 1, ScannedPlan::paths("delete", {thumbnails}),
                            html),
        ScannedPlan::action("lines", "safe", false, 1, ScannedPlan::command("npm.cache_clean"),
                            broken),
        ScannedPlan::action("long", "safe", false, 1,
                            ScannedPlan::open("org.example.Missing", {"Step & go"}), longTitle),
    }));
    ShownView shown(f.model(), PlanGroup::Safe);
    PlanListView& view = shown.view;
    // All three are safe actions, kept in plan order.
    ASSERT_EQ(rowIds(view), (QStringList{"html", "lines", "long"}));
    EXPECT_EQ(view.rows()->index(0).data(Qt::DisplayRole).toString(), html);
    EXPECT_EQ(view.rows()->index(0).data(Qt::AccessibleTextRole).toString(), "Tick " + html);
    // Painting every row (long and broken texts elided on one line) works.
    EXPECT_FALSE(view.grab().isNull());
    EXPECT_EQ(view.planInspector()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.planInspector()->titleLabel()->text(), html);
    // The html action was preselected and tickable, so the inspector's line reads as ticked.
    EXPECT_TRUE(view.planInspector()->tickText()->text().startsWith("<b>Ticked.</b> "));

    // A hostile open target: an unknown desktop id opens nothing.
    view.list()->setCurrentIndex(view.rows()->index(2));
    // Only the test's own folder is searched, and it holds no org.example.Missing entry.
    view.planInspector()->setApplicationFolders({f.fixture().home().root() + "/applications"});
    ASSERT_TRUE(view.planInspector()->openButton()->isVisibleTo(view.planInspector()));
    view.planInspector()->openButton()->click();
    // No call at all was made: not a launch, a reveal or a URL open.
    EXPECT_TRUE(f.fixture().desktop().calls.isEmpty());
}

// A large plan: a tick repaints one row and leaves the list where it was.
TEST(PlanListView, ATickInALargePlanChangesOneRowAndKeepsTheScroll) {
    // 2000 safe actions, each with its own path under ~/.cache and a size of 1000 plus its index.
    FixtureModel fixture;
    AppModel& model = fixture.started();
    const QString home = fixture.home().home();
    AIPlan plan;
    for (int i = 0; i < 2000; ++i) {
        AIAction action;
        action.id = QStringLiteral("action-%1").arg(i);
        action.title = QStringLiteral("Cache %1").arg(i);
        action.group = PlanGroup::Safe;
        action.bytes = 1000 + i;
        action.operation =
            AIAction::Operation::Delete{{home + QStringLiteral("/.cache/c%1").arg(i)}, false};
        plan.actions << action;
    }
    model.showPlan(plan, {}, false);
    ShownView shown(model, PlanGroup::Safe);
    PlanListView& view = shown.view;
    ASSERT_EQ(view.rows()->rowCount(), 2000);
    // Row 1500 goes to the top, so row 1502 is just below it.
    view.list()->scrollTo(view.rows()->index(1500), QAbstractItemView::PositionAtTop);
    settle(2);
    const int scroll = view.list()->verticalScrollBar()->value();
    // A non-zero position shows the scroll happened, so an unchanged value later means the tick
    // kept it.
    ASSERT_GT(scroll, 0);

    QSignalSpy changed(view.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(view.rows(), &QAbstractItemModel::layoutChanged);
    const int row = 1502;
    // Clicks the box of row 1502 inside the scrolled viewport.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.checkboxRect(row).center());
    settle(2);
    EXPECT_TRUE(model.tessary().ticks().contains("action-1502"));
    // Exactly one dataChanged, for that row alone, and no reset or layout change that could move
    // the list.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), row);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), row);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    // The scroll bar's value is unchanged after the tick.
    EXPECT_EQ(view.list()->verticalScrollBar()->value(), scroll);

    // A tick made elsewhere, far from the view: one row again.
    model.setTicked(*model.tessary().plan()->action("action-3"), true);
    // Row 3 lies far above the view, yet its change still arrives as a single signal for that one
    // row.
    settle(2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(view.list()->verticalScrollBar()->value(), scroll);
}

} // namespace
