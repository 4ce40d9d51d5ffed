#include "FixtureModel.h"
#include "ScannedPlan.h"
#include "app/AppModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ListPane.h"
#include "screens/main/EmptyStateView.h"
#include "screens/plan/PlanListView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct EmptyListCase {
    const char* name;
    // Makes the pane with `scan` as its scan button; the pane shows no rows.
    std::function<std::unique_ptr<QWidget>(QPushButton*& scan, ListPane*& pane)> make;
};

} // namespace

// An empty list's scan button sits centred under its title, as the empty
// state's own buttons do, in the cleanup lists and the plan groups alike.
TEST(PaneLook, AnEmptyListCentresItsScanButton) {
    FixtureModel fixture;
    ScannedPlan planned;
    planned.show(Json::array());
    const EmptyListCase cases[] = {
        {"empty cleanup list",
         [&](QPushButton*& scan, ListPane*& pane) -> std::unique_ptr<QWidget> {
             auto view = std::make_unique<CleanupListView>(
                 fixture.started(), ListContent::ofGroup(RiskGroup::Protected), nullptr,
                 [&scan](QWidget* parent) {
                     return scan = new QPushButton(QStringLiteral("Scan again"), parent);
                 });
             pane = view->pane();
             return view;
         }},
        {"empty plan group",
         [&](QPushButton*& scan, ListPane*& pane) -> std::unique_ptr<QWidget> {
             auto view = std::make_unique<PlanListView>(
                 planned.model(), PlanGroup::Safe, nullptr, [&scan](QWidget* parent) {
                     return scan = new QPushButton(QStringLiteral("Scan again"), parent);
                 });
             pane = view->pane();
             return view;
         }},
    };
    for (const EmptyListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* scan = nullptr;
        ListPane* pane = nullptr;
        std::unique_ptr<QWidget> view = c.make(scan, pane);
        view->resize(1280, 820);
        view->show();
        settle();
        ASSERT_NE(scan, nullptr);
        ASSERT_FALSE(pane->isShowingList());
        EmptyStateView* empty = pane->emptyState();
        QLabel* title = nullptr;
        for (QLabel* label : empty->findChildren<QLabel*>())
            if (label->text() == empty->title())
                title = label;
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(scan->isVisible());
        const int buttonCentre = scan->mapTo(view.get(), scan->rect().center()).x();
        const int titleCentre = title->mapTo(view.get(), title->rect().center()).x();
        EXPECT_NEAR(buttonCentre, titleCentre, 2);
        // Under the description, not beside it.
        EXPECT_GT(scan->mapTo(view.get(), QPoint()).y(),
                  title->mapTo(view.get(), title->rect().bottomLeft()).y());
    }
}
