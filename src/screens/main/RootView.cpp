/*
 * Picks which of three screens fills the window (welcome, scanning or main) from the model's
 * report, welcome flag and watching-scan flag, and swaps them in the stacked widget. update() runs
 * at construction and is the Refresher's callback for the watched signals; it builds a new widget
 * only when the chosen screen changes. The welcome and scanning screens are EmptyStateViews built
 * by the helpers here, their buttons wired straight to model slots; the scanning one also follows
 * progress and error signals itself.
 */
#include "screens/main/RootView.h"

#include "app/AppModel.h"
#include "screens/main/EmptyStateView.h"
#include "screens/main/MainView.h"
#include "screens/main/Refresher.h"

#include <QPushButton>

namespace qm {

namespace {

QWidget* makeWelcome(AppModel& model) {
    auto* view = new EmptyStateView(
        Symbols::Id::Layers, RootView::tr("See what's filling your computer"),
        RootView::tr("Quillmoor measures your disk and sorts what it finds by risk: what's safe "
                     "to clean, and what could be yours. Usually under a minute."));
    view->setObjectName(QStringLiteral("welcome"));
    QPushButton* scan = view->addButton(RootView::tr("Scan my computer"));
    scan->setDefault(true);
    QObject::connect(scan, &QPushButton::clicked, &model, &AppModel::scanNow);
    QPushButton* look = view->addButton(RootView::tr("Look around first"));
    QObject::connect(look, &QPushButton::clicked, &model, &AppModel::finishWelcome);
    return view;
}

QWidget* makeScanning(AppModel& model) {
    auto* view = new EmptyStateView(Symbols::Id::Refresh, RootView::tr("Scanning your computer"),
                                    RootView::tr("Starting the scan"));
    view->setObjectName(QStringLiteral("scanning"));
    // An error outranks progress, and with neither the starting text shows. The connections below
    // take view as their context, so they end when the view is deleted.
    auto update = [&model, view] {
        if (model.scanError())
            view->setContent(Symbols::Id::WarningFilled, RootView::tr("The scan didn't finish"),
                             *model.scanError());
        else if (model.scanProgress())
            view->setContent(Symbols::Id::Refresh, RootView::tr("Scanning your computer"),
                             model.scanProgress()->message);
        else
            view->setContent(Symbols::Id::Refresh, RootView::tr("Scanning your computer"),
                             RootView::tr("Starting the scan"));
    };
    update();
    QObject::connect(&model, &AppModel::scanProgressChanged, view, update);
    QObject::connect(&model, &AppModel::scanErrorChanged, view, update);
    QPushButton* background = view->addButton(RootView::tr("Keep scanning in the background"));
    QObject::connect(background, &QPushButton::clicked, &model, &AppModel::stopWatchingScan);
    return view;
}

} // namespace

RootView::RootView(AppModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), refresher_(new Refresher(this, [this] { update(); })) {
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::welcomeDoneChanged);
    refresher_->watch(&model_, &AppModel::watchingScanChanged);
    update();
}

// Example: no report and welcome not done gives Welcome even while a scan is watched; once a
// report exists or welcome is done, watching gives Scanning, otherwise Main.
RootView::Screen RootView::choose(bool hasReport, bool welcomeDone, bool watchingScan) {
    if (!hasReport && !welcomeDone)
        return Screen::Welcome;
    if (watchingScan)
        return Screen::Scanning;
    return Screen::Main;
}

MainView* RootView::mainView() const {
    // Null on the other screens, so callers must check.
    return screen_ == Screen::Main ? qobject_cast<MainView*>(current_) : nullptr;
}

void RootView::update() {
    const Screen next =
        choose(model_.report().has_value(), model_.welcomeDone(), model_.watchingScan());
    // A null current_ means the first call, which must build a screen whatever screen_ holds.
    if (current_ && next == screen_)
        return;
    screen_ = next;
    QWidget* old = current_;
    // The new screen is added and shown before the old one is removed, so the stack is never empty
    // in between; deleteLater matters because update can run from a signal sent by a button on the
    // old screen.
    current_ = make(next);
    addWidget(current_);
    setCurrentWidget(current_);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

QWidget* RootView::make(Screen screen) {
    switch (screen) {
    case Screen::Welcome:
        return makeWelcome(model_);
    case Screen::Scanning:
        return makeScanning(model_);
    case Screen::Main:
        break;
    }
    // Main breaks out of the switch to here, so the function always returns a widget.
    return new MainView(model_);
}

} // namespace qm
