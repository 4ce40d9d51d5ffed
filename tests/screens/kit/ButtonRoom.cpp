/*
 * Measures how much room a push button leaves on each side of its title, and the room its style
 * gives by default, for the visible titled buttons of a window.
 */
#include "ButtonRoom.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace qm::test {

namespace {

// Fills the option as the button would for its own style, so pixelMetric answers for this button.
QStyleOptionButton optionOf(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    option.features = QStyleOptionButton::None;
    if (button.menu())
        option.features |= QStyleOptionButton::HasMenu;
    return option;
}

} // namespace

// Half the width left after the text, the icon plus 4, and the menu arrow: a button 120 wide with
// an 80-wide title and no icon gives 20.
int titleRoom(const QPushButton& button) {
    const QStyleOptionButton option = optionOf(button);
    // Measured as the button measures its own title.
    int content = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
    if (!button.icon().isNull())
        content += button.iconSize().width() + 4;
    if (button.menu())
        content += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    return (button.width() - content) / 2;
}

int standardTitleRoom(const QPushButton& button) {
    const QStyleOptionButton option = optionOf(button);
    const QStyle* style = button.style();
    return style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) +
           style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
}

QList<QPushButton*> titledButtons(QWidget* window) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisibleTo(window) && !button->text().isEmpty() && !button->isFlat())
            buttons << button;
    return buttons;
}

} // namespace qm::test
