/*
 * Test steps that act the way a user does. Finders walk the shown children of a root widget,
 * compare text with mnemonic marks taken out, and on a miss add a non-fatal gtest failure that
 * lists every candidate seen. Click helpers first scroll the target into view, then send a real
 * mouse or key event through QTest. After list clicks they run pending events so selection and
 * check changes land before the next assertion. Every wait that shares one Deadline draws on the
 * same shrinking time, so a chain of waits stays under one overall limit.
 */
#include "EndToEndSteps.h"

#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/components/ElidedLabel.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"
#include "screens/window/SidebarView.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::test {

namespace {

// A title as shown: "&&" is a literal "&", a single "&" marks the mnemonic.
QString shownTitle(const QString& title) {
    // Example: "Save && &Quit" gives "Save & Quit". The first "&" of "&&" is skipped and the
    // second is kept, and the "&" before "Q" is skipped. A lone "&" at the very end has no
    // following character, so it is kept.
    QString shown;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        shown += title[i];
    }
    return shown;
}

// findChildren searches the whole subtree, and isVisible is true only when the widget and all of
// its ancestors are shown, so hidden pages are left out. The result keeps findChildren's order.
template <class W> QList<W*> shown(QWidget* root) {
    QList<W*> found;
    for (W* widget : root->findChildren<W*>())
        if (widget->isVisible())
            found << widget;
    return found;
}

// The first shown button in findChildren order that matches wins. On a miss the failure is
// non-fatal and nullptr is returned, so a following click() stops at its own assertion.
QPushButton* findButton(QWidget* root, const std::function<bool(const QString&)>& matches,
                        const QString& what) {
    // Holds only the titles that did not match, so the failure message lists exactly what was on
    // screen.
    QStringList titles;
    for (QPushButton* candidate : shown<QPushButton>(root)) {
        const QString title = shownTitle(candidate->text());
        if (matches(title))
            return candidate;
        titles << title;
    }
    ADD_FAILURE() << "no button " << what.toStdString()
                  << " among: " << titles.join(QStringLiteral(" | ")).toStdString();
    return nullptr;
}

// Returns the first row whose item name is exactly `name`. On a miss it returns -1 with a
// non-fatal failure, and every caller asserts the row is not negative before using it.
int rowNamed(CleanupListView* list, const QString& name) {
    for (int row = 0; row < list->rows()->rowCount(); ++row)
        if (list->rows()->itemAt(row).name == name)
            return row;
    ADD_FAILURE() << "no row " << name.toStdString();
    return -1;
}

// Aims a third of the way across the row, at its vertical middle, rather than at its centre.
// Example: a row at left 10 with width 300 gives x = 110.
QPoint rowNameSpot(CleanupListView* list, int row) {
    const QRect rect = list->list()->visualRect(list->rows()->index(row));
    return QPoint(rect.left() + rect.width() / 3, rect.center().y());
}

} // namespace

// Clamps at zero, so a deadline already passed gives 0 ms rather than a negative wait. Example: a
// limit of 5000 ms with 6200 ms elapsed leaves 0.
std::chrono::milliseconds Deadline::left() const {
    return std::max(limit_ - std::chrono::milliseconds(timer_.elapsed()),
                    std::chrono::milliseconds(0));
}

// Returns qWaitFor's result, which is true only if `done` held before the remaining time ran out.
bool waitFor(const Deadline& deadline, const std::function<bool()>& done) {
    return QTest::qWaitFor(done, int(deadline.left().count()));
}

// Exact comparison against the stripped title. The quoted title is only used to name the button in
// a failure message.
QPushButton* button(QWidget* root, const QString& title) {
    return findButton(
        root, [&](const QString& shown) { return shown == title; },
        QLatin1Char('"') + title + QLatin1Char('"'));
}

// Prefix match on the stripped title, for buttons whose title ends in changing text.
QPushButton* buttonStartingWith(QWidget* root, const QString& start) {
    return findButton(
        root, [&](const QString& shown) { return shown.startsWith(start); },
        QStringLiteral("starting \"") + start + QLatin1Char('"'));
}

// Exact equality, not containment, checked over plain labels first and then elided labels.
bool label(QWidget* root, const QString& text) {
    for (QLabel* candidate : shown<QLabel>(root))
        if (candidate->text() == text)
            return true;
    for (ElidedLabel* candidate : shown<ElidedLabel>(root))
        if (candidate->text() == text)
            return true;
    return false;
}

