#include "screens/apps/UninstallAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

UninstallAlert::UninstallAlert(const QString& title, const QString& message, QWidget* parent,
                               const QString& confirm)
    : QMessageBox(parent) {
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"
                                 " QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    setIcon(QMessageBox::Warning);
    // Names come from outside: never read as markup.
    setTextFormat(Qt::PlainText);
    setWindowTitle(title);
    setText(title);
    setPlainInformativeText(*this, message);
    confirm_ = addButton(confirm.isEmpty() ? tr("Move to the Trash") : confirm,
                         QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
}

} // namespace qm
