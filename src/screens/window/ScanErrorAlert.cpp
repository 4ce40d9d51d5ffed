#include "screens/window/ScanErrorAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

ScanErrorAlert::ScanErrorAlert(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("scanErrorAlert"));
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    // The title stands out from the message, as the other alerts do.
    setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"
                                 " QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(tr("The scan didn't finish"));
    setText(tr("The scan didn't finish"));
    tryAgain_ = addButton(tr("Try again"), QMessageBox::AcceptRole);
    ok_ = addButton(tr("OK"), QMessageBox::RejectRole);
    setDefaultButton(ok_);
    setEscapeButton(ok_);
}

void ScanErrorAlert::setMessage(const QString& message) {
    setPlainInformativeText(*this, message);
}

} // namespace qm