// ASSERT_* inside a void function returns from it, so a missing, hidden or disabled button ends
// the step here and names the button's text.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    // Every QScrollArea up the parent chain is asked to scroll, so a button inside nested scroll
    // areas comes into view in each of them.
    for (QWidget* up = button->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The predicate runs again on each pass of the event loop. mainView() may still be null while the
// window builds, and is then treated as having no lists. Among several matches the last one found
// wins, and the inner list view must itself be visible.
CleanupListView* waitForList(MainWindow& window, RiskGroup group, const Deadline& deadline) {
    CleanupListView* found = nullptr;
    waitFor(deadline, [&] {
        MainView* main = window.rootView()->mainView();
        for (CleanupListView* list :
             main ? shown<CleanupListView>(main) : QList<CleanupListView*>())
            if (list->content().group == group && list->list()->isVisible())
                found = list;
        return found != nullptr;
    });
    // Non-fatal, so on a timeout the caller receives nullptr and must check it.
    EXPECT_NE(found, nullptr) << "no list " << group.title().toStdString();
    return found;
}

// Rows whose text matches but for which itemAt reports no item are passed over, so the search goes
// on to a later row with the same text. `rows` gathers every display text checked, for the failure
// message.
void clickSidebarRow(MainWindow& window, const QString& text) {
    MainView* main = window.rootView()->mainView();
    ASSERT_NE(main, nullptr);
    auto* sidebar = main->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    QListView* list = sidebar->list();
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        rows << index.data(Qt::DisplayRole).toString();
        if (index.data(Qt::DisplayRole).toString() != text || sidebar->itemAt(row) == std::nullopt)
            continue;
        // Scrolling first makes visualRect give a point inside the viewport. The click goes to the
        // viewport because that is where an item view takes its mouse events.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QApplication::processEvents();
        return;
    }
    ADD_FAILURE() << "no sidebar row " << text.toStdString()
                  << " among: " << rows.join(QStringLiteral(" | ")).toStdString();
}

// Scrolls, then clicks at the row's name spot. Running events afterwards lets the selection change
// reach its listeners before the caller checks them.
void selectRow(CleanupListView* list, const QString& name) {
    const int row = rowNamed(list, name);
    ASSERT_GE(row, 0);
    list->list()->scrollTo(list->rows()->index(row));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, rowNameSpot(list, row));
    QApplication::processEvents();
}

// Same path as selectRow, but the click lands at the centre of the list's own checkbox rectangle
// for that row.
void clickPickBox(CleanupListView* list, const QString& name) {
    const int row = rowNamed(list, name);
    ASSERT_GE(row, 0);
    list->list()->scrollTo(list->rows()->index(row));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                      list->checkboxRect(row).center());
    QApplication::processEvents();
}

// Example: a target in row 3 is reached after three Down presses from row 0. The loop is capped at
// rowCount presses, so it ends even if the current row never reaches the target, and the assertion
// after it then fails.
void pickWithSpace(CleanupListView* list, const QString& name) {
    const int target = rowNamed(list, name);
    ASSERT_GE(target, 0);
    QListView* view = list->list();
    // Into the list at its first row, then down with the arrow key.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowNameSpot(list, 0));
    // The click must have given the list keyboard focus, or the key presses below would go
    // elsewhere.
    ASSERT_TRUE(view->hasFocus());
    for (int i = 0; i < list->rows()->rowCount() && view->currentIndex().row() != target; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), target);
    QTest::keyClick(view, Qt::Key_Space);
    QApplication::processEvents();
}

// Each shown QLabel holding `text` must be plain text: either PlainText, or AutoText whose content
// Qt does not take for rich text. Elided labels and item-view rows only count toward `seen`.
void expectLiteral(QWidget* root, const QString& text) {
    bool seen = false;
    for (QLabel* candidate : shown<QLabel>(root)) {
        if (!candidate->text().contains(text))
            continue;
        seen = true;
        const bool plain =
            candidate->textFormat() == Qt::PlainText ||
            (candidate->textFormat() == Qt::AutoText && !Qt::mightBeRichText(candidate->text()));
        EXPECT_TRUE(plain) << "drawn as markup: " << candidate->text().toStdString();
    }
    for (ElidedLabel* candidate : shown<ElidedLabel>(root))
        seen = seen || candidate->text().contains(text);
    // Only top-level rows in column 0 of each shown view's model are read, through their display
    // role. A view without a model is skipped.
    for (QAbstractItemView* view : shown<QAbstractItemView>(root)) {
        QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            seen = seen || model->index(row, 0).data(Qt::DisplayRole).toString().contains(text);
    }
    EXPECT_TRUE(seen) << "not shown: " << text.toStdString();
}

} // namespace qm::test
