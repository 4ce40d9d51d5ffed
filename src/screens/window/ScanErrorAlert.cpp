/*
 * Builds the warning box for a failed scan: Try again accepts, and OK is both default and escape,
 * so Return or Escape closes it without retrying.
 */
#include "screens/window/ScanErrorAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

ScanErrorAlert::ScanErrorAlert(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("scanErrorAlert"));
    frameAsAlert(*this, QMessageBox::Warning, tr("The scan didn't finish"));
    tryAgain_ = addButton(tr("Try again"), QMessageBox::AcceptRole);
    ok_ = addButton(tr("OK"), QMessageBox::RejectRole);
    setDefaultButton(ok_);
    setEscapeButton(ok_);
}

void ScanErrorAlert::setMessage(const QString& message) {
    setPlainInformativeText(*this, message);
}

} // namespace qm
