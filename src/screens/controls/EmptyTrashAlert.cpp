/*
 * Builds the empty-Trash message box once; later figure changes rewrite only its informative text.
 */
#include "screens/controls/EmptyTrashAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"
#include "screens/controls/EmptyTrashTexts.h"

#include <QPushButton>

namespace qm {

EmptyTrashAlert::EmptyTrashAlert(QWidget* parent) : QMessageBox(parent) {
    frameAsAlert(*this, QMessageBox::Warning, EmptyTrashTexts::alertTitle());
    confirm_ = addButton(EmptyTrashTexts::confirmTitle(), QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so Enter and Escape leave the Trash alone.
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
    // Starts with the unmeasured-Trash message until a host passes figures.
    setContents(std::nullopt);
}

void EmptyTrashAlert::setContents(const std::optional<TrashService::Contents>& contents) {
    setPlainInformativeText(*this, EmptyTrashTexts::message(contents));
}

} // namespace qm
