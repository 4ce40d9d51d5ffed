// Rows without the mouse: Space toggles the current row's pick or tick in
// every list that has them, Space or Return presses clickable rows and
// cards, and the arrows move through lists; the model follows.
#include "AppsFixture.h"
#include "FocusRound.h"
#include "KnownReport.h"
#include "ScannedPlan.h"
#include "Settle.h"
#include "screens/apps/AppListModel.h"
#include "screens/apps/AppTexts.h"
#include "screens/apps/AppsView.h"
#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/home/HomeView.h"
#include "screens/home/PlanSummary.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/SectionedListModel.h"
#include "screens/plan/KeepInspector.h"
#include "screens/plan/PlanInspector.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/TickedView.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// The first item of the scan that can be picked.
CleanupItem pickable(AppModel& model) {
    // Groups are walked in RiskGroup::allCases order and each group's items in plan order; the
    // first item whose disposal is not manual wins. The "Space picks" case calls this twice, once
    // to build the view and again in `after`, so both calls must see the same plan to return the
    // same item.
    for (const RiskGroup group : RiskGroup::allCases())
        for (const CleanupItem& item : model.plan().itemsIn(group))
            if (!item.disposal.isManual())
                return item;
    // ADD_FAILURE records the failure but does not leave the test, so the caller still receives
    // the default item below and carries on.
    ADD_FAILURE() << "nothing to pick";
    return {};
}

// Makes the list's first real row current (section titles are skipped).
QWidget* currentRow(QListView* list, bool skipSections = false) {
    // Without skipSections, row 0 is made current whatever it holds. The review and ticked lists
    // pass true so that a section title row is never the one that takes the key. If no row
    // qualifies, nothing becomes current.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (skipSections && index.data(SectionedListModel::IsSectionRole).toBool())
            continue;
        // Only the first qualifying row is set; the break stops the walk there.
        list->setCurrentIndex(index);
        break;
    }
    // The list itself is returned as the key target, because the list widget owns the current
    // index that Space acts on.
    return list;
}

// One parametrised case. The test uses its parts in order: before, makeView, target, key, then
// after, which must be false before the key and true once the key is pressed.
struct KeyRow {
    const char* name;
    // Brings the model to the state before the view is made.
    std::function<void(AppModel&)> before;
    // Returns a new widget that the test takes into a unique_ptr.
    std::function<QWidget*(AppModel&)> makeView;
    // The widget that takes the key, in the shown view.
    std::function<QWidget*(QWidget* view)> target;
    Qt::Key key;
    // What the model holds once the key is pressed.
    std::function<bool(AppModel&)> after;
    // On the cleanup road: a report of two items, no plan.
    bool cleanup = false;
};

// gtest finds this overload by argument lookup and prints a case by its name rather than by the
// bytes of the struct.
void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.name;
}

// The plan-road cases rely on "thumbnails" being the first row of the Safe list and starting
// ticked, and on "old-video" being the first row of the High list and starting unticked. The
// "already so" assertion in the test checks each of these before the key.
void showPlan(ScannedPlan& f) {
    using P = ScannedPlan;
    f.show(Json::array({
        P::action("thumbnails", "safe", true, 48'000'000,
                  P::paths("delete", {f.known("thumbnails.cache")}), "Thumbnail cache"),
        P::action("old-video", "high", false, 150'000'000,
                  P::paths("trash", {f.home() + "/Movies/holiday.mkv"}), "A holiday video"),
    }));
}

// Looks the id up in the set that tessary().ticks() returns.
bool ticked(AppModel& model, const char* id) {
    return model.tessary().ticks().contains(QLatin1String(id));
}

