#include "screens/controls/EmptyTrashAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"
#include "screens/controls/EmptyTrashTexts.h"

#include <QPushButton>

namespace qm {

EmptyTrashAlert::EmptyTrashAlert(QWidget* parent) : QMessageBox(parent) {
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    // The title stands out from the message, and the message gets room for
    // a sentence per line or two.
    setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"
                                 " QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(EmptyTrashTexts::alertTitle());
    setText(EmptyTrashTexts::alertTitle());
    confirm_ = addButton(EmptyTrashTexts::confirmTitle(), QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
    setContents(std::nullopt);
}

void EmptyTrashAlert::setContents(const std::optional<TrashService::Contents>& contents) {
    setPlainInformativeText(*this, EmptyTrashTexts::message(contents));
}

} // namespace qm
