#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <string>

namespace qm::test {

// What the keyboard tests share: which widgets Tab may stop at, how reading
// order is judged, and one Tab round recorded.

// "QPushButton "Clean all" [accessible name]", for failure messages.
QString describe(QWidget* widget);

// Tab may stop at `widget` while `top` is shown.
bool takesTab(QWidget* widget, QWidget* top);

// `b` is read after `a`: below it, or on the same line to its right.
bool readsAfter(QWidget* a, QWidget* b, QWidget* top);

// Gives `from` the focus, then presses Tab until the focus comes back to it
// (or `limit` presses): the widgets that had the focus, `from` first. The
// round closed when the focus stands on `from` again afterwards.
QList<QWidget*> tabRound(QWidget* from, int limit);

// A test-case name made of a row's name ("plan safe group" → "plan_safe_group").
std::string caseName(const char* name);

} // namespace qm::test