// Built once and returned by reference, so ValuesIn copies from the same list on every call. None
// of the lambdas capture anything, so sharing them across cases carries no state.
const QList<KeyRow>& keyRows() {
    static const QList<KeyRow> rows = {
        {"Space picks a cleanup row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* {
             // The pickable item's own group is shown so that the item is in this list; `after`
             // finds the same item again by walking the unchanged plan.
             return new CleanupListView(model, ListContent::ofGroup(pickable(model).group));
         },
         [](QWidget* view) { return currentRow(static_cast<CleanupListView*>(view)->list()); },
         Qt::Key_Space, [](AppModel& model) { return model.picks().contains(pickable(model).id); },
         true},
        {"Space unpicks a row of the review",
         [](AppModel& model) { model.setPicked(pickable(model), true); },
         [](AppModel& model) -> QWidget* { return new ReviewView(model); },
         [](QWidget* view) { return currentRow(static_cast<ReviewView*>(view)->list(), true); },
         Qt::Key_Space, [](AppModel& model) { return model.picks().isEmpty(); }, true},
        {"Space ticks a plan row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new PlanListView(model, PlanGroup::High); },
         [](QWidget* view) { return currentRow(static_cast<PlanListView*>(view)->list()); },
         Qt::Key_Space, [](AppModel& model) { return ticked(model, "old-video"); }},
        {"Space unticks a plan row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new PlanListView(model, PlanGroup::Safe); },
         [](QWidget* view) { return currentRow(static_cast<PlanListView*>(view)->list()); },
         Qt::Key_Space, [](AppModel& model) { return !ticked(model, "thumbnails"); }},
        {"Space unticks a row of the ticked review", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new TickedView(model); },
         [](QWidget* view) { return currentRow(static_cast<TickedView*>(view)->list(), true); },
         Qt::Key_Space, [](AppModel& model) { return !ticked(model, "thumbnails"); }},
        {"Return presses a plan summary row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new PlanSummary(model); },
         [](QWidget* view) -> QWidget* { return static_cast<PlanSummary*>(view)->rows().value(0); },
         Qt::Key_Return,
         [](AppModel& model) {
             // Pressing the first summary row must select the Safe plan group. If the summary has
             // no rows, rows().value(0) yields nullptr, which the test's ASSERT_NE catches.
             return model.selection() == SidebarItem::planGroup(PlanGroup::Safe);
         }},
        {"Space presses a plan summary row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new PlanSummary(model); },
         [](QWidget* view) -> QWidget* { return static_cast<PlanSummary*>(view)->rows().value(0); },
         Qt::Key_Space,
         [](AppModel& model) {
             // The same outcome as the Return case; Space and Return must agree.
             return model.selection() == SidebarItem::planGroup(PlanGroup::Safe);
         }},
    };
    return rows;
}

class KeyboardRowsTest : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyboardRowsTest, TheModelFollowsTheKey) {
    // Only one of the two fixtures is ever built; std::optional keeps the other unconstructed.
    std::optional<FixtureModel> typical;
    std::optional<ScannedPlan> planned;
    if (GetParam().cleanup)
        typical.emplace();
    else
        showPlan(planned.emplace());
    // On the cleanup road the fixture is started first; on the plan road the ScannedPlan already
    // holds the shown plan.
    AppModel& model = typical ? typical->started() : planned->model();
    // The cleanup road gets two items: a safe delete of 50'000'000 and a medium trash of
    // 300'000'000.
    if (typical)
        model.applyReport(knownReport(*typical, {{"safe", "delete", ".cache/alpha", 50'000'000},
                                                 {"medium", "trash", "Data/a", 300'000'000}}));
    // Runs before the view exists, so the view reads the prepared state when it is built.
    GetParam().before(model);
    // Declared after the fixtures, so the view is destroyed before the model it reads.
    std::unique_ptr<QWidget> view(GetParam().makeView(model));
    view->resize(1100, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Making the view the active window lets focus and key events reach the target.
    QApplication::setActiveWindow(view.get());
    settle();
    // If the model already held the expected state, the key would prove nothing.
    ASSERT_FALSE(GetParam().after(model)) << "already so before the key";
    QWidget* target = GetParam().target(view.get());
    ASSERT_NE(target, nullptr);
    // Focus must sit on the target, or keyClick's event would not reach the widget's key handling
    // as a real press would.
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, GetParam().key);
    // Lets queued work finish so that the model has changed before `after` is checked.
    settle();
    EXPECT_TRUE(GetParam().after(model));
}

