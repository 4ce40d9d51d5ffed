// Rows without the mouse: Space toggles the current row's pick or tick in
// every list that has them, and Space or Return presses clickable rows and
// cards; the model follows.
#include "KnownReport.h"
#include "ScannedPlan.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ListPane.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/cleanup/SectionedListModel.h"
#include "screens/main/ClickableRow.h"
#include "screens/main/HomeView.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/PlanSummary.h"
#include "screens/plan/TickedView.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The first item of the scan that can be picked.
CleanupItem pickable(AppModel& model) {
    for (const RiskGroup group : RiskGroup::allCases())
        for (const CleanupItem& item : model.plan().itemsIn(group))
            if (!item.disposal.isManual())
                return item;
    ADD_FAILURE() << "nothing to pick";
    return {};
}

// Makes the list's first real row current (section titles are skipped).
QWidget* currentRow(QListView* list, bool skipSections = false) {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (skipSections && index.data(SectionedListModel::IsSectionRole).toBool())
            continue;
        list->setCurrentIndex(index);
        break;
    }
    return list;
}

struct KeyRow {
    const char* name;
    // Brings the model to the state before the view is made.
    std::function<void(AppModel&)> before;
    std::function<QWidget*(AppModel&)> makeView;
    // The widget that takes the key, in the shown view.
    std::function<QWidget*(QWidget* view)> target;
    Qt::Key key;
    // What the model holds once the key is pressed.
    std::function<bool(AppModel&)> after;
    // On the cleanup road: a report of two items, no plan.
    bool cleanup = false;
};

void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.name;
}

void showPlan(ScannedPlan& f) {
    using P = ScannedPlan;
    f.show(Json::array({
        P::action("thumbnails", "safe", true, 48'000'000,
                  P::paths("delete", {f.known("thumbnails.cache")}), "Thumbnail cache"),
        P::action("old-video", "high", false, 150'000'000,
                  P::paths("trash", {f.home() + "/Movies/holiday.mkv"}), "A holiday video"),
    }));
}

bool ticked(AppModel& model, const char* id) {
    return model.tessary().ticks().contains(QLatin1String(id));
}

const QList<KeyRow>& keyRows() {
    static const QList<KeyRow> rows = {
        {"Space picks a cleanup row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* {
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
             return model.selection() == SidebarItem::planGroup(PlanGroup::Safe);
         }},
        {"Space presses a plan summary row", [](AppModel&) {},
         [](AppModel& model) -> QWidget* { return new PlanSummary(model); },
         [](QWidget* view) -> QWidget* { return static_cast<PlanSummary*>(view)->rows().value(0); },
         Qt::Key_Space,
         [](AppModel& model) {
             return model.selection() == SidebarItem::planGroup(PlanGroup::Safe);
         }},
    };
    return rows;
}

class KeyboardRowsTest : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyboardRowsTest, TheModelFollowsTheKey) {
    std::optional<FixtureModel> typical;
    std::optional<ScannedPlan> planned;
    if (GetParam().cleanup)
        typical.emplace();
    else
        showPlan(planned.emplace());
    AppModel& model = typical ? typical->started() : planned->model();
    if (typical)
        model.applyReport(knownReport(*typical, {{"safe", "delete", ".cache/alpha", 50'000'000},
                                                 {"medium", "trash", "Data/a", 300'000'000}}));
    GetParam().before(model);
    std::unique_ptr<QWidget> view(GetParam().makeView(model));
    view->resize(1100, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::setActiveWindow(view.get());
    settle();
    ASSERT_FALSE(GetParam().after(model)) << "already so before the key";
    QWidget* target = GetParam().target(view.get());
    ASSERT_NE(target, nullptr);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, GetParam().key);
    settle();
    EXPECT_TRUE(GetParam().after(model));
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyboardRowsTest, testing::ValuesIn(keyRows()),
                         [](const testing::TestParamInfo<KeyRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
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
    QList<ClickableRow*> buttons = home.riskRowButtons();
    buttons << home.cardButtons();
    ASSERT_FALSE(buttons.isEmpty());
    for (ClickableRow* button : buttons) {
        if (!button->isVisibleTo(&home))
            continue;
        SCOPED_TRACE(button->accessibleName().toStdString());
        // What a click selects is what each key selects.
        model.setSelection(SidebarItem::home());
        QTest::mouseClick(button, Qt::LeftButton);
        const std::optional<SidebarItem> clicked = model.selection();
        ASSERT_TRUE(clicked.has_value());
        ASSERT_NE(*clicked, SidebarItem::home());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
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
    ASSERT_EQ(view.pane()->selectedID(), view.rows()->idAt(0));
    view.list()->setFocus(Qt::TabFocusReason);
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
