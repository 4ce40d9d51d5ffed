// The keyboard round of the window on the cleanup road: Tab from the search
// field reaches every enabled control once, in reading order.
#include "FixtureModel.h"
#include "FocusRound.h"
#include "ScannedPlan.h"
#include "screens/apps/AppsView.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/history/HistoryView.h"
#include "screens/home/HomeView.h"
#include "screens/home/PlanStartHere.h"
#include "screens/home/StartHere.h"
#include "screens/panes/ListPane.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/TickedView.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Where a control stands in the window's reading order.
enum class Region { Toolbar, Sidebar, Pane, Inspector, Footer };

// Indexes by the enum's value, so the names must keep the order of Region.
const char* regionName(Region region) {
    static const char* names[] = {"toolbar", "sidebar", "pane", "inspector", "footer"};
    return names[int(region)];
}

// The parts of the detail pane counted apart from it; a null member means the screen has none, and
// its widgets count as Pane.
struct Columns {
    QWidget* inspector = nullptr;
    QWidget* footer = nullptr;
};

// One screen state to round, with how to reach it and how to split its pane.
struct FocusRow {
    const char* name;
    // Brings the started model to the state (the window shows it).
    std::function<void(AppModel&)> setUp;
    // The inspector column and footer of the pane on screen.
    std::function<Columns(QWidget* pane)> columns;
    // A stored cleanup that moved something to the Trash.
    bool withHistory = false;
    // A personal plan for the scanned fake home is on screen.
    bool withPlan = false;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const FocusRow& row, std::ostream* out) {
    *out << row.name;
}

// Looks for a ListPane anywhere under the pane; with none, both columns are null.
Columns listColumns(QWidget* pane) {
    auto* list = pane->findChild<ListPane*>();
    return list ? Columns{list->inspector(), list->footer()} : Columns{};
}

// Picks the first item of the group that is not manual. A group with only manual items fails the
// case without stopping it.
void pickFirst(AppModel& model, RiskGroup group) {
    const QList<CleanupItem> items = model.plan().itemsIn(group);
    for (const CleanupItem& item : items)
        if (!item.disposal.isManual()) {
            model.setPicked(item, true);
            return;
        }
    ADD_FAILURE() << "nothing to pick in " << group.title().toStdString();
}

// Only a pane that is itself a PlanListView has plan columns.
Columns planColumns(QWidget* pane) {
    auto* view = qobject_cast<PlanListView*>(pane);
    if (!view)
        return {};
    return Columns{view->pane()->inspector(), view->pane()->footer()};
}

Columns noColumns(QWidget*) {
    return {};
}

// Selects a row of the plan group on screen, as a click on it does.
void inspect(AppModel& model, PlanGroup group, const QString& id) {
    model.setSelection(SidebarItem::planGroup(group));
    // The window makes the pane on a later turn.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        // Looks through every widget for a visible PlanListView of that group, and selects the row
        // in the first one found.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* plan = qobject_cast<PlanListView*>(widget);
                plan && plan->group() == group && plan->isVisible()) {
                plan->pane()->setSelectedID(id);
                return;
            }
    }
    // Reached when no such pane appears within five turns of the event loop.
    ADD_FAILURE() << "no plan pane on screen";
}

// A plan with a row of each kind: ticked, tool, review, open-it, personal, kept.
void showPlan(ScannedPlan& f) {
    using P = ScannedPlan;
    f.show(
        Json::array({
            P::action("thumbnails", "safe", true, 48'000'000,
                      P::paths("delete", {f.known("thumbnails.cache")}), "Thumbnail cache"),
            P::action("npm-cache", "safe", true, 310'000'000, P::command("npm.cache_clean"),
                      "npm download cache"),
            P::action("zoom", "medium", false, 1'200'000'000,
                      P::paths("review", {f.known("zoom.recordings")}), "Zoom recordings"),
            P::action("open-app", "medium", false, std::nullopt,
                      P::open("https://example.org/help", {"Open the app's settings."}),
                      "Clear the app's own cache"),
            P::action("old-video", "high", false, 150'000'000,
                      P::paths("trash", {f.home() + "/Movies/holiday.mkv"}), "A holiday video"),
            // Personal and for good: its tick brings up the "I understand" box.
            P::action("pip-cache", "high", false, 90'000'000, P::command("pip.cache_purge"),
                      "pip download cache"),
        }),
        Json::array({P::keep("SSH keys", "They let you log in elsewhere.", f.home() + "/.ssh")}));
}

