/*
 * Sets the dialog window flags, and for alerts also sets modality, styles Qt's message labels, and
 * shows the title both in the window title and the text.
 */
#include "screens/components/DialogFrame.h"

#include <QWidget>

namespace qm {

void frameAsDialog(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

void frameAsAlert(QMessageBox& alert, QMessageBox::Icon icon, const QString& title) {
    alert.setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(alert);
    // These selectors name Qt's own message box labels by object name: the title is bold and the
    // message is at least 300 wide.
    alert.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"
                                       " QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    alert.setIcon(icon);
    alert.setTextFormat(Qt::PlainText);
    alert.setWindowTitle(title);
    alert.setText(title);
}

} // namespace qm