// Each case is named from its row's name through caseName.
INSTANTIATE_TEST_SUITE_P(Rows, KeyboardRowsTest, testing::ValuesIn(keyRows()),
                         [](const testing::TestParamInfo<KeyRow>& info) {
                             return caseName(info.param.name);
                         });

// Home's rows and cards are pressed by Space and Return alike.
TEST(KeyboardRows, HomeRowsAndCardsAnswerSpaceAndReturn) {
    ScannedPlan planned;
    AppModel& model = planned.model();
    HomeView home(model);
    home.resize(1100, 800);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    QApplication::setActiveWindow(&home);
    settle();
    // Risk rows and cards are checked together; both are ClickableRow.
    QList<ClickableRow*> buttons = home.riskRowButtons();
    buttons << home.cardButtons();
    ASSERT_FALSE(buttons.isEmpty());
    for (ClickableRow* button : buttons) {
        // Hidden buttons cannot be clicked or focused by a user, so they are skipped.
        if (!button->isVisibleTo(&home))
            continue;
        SCOPED_TRACE(button->accessibleName().toStdString());
        // What a click selects is what each key selects.
        model.setSelection(SidebarItem::home());
        // A mouse click sets the reference: whatever it selects is what each key must select.
        QTest::mouseClick(button, Qt::LeftButton);
        const std::optional<SidebarItem> clicked = model.selection();
        // The click must have moved the selection away from Home, or the key comparison below
        // would pass trivially.
        ASSERT_TRUE(clicked.has_value());
        ASSERT_NE(*clicked, SidebarItem::home());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            // Resetting to Home before each key means a key cannot pass by inheriting the previous
            // key's selection.
            model.setSelection(SidebarItem::home());
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            EXPECT_EQ(model.selection(), clicked) << QTest::toString(key);
        }
    }
}

} // namespace