const QList<FocusRow>& focusRows() {
    // Built once on the first call and shared by the instantiation below.
    static const QList<FocusRow> rows = {
        {"home", [](AppModel&) {},
         [](QWidget* pane) {
             auto* home = qobject_cast<HomeView*>(pane);
             // On home the start panel stands in the inspector column, and there is no footer.
             return Columns{home ? static_cast<QWidget*>(home->startHere()) : nullptr, nullptr};
         }},
        {"usually-safe list",
         [](AppModel& model) { model.setSelection(SidebarItem::group(RiskGroup::UsuallySafe)); },
         listColumns},
        {"could-hold-your-data list with a pick",
         [](AppModel& model) {
             // The pick is made before the list is selected, so the list shows it when it opens.
             pickFirst(model, RiskGroup::YourData);
             model.setSelection(SidebarItem::group(RiskGroup::YourData));
         },
         listColumns},
        {"review with a risky pick",
         [](AppModel& model) {
             pickFirst(model, RiskGroup::UsuallySafe);
             pickFirst(model, RiskGroup::YourData);
             model.setSelection(SidebarItem::picked());
         },
         listColumns},
        {"review with safe picks only",
         [](AppModel& model) {
             pickFirst(model, RiskGroup::UsuallySafe);
             model.setSelection(SidebarItem::picked());
         },
         listColumns},
        {"history with the Trash banner",
         [](AppModel& model) { model.setSelection(SidebarItem::history()); }, noColumns, true},
        {"apps with the inspector",
         [](AppModel& model) { model.setSelection(SidebarItem::apps()); },
         [](QWidget* pane) {
             auto* apps = qobject_cast<AppsView*>(pane);
             return apps ? Columns{apps->pane()->inspector(), apps->pane()->footer()} : Columns{};
         }},
        {"settings", [](AppModel& model) { model.setSelection(SidebarItem::settings()); },
         noColumns},
        {"system data", [](AppModel& model) { model.setSelection(SidebarItem::systemData()); },
         noColumns},
        {"home with the plan", [](AppModel& model) { model.setSelection(SidebarItem::home()); },
         [](QWidget* pane) {
             auto* home = qobject_cast<HomeView*>(pane);
             return Columns{home ? static_cast<QWidget*>(home->planStartHere()) : nullptr, nullptr};
         },
         false, true},
        {"plan safe group with its inspector and ticked footer",
         [](AppModel& model) { model.setSelection(SidebarItem::planGroup(PlanGroup::Safe)); },
         planColumns, false, true},
        {"plan review action",
         [](AppModel& model) { inspect(model, PlanGroup::Medium, QStringLiteral("zoom")); },
         planColumns, false, true},
        {"plan action done in its app",
         [](AppModel& model) { inspect(model, PlanGroup::Medium, QStringLiteral("open-app")); },
         planColumns, false, true},
        {"plan keep group with the keep inspector",
         [](AppModel& model) { model.setSelection(SidebarItem::planGroup(PlanGroup::Keep)); },
         planColumns, false, true},
        {"ticked review", [](AppModel& model) { model.setSelection(SidebarItem::ticked()); },
         [](QWidget* pane) {
             auto* ticked = qobject_cast<TickedView*>(pane);
             // The ticked review has an inspector column but no footer.
             return ticked ? Columns{ticked->pane()->inspector(), nullptr} : Columns{};
         },
         false, true},
        {"ticked review with a personal tick",
         [](AppModel& model) {
             for (const AIAction& action : model.tessary().plan()->actions)
                 if (action.id == u"old-video")
                     model.setTicked(action, true);
             model.setSelection(SidebarItem::ticked());
         },
         [](QWidget* pane) {
             auto* ticked = qobject_cast<TickedView*>(pane);
             return ticked ? Columns{ticked->pane()->inspector(), nullptr} : Columns{};
         },
         false, true},
        {"ticked review with the I-understand box",
         [](AppModel& model) {
             bool found = false;
             for (const AIAction& action : model.tessary().plan()->actions)
                 if (action.id == u"pip-cache") {
                     model.setTicked(action, true);
                     found = true;
                 }
             // A non-fatal check: the row still rounds the window when the action is missing.
             EXPECT_TRUE(found) << "the plan checks dropped the for-good action";
             model.setSelection(SidebarItem::ticked());
         },
         [](QWidget* pane) {
             auto* ticked = qobject_cast<TickedView*>(pane);
             if (ticked) {
                 // Checked here because only this row needs the box on screen.
                 EXPECT_TRUE(ticked->understoodBox()->isVisibleTo(ticked));
             }
             return ticked ? Columns{ticked->pane()->inspector(), nullptr} : Columns{};
         },
         false, true},
    };
    return rows;
}

