/*
 * Ties the Trash figures to the button and its alert. refresh() sets the label and enabled state
 * from the Source and updates an open alert. A click opens at most one alert at a time, and the
 * Trash is emptied only when that alert's confirm button was clicked.
 */
#include "screens/controls/EmptyTrashButton.h"

#include "app/AppModel.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashTexts.h"

namespace qm {

// The lambdas hold the model by reference, and the two connections re-read it whenever either
// figure changes.
EmptyTrashButton::EmptyTrashButton(AppModel& model, QWidget* parent)
    : EmptyTrashButton(Source{[&model] { return model.isEmptyingTrash(); },
                              [&model] { return model.trashContents(); },
                              [&model] { model.emptyTrash(); }},
                       parent) {
    connect(&model, &AppModel::isEmptyingTrashChanged, this, &EmptyTrashButton::refresh);
    connect(&model, &AppModel::trashContentsChanged, this, &EmptyTrashButton::refresh);
}

EmptyTrashButton::EmptyTrashButton(Source source, QWidget* parent)
    : QPushButton(parent), source_(std::move(source)) {
    connect(this, &QPushButton::clicked, this, &EmptyTrashButton::confirm);
    refresh();
}

void EmptyTrashButton::refresh() {
    const bool emptying = source_.emptying();
    const std::optional<TrashService::Contents> contents = source_.contents();
    setText(EmptyTrashTexts::label(emptying));
    setEnabled(EmptyTrashTexts::enabled(emptying, contents));
    if (alert_)
        alert_->setContents(contents);
}

void EmptyTrashButton::confirm() {
    if (alert_)
        return;
    alert_ = new EmptyTrashAlert(this);
    alert_->setContents(source_.contents());
    // The alert pointer is captured because alert_ is cleared before the handler ends.
    connect(alert_, &QMessageBox::finished, this, [this, alert = alert_.data()] {
        const bool confirmed = alert->clickedButton() == alert->confirmButton();
        alert->deleteLater();
        // Clearing alert_ before emptying means a refresh caused by emptying no longer writes to
        // the alert being deleted, and a new click can open a fresh alert.
        alert_ = nullptr;
        if (confirmed)
            source_.empty();
    });
    // open() returns at once; the answer arrives through finished.
    alert_->open();
}

} // namespace qm
