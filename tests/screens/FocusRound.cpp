/*
 * Implements the helpers the keyboard tests share. describe labels a widget for failure output,
 * and takesTab decides whether Tab may stop at a widget. readsAfter compares the places of two
 * widgets, mapped into one top widget, and tabRound presses Tab from a start widget and records
 * each stop. Callers run tabRound first, check that the focus came back to the start, then check
 * the chain with takesTab and readsAfter.
 */
#include "FocusRound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <cctype>

namespace qm::test {

QString describe(QWidget* widget) {
    QString text = QLatin1String(widget->metaObject()->className());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" [") + widget->accessibleName() + QLatin1Char(']');
    return text;
}

bool takesTab(QWidget* widget, QWidget* top) {
    return widget->isVisibleTo(top) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

bool readsAfter(QWidget* a, QWidget* b, QWidget* top) {
    const QRect ra(a->mapTo(top, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(top, QPoint(0, 0)), b->size());
    const bool sameLine = rb.top() < ra.bottom() && ra.top() < rb.bottom();
    // Places are compared with one pixel to spare: for a at x 0 and 100 wide, right() is 99, so b
    // starting at x 98 still reads after it.
    return sameLine ? rb.left() >= ra.right() - 1 : rb.top() >= ra.bottom() - 1;
}

QList<QWidget*> tabRound(QWidget* from, int limit) {
    from->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return from->hasFocus(); }))
        return {};
    QList<QWidget*> chain{from};
    for (int step = 0; step < limit; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        QTest::keyClick(focused, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The loop also ends when the focus leaves every widget, so callers must check that the
        // focus stands on `from` to know the round closed.
        if (!now || now == from)
            break;
        chain << now;
    }
    return chain;
}

std::string caseName(const char* name) {
    std::string text = name;
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

} // namespace qm::test
