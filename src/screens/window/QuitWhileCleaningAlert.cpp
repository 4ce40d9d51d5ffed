#include "screens/window/QuitWhileCleaningAlert.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QPushButton>

namespace qm {

QuitWhileCleaningAlert::QuitWhileCleaningAlert(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("quitWhileCleaningAlert"));
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"
                                 " QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    setIcon(QMessageBox::Question);
    setTextFormat(Qt::PlainText);
    setWindowTitle(tr("Quillmoor is cleaning"));
    setText(tr("Quillmoor is cleaning"));
    setPlainInformativeText(*this,
                            tr("Quillmoor can quit as soon as the cleanup has finished and is in "
                               "your history."));
    quitWhenDone_ = addButton(tr("Quit When Done"), QMessageBox::AcceptRole);
    keepOpen_ = addButton(tr("Keep Open"), QMessageBox::RejectRole);
    setDefaultButton(keepOpen_);
    setEscapeButton(keepOpen_);
}

} // namespace qm
