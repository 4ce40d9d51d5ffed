#pragma once

#include "cleanup/RiskGroup.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

class QAbstractButton;
class QPushButton;

namespace qm {
class CleanupListView;
class MainWindow;
} // namespace qm

namespace qm::test {

// What a road test does the way a user does it: find what is on screen by
// its text, click it or use the keyboard. Finders look only at widgets shown
// now and fail the running test when nothing matches.

// One road's time limit: a guard against a hang, never a measurement.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit) : limit_(limit) { timer_.start(); }
    std::chrono::milliseconds left() const;

private:
    std::chrono::milliseconds limit_;
    QElapsedTimer timer_;
};

// Runs the event loop until `done` holds or the deadline passes.
bool waitFor(const Deadline& deadline, const std::function<bool()>& done);

// Waits for a shown widget of type W under `root`.
template <class W> W* waitForShown(QWidget* root, const Deadline& deadline) {
    W* found = nullptr;
    waitFor(deadline, [&] {
        for (W* widget : root->findChildren<W*>())
            if (widget->isVisible())
                found = widget;
        return found != nullptr;
    });
    return found;
}

// The shown button whose title (mnemonic marks taken out) is `title`.
QPushButton* button(QWidget* root, const QString& title);
QPushButton* buttonStartingWith(QWidget* root, const QString& start);
// A shown label or elided label reads exactly `text`.
bool label(QWidget* root, const QString& text);
// A left click in the middle of the button, after it was scrolled into view.
void click(QAbstractButton* button);

// Waits for the cleanup list of `group` to be on screen.
CleanupListView* waitForList(MainWindow& window, RiskGroup group, const Deadline& deadline);
// Clicks the sidebar row labelled `text`.
void clickSidebarRow(MainWindow& window, const QString& text);
// Clicks the row named `name` (selecting it for the inspector).
void selectRow(CleanupListView* list, const QString& name);
// Clicks the painted checkbox of the row named `name`.
void clickPickBox(CleanupListView* list, const QString& name);
// Moves to the row named `name` with the arrow keys, then presses Space.
void pickWithSpace(CleanupListView* list, const QString& name);

// `text` shows under `root` (a label, an elided label or a list row), and
// every label that holds it draws it as plain text, never as markup.
void expectLiteral(QWidget* root, const QString& text);

} // namespace qm::test
