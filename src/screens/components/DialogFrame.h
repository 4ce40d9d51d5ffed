#pragma once

#include <QMessageBox>

class QString;
class QWidget;

namespace qm {

// Gives a dialog the frame of one: a title and a close button, no minimise
// or maximise buttons (window managers add them to a plain dialog, and a
// minimised sheet would leave its window blocked with nothing to show why).
// Some window managers draw every button whatever a window asks; there the
// dialog, transient for its window and of one size, can't be maximised and
// is minimised and restored together with its window.
// Call it in the dialog's constructor, before the dialog is first shown.
void frameAsDialog(QWidget& dialog);

// Sets up one of the window's alerts the way they all look: window-modal and
// framed as a dialog, `title` as the window's title and again, in bold, as
// the box's text (window titles are not shown everywhere), `icon`, and room
// for a message of a sentence per line or two. The text is plain: titles
// carry outside names. Call it first in the alert's constructor, then add
// the buttons and set the message with setPlainInformativeText.
void frameAsAlert(QMessageBox& alert, QMessageBox::Icon icon, const QString& title);

} // namespace qm
