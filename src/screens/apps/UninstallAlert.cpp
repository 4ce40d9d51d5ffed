/*
 * Builds the uninstall confirmation as a warning box with plain message text, a destructive
 * confirm button and a Cancel button.
 */
#include "screens/apps/UninstallAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

UninstallAlert::UninstallAlert(const QString& title, const QString& message, QWidget* parent,
                               const QString& confirm)
    : QMessageBox(parent) {
    frameAsAlert(*this, QMessageBox::Warning, title);
    setPlainInformativeText(*this, message);
    confirm_ = addButton(confirm.isEmpty() ? tr("Move to the Trash") : confirm,
                         QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so neither Return nor Escape confirms the
    // removal.
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
}

} // namespace qm
