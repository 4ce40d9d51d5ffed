/*
 * Builds a question alert with two buttons. Keep Open is both the default and the escape button,
 * so Enter or Esc keeps the window open, and only an explicit Quit When Done click means quitting.
 */
#include "screens/window/QuitWhileCleaningAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

QuitWhileCleaningAlert::QuitWhileCleaningAlert(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("quitWhileCleaningAlert"));
    frameAsAlert(*this, QMessageBox::Question, tr("Quillmoor is cleaning"));
    setPlainInformativeText(*this,
                            tr("Quillmoor can quit as soon as the cleanup has finished and is in "
                               "your history."));
    quitWhenDone_ = addButton(tr("Quit When Done"), QMessageBox::AcceptRole);
    keepOpen_ = addButton(tr("Keep Open"), QMessageBox::RejectRole);
    setDefaultButton(keepOpen_);
    setEscapeButton(keepOpen_);
}

} // namespace qm