namespace {

// The arrows move the selection down a plan list, and the inspector with it.
TEST(KeyboardRows, ArrowsMoveThroughAPlanList) {
    // Two Safe actions: thumbnails (third argument true) and npm-cache (false).
    ScannedPlan planned;
    using P = ScannedPlan;
    planned.show(Json::array({
        P::action("thumbnails", "safe", true, 48'000'000,
                  P::paths("delete", {planned.known("thumbnails.cache")}), "Thumbnail cache"),
        P::action("npm-cache", "safe", false, 10'000'000, P::command("npm.cache_clean"),
                  "npm download cache"),
    }));
    PlanListView view(planned.model(), PlanGroup::Safe);
    view.resize(1100, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::setActiveWindow(&view);
    settle();
    ASSERT_EQ(view.rows()->rowCount(), 2);
    // With no key pressed yet, the first row is already selected.
    ASSERT_EQ(view.pane()->selectedID(), view.rows()->idAt(0));
    view.list()->setFocus(Qt::TabFocusReason);
    // Down moves from row 0 to row 1, and Up then returns to row 0.
    QTest::keyClick(view.list(), Qt::Key_Down);
    settle();
    EXPECT_EQ(view.pane()->selectedID(), view.rows()->idAt(1));
    QTest::keyClick(view.list(), Qt::Key_Up);
    settle();
    EXPECT_EQ(view.pane()->selectedID(), view.rows()->idAt(0));
    // Moving never ticks.
    EXPECT_FALSE(ticked(planned.model(), "npm-cache"));
}

} // namespace

namespace {

// A list the arrows move through, with what its inspector shows.
struct ArrowList {
    // The fixture behind the model; it goes after the view.
    std::shared_ptr<void> owner;
    // Not owning; the model lives inside `owner`.
    AppModel* model = nullptr;
    std::unique_ptr<QWidget> view;
    // Pane and list belong to the view and are valid only while `view` lives.
    ListPane* pane = nullptr;
    QListView* list = nullptr;
    // The id that the pane should report as selected when `row` is current.
    std::function<QString(int row)> idAt;
    // The title the inspector shows for a row, and the one it shows now
    // (empty while it shows nothing).
    std::function<QString(int row)> titleAt;
    std::function<QString()> inspected;
};

struct ArrowRow {
    const char* name;
    // Builds a fresh list, with its own fixture, for each case.
    std::function<ArrowList()> make;
};

void PrintTo(const ArrowRow& row, std::ostream* out) {
    *out << row.name;
}

// The parts every list view has; the row's own functions are set after.
template <typename View>
ArrowList arrowsIn(std::shared_ptr<void> owner, AppModel& model, View* view) {
    // Fills the parts shared by every view type; View must offer pane() and list(). The view
    // pointer is taken into out.view here.
    ArrowList out;
    out.owner = std::move(owner);
    out.model = &model;
    out.view.reset(view);
    out.pane = view->pane();
    out.list = view->list();
    return out;
}

ArrowList cleanupList() {
    // Shared so that the ArrowList keeps the fixture alive for as long as the view.
    auto fixture = std::make_shared<FixtureModel>();
    AppModel& model = fixture->started();
    // Three rows of one group, the last one done by hand (no pick box).
    model.applyReport(knownReport(
        *fixture,
        {{"safe", "delete", ".cache/alpha", 50'000'000, std::nullopt, QStringLiteral("Alpha")},
         {"safe", "delete", ".cache/beta", 40'000'000, std::nullopt, QStringLiteral("Beta")},
         {"safe", "open", ".cache/gamma", 30'000'000, std::nullopt, QStringLiteral("Gamma")}}));
    // All three items are "safe" and are shown as one UsuallySafe list, so there are three rows to
    // move through.
    auto* view = new CleanupListView(model, ListContent::ofGroup(RiskGroup::UsuallySafe));
    ArrowList out = arrowsIn(fixture, model, view);
    out.idAt = [view](int row) { return view->rows()->itemAt(row).id; };
    out.titleAt = [view](int row) { return view->rows()->itemAt(row).name; };
    // An empty string stands for "showing nothing", so a row whose name is shown never matches it
    // by accident.
    out.inspected = [view] {
        ItemInspector* inspector = view->inspector();
        return inspector->isShowingItem() ? inspector->nameLabel()->text() : QString();
    };
    return out;
}

ArrowList appsList() {
    // fixture is declared before apps, so it is built first and AppsFixture receives an already
    // constructed fixture.
    struct Owner {
        FixtureModel fixture;
        AppsFixture apps{fixture};
    };
    auto owner = std::make_shared<Owner>();
    AppModel& model = owner->fixture.started();
    // The fixture is started before the apps are applied to its model.
    owner->apps.apply();
    auto* view = new AppsView(model);
    ArrowList out = arrowsIn(owner, model, view);
    out.idAt = [view](int row) { return view->rows()->rows().at(row).path; };
    // Captures the model by reference; it lives in the Owner that the ArrowList keeps alive.
    out.titleAt = [&model](int row) { return AppTexts::shownName(model.visibleApps().at(row)); };
    out.inspected = [view] {
        AppInspector* inspector = view->inspector();
        return inspector->isShowingApp() ? inspector->nameLabel()->text() : QString();
    };
    return out;
}

// Three Safe actions and two keep entries, so both the Safe and the Keep lists have at least two
// rows.
ArrowList planList(PlanGroup group) {
    auto planned = std::make_shared<ScannedPlan>();
    using P = ScannedPlan;
    planned->show(
        Json::array({
            P::action("thumbnails", "safe", true, 48'000'000,
                      P::paths("delete", {planned->known("thumbnails.cache")}), "Thumbnail cache"),
            P::action("npm-cache", "safe", false, 10'000'000, P::command("npm.cache_clean"),
                      "npm download cache"),
            P::action("pnpm-store", "safe", false, 5'000'000, P::command("pnpm.store_prune"),
                      "pnpm store"),
        }),
        Json::array({P::keep("Photos library", "Your photos."),
                     P::keep("Mail", "Your mail.", planned->home() + "/Mail", 2'000'000)}));
    AppModel& model = planned->model();
    auto* view = new PlanListView(model, group);
    ArrowList out = arrowsIn(planned, model, view);
    out.idAt = [view](int row) { return view->rows()->idAt(row); };
    // Keep rows have their own inspector and label; every other group uses the plan inspector and
    // the action's title.
    if (group == PlanGroup::Keep) {
        out.titleAt = [view](int row) { return view->rows()->keep().at(row).label; };
        out.inspected = [view] {
            KeepInspector* inspector = view->keepInspector();
            return inspector->isShowingItem() ? inspector->labelText()->text() : QString();
        };
    } else {
        out.titleAt = [view](int row) { return view->rows()->actions().at(row).title; };
        out.inspected = [view] {
            PlanInspector* inspector = view->planInspector();
            return inspector->isShowingAction() ? inspector->titleLabel()->text() : QString();
        };
    }
    return out;
}

const QList<ArrowRow>& arrowRows() {
    static const QList<ArrowRow> rows = {
        {"cleanup list", cleanupList},
        {"Apps list", appsList},
        {"plan group", [] { return planList(PlanGroup::Safe); }},
        {"keep group", [] { return planList(PlanGroup::Keep); }},
    };
    return rows;
}

class KeyboardArrowsTest : public testing::TestWithParam<ArrowRow> {};

// Down and Up move the selection one row, the inspector with it, and stop at
// either end; moving never picks or ticks.
TEST_P(KeyboardArrowsTest, ArrowsMoveTheSelectionAndTheInspectorFollows) {
    ArrowList shown = GetParam().make();
    shown.view->resize(1100, 700);
    shown.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.view.get()));
    QApplication::setActiveWindow(shown.view.get());
    settle();
    const int count = shown.list->model()->rowCount();
    // Moving needs at least two rows; a single row would leave nothing to test.
    ASSERT_GE(count, 2);
    // The pick and tick sets are copied here so that the end of the test can check that moving
    // changed neither.
    const QSet<QString> picks = shown.model->picks();
    const QSet<QString> ticks = shown.model->tessary().ticks();

