/*
 * Builds the About box: the window icon, "Quillmoor" and the version as the text, and an
 * informative text that joins the description, the licence and the given data folder. Its one
 * Close button is both the default and the escape button, so Enter and Esc both dismiss it.
 */
#include "screens/window/AboutBox.h"

#include "screens/components/AlertText.h"
#include "screens/components/DialogFrame.h"

#include <QApplication>
#include <QPushButton>

namespace qm {

AboutBox::AboutBox(const QString& dataFolder, QWidget* parent) : QMessageBox(parent) {
    frameAsDialog(*this);
    setObjectName(QStringLiteral("aboutQuillmoor"));
    setWindowTitle(tr("About Quillmoor"));
    setTextFormat(Qt::PlainText);
    setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    setText(QStringLiteral("Quillmoor ") + version());
    setPlainInformativeText(
        *this, tr("A disk cleaner: it measures your disk, sorts what it finds by how "
                  "safe it is to remove, and cleans what you pick.") +
                   QStringLiteral("\n\n") + tr("Licence: ") + licence() + QStringLiteral("\n\n") +
                   tr("Your scans, plans and history are kept in ") + dataFolder +
                   QStringLiteral("."));
    QPushButton* close = addButton(QMessageBox::Close);
    setDefaultButton(close);
    setEscapeButton(close);
}

QString AboutBox::version() {
    // QStringLiteral needs a string literal, so QM_VERSION must expand to one at build time;
    // QM_LICENCE below likewise.
    return QStringLiteral(QM_VERSION);
}

QString AboutBox::licence() {
    return QStringLiteral(QM_LICENCE);
}

} // namespace qm
