// The personal plan's settings, and what start-up brings back of it.
#include "app/AppModel.h"

namespace qm {

void AppModel::startTessary() {
    assertMainThread();
    // Fresh settings stay in memory until something changes them.
    tessary_->setSaved(tessary_->store.loadSettings().value_or(TessaryStore::Saved{}));
    restoreSavedPlan();
    resumePendingPlan();
}

void AppModel::resumePendingPlan() {
    assertMainThread();
    // Without a server the run can't be followed; its file waits for a copy that has one.
    if (tessary_->writing() || !hasPlanServer())
        return;
    std::optional<TessaryStore::PendingPlan> pending = tessary_->store.loadPending();
    if (!pending)
        return;
    TessaryState::Writing writing;
    writing.stage = TessaryState::Writing::Stage::Reading;
    writing.started = pending->started;
    tessary_->setWriting(writing);
    const PlanTask task;
    tessary_->planTask = task;
    // Runs on by itself; every way it ends clears the writing state.
    finishPlanTask(task, followPlan(std::move(*pending), task.flag()));
}

void AppModel::setReplaceFileNames(bool replace) {
    assertMainThread();
    tessary_->changeSaved(
        [replace](TessaryStore::Saved& saved) { saved.replaceFileNames = replace; });
    tessary_->store.saveSettings(tessary_->saved());
    if (tessary_->showingWhatsSent())
        refreshRedaction();
}

void AppModel::setAskBeforeEach(bool ask) {
    assertMainThread();
    tessary_->changeSaved([ask](TessaryStore::Saved& saved) { saved.askBeforeEach = ask; });
    tessary_->store.saveSettings(tessary_->saved());
}

} // namespace qm
