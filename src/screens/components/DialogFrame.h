#pragma once

class QWidget;

namespace qm {

// Gives a dialog the frame of one: a title and a close button, no minimise
// or maximise buttons (window managers add them to a plain dialog, and a
// minimised sheet would leave its window blocked with nothing to show why).
// Call it in the dialog's constructor, before the dialog is first shown.
void frameAsDialog(QWidget& dialog);

} // namespace qm