    // Four views of the same position must agree: the pane's selected id, the list's current row,
    // a single selected index and the inspector's title. An ASSERT inside the lambda returns only
    // from the lambda.
    auto expectAt = [&](int row, const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shown.pane->selectedID(), std::optional(shown.idAt(row)));
        EXPECT_EQ(shown.list->currentIndex().row(), row);
        const QModelIndexList selected = shown.list->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), row);
        EXPECT_EQ(shown.inspected(), shown.titleAt(row));
    };
    auto press = [&](Qt::Key key, int row) {
        QTest::keyClick(shown.list, key);
        settle();
        expectAt(row, (key == Qt::Key_Down ? "Down to row " : "Up to row ") + std::to_string(row));
    };

    // Checked before focus is given, so the first row must be selected from the start.
    expectAt(0, "first shown");
    shown.list->setFocus(Qt::TabFocusReason);
    // With count 3, Down visits rows 1 and 2, a further Down stays at 2, Up visits 1 and 0, and a
    // final Up stays at 0.
    for (int row = 1; row < count; ++row)
        press(Qt::Key_Down, row);
    press(Qt::Key_Down, count - 1); // the last row stays
    for (int row = count - 2; row >= 0; --row)
        press(Qt::Key_Up, row);
    press(Qt::Key_Up, 0); // so does the first
    // Neither moving down nor moving up may change picks or ticks.
    EXPECT_EQ(shown.model->picks(), picks);
    EXPECT_EQ(shown.model->tessary().ticks(), ticks);
}

INSTANTIATE_TEST_SUITE_P(Lists, KeyboardArrowsTest, testing::ValuesIn(arrowRows()),
                         [](const testing::TestParamInfo<ArrowRow>& info) {
                             return caseName(info.param.name);
                         });

} // namespace
