/*
 * Sets an alert's informative text with figures kept whole, then forces Qt's informative label,
 * found by its object name, to plain text that opens no links.
 */
#include "screens/components/AlertText.h"

#include "screens/components/FigureText.h"

#include <QLabel>
#include <QMessageBox>

namespace qm {

void setPlainInformativeText(QMessageBox& alert, const QString& text) {
    alert.setInformativeText(keepFiguresWhole(text));
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

} // namespace qm
