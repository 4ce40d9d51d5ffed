/*
 * Keeps one screen in the stack, chosen from three model flags. The Refresher calls update() when
 * the report, welcome or watched-scan flag changes. update() asks choose() for the wanted screen
 * and builds a new widget through make() only when the screen differs.
 */
#include "screens/window/RootView.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/home/ScanningView.h"
#include "screens/home/WelcomeView.h"
#include "screens/window/MainView.h"

namespace qm {

RootView::RootView(AppModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), refresher_(new Refresher(this, [this] { update(); })) {
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::welcomeDoneChanged);
    refresher_->watch(&model_, &AppModel::watchingScanChanged);
    update();
}

// A report outranks an unfinished welcome: hasReport true, welcomeDone false and watchingScan
// false gives Main.
RootView::Screen RootView::choose(bool hasReport, bool welcomeDone, bool watchingScan) {
    if (!hasReport && !welcomeDone)
        return Screen::Welcome;
    if (watchingScan)
        return Screen::Scanning;
    return Screen::Main;
}

MainView* RootView::mainView() const {
    return screen_ == Screen::Main ? qobject_cast<MainView*>(current_) : nullptr;
}

void RootView::update() {
    const Screen next =
        choose(model_.report().has_value(), model_.welcomeDone(), model_.watchingScan());
    // The first call always builds a screen, because current_ starts null even though screen_
    // starts as Welcome.
    if (current_ && next == screen_)
        return;
    screen_ = next;
    QWidget* old = current_;
    current_ = make(next);
    addWidget(current_);
    setCurrentWidget(current_);
    // The old screen is removed only after the new one shows, and freed by deleteLater so it is
    // not destroyed while one of its own calls may still be running.
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

QWidget* RootView::make(Screen screen) {
    switch (screen) {
    case Screen::Welcome:
        return new WelcomeView(model_);
    case Screen::Scanning:
        return new ScanningView(model_);
    case Screen::Main:
        break;
    }
    return new MainView(model_);
}

} // namespace qm
