/*
 * Builds a window-modal warning box for emptying the trash, titled and worded from
 * EmptyTrashTexts, whose informative text setContents replaces with the message for the given
 * trash contents.
 */
#include "screens/main/EmptyTrashAlert.h"

#include "screens/main/EmptyTrashTexts.h"

#include <QPushButton>

namespace qm {

EmptyTrashAlert::EmptyTrashAlert(QWidget* parent) : QMessageBox(parent) {
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(EmptyTrashTexts::alertTitle());
    setText(EmptyTrashTexts::alertTitle());
    confirm_ = addButton(EmptyTrashTexts::confirmTitle(), QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so Return and Escape dismiss without
    // confirming.
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
    setContents(std::nullopt);
}

void EmptyTrashAlert::setContents(const std::optional<TrashService::Contents>& contents) {
    setInformativeText(EmptyTrashTexts::message(contents));
}

} // namespace qm
