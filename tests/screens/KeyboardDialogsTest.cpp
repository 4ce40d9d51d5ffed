// The keyboard in sheets, alerts and the scanning screen: Tab goes round
// their controls top to bottom and then along the buttons, and Escape closes
// a sheet or alert through its cancel button.
#include "FocusRound.h"
#include "Gallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qm::test;

namespace {

// One gallery state to check, named as in galleryRows.
struct DialogRow {
    const char* gallery;
    // The button Escape stands for; null where there is none to press.
    const char* cancel;
};

void PrintTo(const DialogRow& row, std::ostream* out) {
    *out << row.gallery;
}

const QList<DialogRow>& dialogRows() {
    static const QList<DialogRow> rows = {
        {"whats-sent-loading", "Not now"},
        {"whats-sent-first", "Not now"},
        {"whats-sent-again-names-kept", "Not now"},
        {"writing-writing-12", "Hide"},
        {"writing-failed", "Close"},
        {"empty-trash-alert", "Cancel"},
        {"apps-uninstall-alert", "Cancel"},
        {"alert-write-plan-2", "Not now"},
        {"alert-write-plan-3", "Not now"},
        {"alert-scan-failed", nullptr},
        {"scanning-42", nullptr},
        {"scanning-failed", nullptr},
    };
    return rows;
}

// Finds the gallery row with this name by a linear search; nullopt when there is none.
std::optional<GalleryRow> galleryRow(const QString& name) {
    for (const GalleryRow& row : galleryRows())
        if (row.name == name)
            return row;
    return std::nullopt;
}

// The widget's rectangle in the coordinates of `top`.
QRect placeOf(QWidget* widget, QWidget* top) {
    return {widget->mapTo(top, QPoint(0, 0)), widget->size()};
}

class KeyboardDialogsTest : public testing::TestWithParam<DialogRow> {};

TEST_P(KeyboardDialogsTest, TabReadsDownThenAlongTheButtonsAndEscapeCancels) {
    const std::optional<GalleryRow> row = galleryRow(QLatin1String(GetParam().gallery));
    ASSERT_TRUE(row.has_value()) << "no gallery state " << GetParam().gallery;
    GalleryContext context;
    // The unique_ptr owns the dialog and deletes it when the case ends.
    std::unique_ptr<QWidget> top(row->make(context));
    ASSERT_NE(top, nullptr);
    if (row->size.isValid())
        top->resize(row->size);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    QApplication::setActiveWindow(top.get());
    // Three turns of the event loop let the dialog settle its focus and layout.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    QList<QWidget*> controls;
    for (QWidget* widget : top->findChildren<QWidget*>())
        if (takesTab(widget, top.get()))
            controls << widget;
    ASSERT_FALSE(controls.isEmpty());

    // Round from the first control, as reading finds it.
    QWidget* first = controls.first();
    // Keeps the topmost control, and on the same top the leftmost, as the start of the round.
    for (QWidget* widget : controls) {
        const QRect a = placeOf(widget, top.get());
        const QRect b = placeOf(first, top.get());
        if (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left()))
            first = widget;
    }
    const QList<QWidget*> chain = tabRound(first, 100);
    ASSERT_FALSE(chain.isEmpty()) << "no focus for " << describe(first).toStdString();
    QStringList trace;
    for (QWidget* widget : chain)
        trace << describe(widget);
    SCOPED_TRACE(trace.join(u'\n').toStdString());
    ASSERT_EQ(QApplication::focusWidget(), first) << "Tab never came back";

    for (QWidget* widget : controls)
        EXPECT_EQ(chain.count(widget), 1) << describe(widget).toStdString();
    // Dialogs have no regions, so every pair of stops in the chain must read in order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        EXPECT_TRUE(readsAfter(chain[i - 1], chain[i], top.get()))
            << describe(chain[i]).toStdString() << " after "
            << describe(chain[i - 1]).toStdString();

    // Rows with no cancel button stop after the Tab checks.
    if (!GetParam().cancel)
        return;
    QAbstractButton* cancel = nullptr;
    // If several visible buttons carry the text, the last one found is kept.
    for (auto* button : top->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == QLatin1String(GetParam().cancel))
            cancel = button;
    ASSERT_NE(cancel, nullptr) << "no " << GetParam().cancel << " button";
    auto* dialog = qobject_cast<QDialog*>(top.get());
    ASSERT_NE(dialog, nullptr);
    bool accepted = false;
    QObject::connect(dialog, &QDialog::accepted, [&accepted] { accepted = true; });
    // From wherever the focus stands, also on a control.
    QTest::keyClick(chain.size() > 1 ? chain[1] : first, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted);
    // A message box reports Escape as a click on its cancel button and has no second check.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        EXPECT_EQ(box->clickedButton(), cancel);
        return;
    }
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // A sheet's cancel button closes it the same way.
    dialog->show();
    // The result is set to Accepted first, so Rejected afterwards shows that the click set it.
    dialog->setResult(QDialog::Accepted);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardDialogsTest, testing::ValuesIn(dialogRows()),
                         [](const testing::TestParamInfo<DialogRow>& info) {
                             // Dashes in gallery names become underscores in the case names.
                             return caseName(info.param.gallery);
                         });

} // namespace
