#pragma once

#include <QList>

class QPushButton;
class QWidget;

namespace qm::test {

// The room between a push button's title (with its icon and menu arrow)
// and each of its edges, in pixels, as the button is laid out now.
int titleRoom(const QPushButton& button);
// The least room the button's style asks for: its button margin inside its
// frame, on each side.
int standardTitleRoom(const QPushButton& button);
// The push buttons with a title that `window` shows and that draw as a
// button (a flat button is a link or a bare symbol and has no edge to keep from).
QList<QPushButton*> titledButtons(QWidget* window);

} // namespace qm::test
