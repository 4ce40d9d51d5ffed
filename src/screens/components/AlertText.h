#pragma once

#include <QString>

class QMessageBox;

namespace qm {

// Sets an alert's message as plain text. Qt reads a message box's
// informative text as rich text when it looks like markup and opens its
// links, and messages carry outside texts (scanner messages, names, paths):
// a scanner message holding "<a href=…>" must show as written, with no live
// link. Call it for every change of the message: Qt makes a new label when
// the message goes from empty to filled. A figure keeps its unit on its line.
void setPlainInformativeText(QMessageBox& alert, const QString& text);

} // namespace qm
