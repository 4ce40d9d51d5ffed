/*
 * Holds one pane at a time in a margin-less layout and chooses it from the model's selection and
 * whether a report exists. update() runs at construction and, through the Refresher, on
 * selectionChanged and reportChanged. It computes a Route and builds a pane with makePane only
 * when the route's identity differs from the current one.
 */
#include "screens/window/DetailView.h"

#include "app/AppModel.h"
#include "screens/apps/AppsView.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/components/Refresher.h"
#include "screens/controls/ScanAgain.h"
#include "screens/history/HistoryView.h"
#include "screens/home/FirstScanHome.h"
#include "screens/home/HomeView.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/TickedView.h"
#include "screens/settings/SettingsView.h"
#include "screens/settings/SystemDataView.h"

#include <QVBoxLayout>
#include <stdexcept>

namespace qm {

DetailView::DetailView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), layout_(new QVBoxLayout(this)),
      refresher_(new Refresher(this, [this] { update(); })) {
    layout_->setContentsMargins(0, 0, 0, 0);
    refresher_->watch(&model_, &AppModel::selectionChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    update();
}

void DetailView::update() {
    const Route next = route(model_.selection(), model_.report().has_value());
    // On the first call pane_ is null, so a pane is always built. After that, a change that leaves
    // the identity alone returns here and the pane keeps its state.
    if (pane_ && next.identity == route_.identity)
        return;
    // The route is stored before makePane, so currentRoute() already names the new pane while it
    // is being built.
    route_ = next;
    if (pane_) {
        layout_->removeWidget(pane_);
        // deleteLater defers destruction to the event loop, so a pane whose own action changed the
        // selection is not destroyed while its code is still running.
        pane_->deleteLater();
    }
    pane_ = makePane(route_);
    // Panes are built without a parent; this ties the new pane's lifetime to the detail view.
    pane_->setParent(this);
    layout_->addWidget(pane_);
}

QWidget* DetailView::makePane(const Route& route) {
    // Each call makes a fresh ScanAgainButton under the parent the list pane passes in. Only the
    // three list panes receive it.
    const auto scanButton = [this](QWidget* parent) -> QWidget* {
        return new ScanAgainButton(model_, false, std::nullopt, false, parent);
    };
    // Every pane is named here; a route without its group is a routing
    // mistake, and value() makes it loud.
    switch (route.pane) {
    case Route::Pane::FirstScanHome:
        return new FirstScanHome(model_);
    case Route::Pane::Home:
        return new HomeView(model_);
    case Route::Pane::GroupList:
        return new CleanupListView(model_, ListContent::ofGroup(route.group.value()), nullptr,
                                   scanButton);
    case Route::Pane::PlanGroup:
        return new PlanListView(model_, route.planGroup.value(), nullptr, scanButton);
    case Route::Pane::LargeFiles:
        return new CleanupListView(model_, ListContent::largeFiles(), nullptr, scanButton);
    case Route::Pane::Picked:
        return new ReviewView(model_);
    case Route::Pane::Ticked:
        return new TickedView(model_);
    case Route::Pane::History:
        return new HistoryView(model_);
    case Route::Pane::SystemData:
        return new SystemDataView(model_);
    case Route::Pane::Settings:
        return new SettingsView(model_);
    case Route::Pane::Apps:
        return new AppsView(model_);
    }
    // Reached only if route.pane holds a value outside the enumerators, since every case returns.
    throw std::logic_error("no pane for this route");
}

} // namespace qm
