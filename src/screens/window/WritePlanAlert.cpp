/*
 * A question box that asks before writing a plan and keeps its text and its scan-first button in
 * step with the model. The constructor adds the three buttons, then a Refresher that reruns
 * refresh whenever any of five model signals fires; refreshNow makes that pending run happen at
 * once. refresh judges freshness at the model's current time, and clicked turns the chosen button
 * into a model command.
 */
#include "screens/window/WritePlanAlert.h"

#include "app/AppModel.h"
#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"
#include "screens/components/Refresher.h"
#include "screens/window/WindowTexts.h"

#include <QPushButton>

namespace qm {

WritePlanAlert::WritePlanAlert(AppModel& model, QWidget* parent)
    : QMessageBox(parent), model_(model) {
    frameAsAlert(*this, QMessageBox::Question, tr("Write a new plan?"));
    write_ = addButton(tr("Write my plan"), QMessageBox::AcceptRole);
    scanFirst_ = addButton(tr("Scan again first"), QMessageBox::ActionRole);
    notNow_ = addButton(tr("Not now"), QMessageBox::RejectRole);
    setDefaultButton(write_);
    // Escape clicks Not now, which reaches clicked but matches neither branch there, so it runs no
    // command.
    setEscapeButton(notNow_);
    connect(this, &QMessageBox::buttonClicked, this, &WritePlanAlert::clicked);

    refresher_ = new Refresher(this, [this] { refresh(); });
    // What the offer to scan first is judged from.
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    // Run once directly so the message and the button's visibility are right before any watched
    // signal fires.
    refresh();
}

void WritePlanAlert::refreshNow() {
    refresher_->flush();
}

void WritePlanAlert::refresh() {
    const ScanFreshness freshness = model_.freshness(model_.now());
    const bool offer = WindowTexts::shouldOfferScanFirst(model_.scanProgress().has_value(),
                                                         model_.cleaning().has_value(), freshness);
    setPlainInformativeText(*this, WindowTexts::writePlanMessage(offer, freshness));
    scanFirst_->setVisible(offer);
}

QStringList WritePlanAlert::shownButtonTexts() const {
    QStringList texts;
    for (const QPushButton* button : {write_, scanFirst_, notNow_})
        if (!button->isHidden())
            texts << button->text();
    return texts;
}

void WritePlanAlert::clicked(QAbstractButton* button) {
    if (button == write_)
        model_.writePlan(std::nullopt);
    else if (button == scanFirst_)
        // The scan command, not a bare scan: it refuses during a cleanup.
        model_.scanNow();
}

} // namespace qm