class FocusChainTest : public testing::TestWithParam<FocusRow> {};

TEST_P(FocusChainTest, TabGoesRoundTheWindowInReadingOrder) {
    // Exactly one of the two is made: the plan fixture for plan rows, a plain fixture with a
    // stored report otherwise.
    std::optional<FixtureModel> own;
    std::optional<ScannedPlan> planned;
    if (GetParam().withPlan) {
        planned.emplace();
        showPlan(*planned);
    } else {
        own.emplace();
        own->storeLastScan(QStringLiteral("report-typical.json"));
    }
    FixtureModel& fixture = planned ? planned->fixture() : *own;
    // Every row starts with one file in the Trash.
    fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    if (GetParam().withHistory) {
        CleanupRecord::Entry entry{QStringLiteral("library:/x"),
                                   QStringLiteral("Old notes"),
                                   QStringLiteral("~/x"),
                                   2'000'000,
                                   CleanupItem::Disposal::moveToTrash(),
                                   CleanupRecord::Outcome::done()};
        // The record is written into the fixture's data folder before the window is built.
        const AppFiles files(fixture.dataFolder());
        files.saveHistory({CleanupRecord::make(FixtureModel::fixedNow(), {entry})},
                          files.historyFile());
    }
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppModel& model = fixture.model();
    // The state is set only after the window is exposed, so the window follows each change the
    // model makes.
    GetParam().setUp(model);
    QApplication::setActiveWindow(&window);
    // Five turns of the event loop let the window rebuild the pane for the new selection.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    MainView* main = window.rootView()->mainView();
    ASSERT_NE(main, nullptr);
    QWidget* pane = main->detail()->pane();
    // The columns are taken from the pane on screen now, after setUp.
    const Columns columns = GetParam().columns(pane);

    // The sidebar is tested first. Anything else outside the detail view is toolbar. Within the
    // detail view the footer is tested before the inspector, and the rest is pane.
    const auto regionOf = [&](QWidget* widget) {
        if (main->sidebar()->isAncestorOf(widget))
            return Region::Sidebar;
        if (!main->detail()->isAncestorOf(widget))
            return Region::Toolbar;
        if (columns.footer && columns.footer->isAncestorOf(widget))
            return Region::Footer;
        if (columns.inspector && columns.inspector->isAncestorOf(widget))
            return Region::Inspector;
        return Region::Pane;
    };

    // Round the window from the search field.
    QLineEdit* search = main->searchField();
    // 200 presses is far more than any screen has stops, so a round that does not close shows up
    // in the check below.
    const QList<QWidget*> chain = tabRound(search, 200);
    ASSERT_EQ(QApplication::focusWidget(), search) << "Tab never came back to the search field";

    QStringList trace;
    for (QWidget* widget : chain)
        trace << QLatin1String(regionName(regionOf(widget))) + QStringLiteral(": ") +
                     describe(widget);
    // The whole chain, each stop with its region, is printed with every failure below.
    SCOPED_TRACE(trace.join(u'\n').toStdString());

    // Every enabled control once.
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        // Each widget under the main view that Tab may stop at must appear exactly once in the
        // chain.
        if (takesTab(widget, &window)) {
            EXPECT_EQ(chain.count(widget), 1) << describe(widget).toStdString();
        }
    }
    // The converse: every stop must be a widget Tab may stop at.
    for (QWidget* widget : chain)
        EXPECT_TRUE(takesTab(widget, &window)) << describe(widget).toStdString();

    // Toolbar, sidebar, pane, inspector, footer; each read top to bottom.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const Region before = regionOf(chain[i - 1]);
        const Region region = regionOf(chain[i]);
        // Regions may only stay the same or move forward; a sidebar stop (1) after a pane stop (2)
        // fails.
        EXPECT_LE(int(before), int(region))
            << describe(chain[i]).toStdString() << " in the " << regionName(region) << " after the "
            << regionName(before);
        // Within a region, each stop must read after the one before; sidebar rows are left out of
        // this check.
        if (before == region && region != Region::Sidebar) {
            EXPECT_TRUE(readsAfter(chain[i - 1], chain[i], &window))
                << describe(chain[i]).toStdString() << " after "
                << describe(chain[i - 1]).toStdString();
        }
    }
}

// Each case is named from its row, with spaces and dashes turned into underscores.
INSTANTIATE_TEST_SUITE_P(Window, FocusChainTest, testing::ValuesIn(focusRows()),
                         [](const testing::TestParamInfo<FocusRow>& info) {
                             return caseName(info.param.name);
                         });

} // namespace
