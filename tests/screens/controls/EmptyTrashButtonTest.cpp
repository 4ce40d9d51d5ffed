/*
 * Drives the empty-trash button through a FakeTrash whose three callbacks report whether emptying
 * is under way, report the measured contents and count empty requests. Each test sets the fake's
 * fields, calls refresh or clicks, and reads the button's label, enabled state and confirmation
 * alert.
 */
#include "screens/controls/EmptyTrashButton.h"

#include "screens/controls/EmptyTrashAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// The model's side, held by the test.
struct FakeTrash {
    bool emptying = false;
    // nullopt stands for trash that has not been measured yet.
    std::optional<TrashService::Contents> contents;
    int emptied = 0;

    EmptyTrashButton::Source source() {
        // The lambdas capture this, so the FakeTrash must outlive every button built from its
        // source.
        return {[this] { return emptying; }, [this] { return contents; }, [this] { ++emptied; }};
    }
};

TEST(EmptyTrashButton, LabelAndEnabledFollowTheFigures) {
    using Contents = TrashService::Contents;
    struct Row {
        const char* name;
        bool emptying;
        std::optional<Contents> contents;
        const char* label;
        bool enabled;
    };
    // Only the item count decides the enabled state: zero items are disabled even when 4096 bytes
    // are reported, and unmeasured trash stays pressable.
    const Row rows[] = {
        {"unmeasured", false, std::nullopt, "Empty the Trash\u2026", true},
        {"0 items with bytes", false, Contents{0, 4096}, "Empty the Trash\u2026", false},
        {"1 item", false, Contents{1, 10}, "Empty the Trash\u2026", true},
        {"3 items", false, Contents{3, 1'200'000'000}, "Empty the Trash\u2026", true},
        {"emptying", true, Contents{3, 1'200'000'000}, "Emptying the Trash\u2026", false},
    };
    FakeTrash trash;
    // One button is reused for all rows, and refresh re-reads the source each time.
    EmptyTrashButton button(trash.source());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        trash.emptying = row.emptying;
        trash.contents = row.contents;
        button.refresh();
        EXPECT_EQ(button.text(), QString::fromUtf8(row.label));
        EXPECT_EQ(button.isEnabled(), row.enabled);
        // The button carries text only, never an icon.
        EXPECT_TRUE(button.icon().isNull());
    }
}

TEST(EmptyTrashButton, TheAlertEmptiesOnlyWhenConfirmed) {
    struct Row {
        const char* name;
        bool confirm;
        int emptied;
    };
    const Row rows[] = {{"Empty the Trash", true, 1}, {"Cancel", false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTrash trash;
        trash.contents = TrashService::Contents{3, 1'200'000'000};
        QWidget window;
        // The window is the button's parent and deletes it. The window is shown so the mouse click
        // reaches the button and the alert can be window-modal.
        auto* button = new EmptyTrashButton(trash.source(), &window);
        window.show();
        EXPECT_FALSE(button->isConfirming());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->isConfirming());
        EmptyTrashAlert* alert = button->alert();
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), QStringLiteral("Empty the Trash?"));
        EXPECT_EQ(alert->informativeText(),
                  QStringLiteral(
                      "3 items, 1.2\u00a0GB, will be deleted for good. You can't put them back."));
        EXPECT_EQ(alert->buttonRole(alert->confirmButton()), QMessageBox::DestructiveRole);
        EXPECT_EQ(alert->confirmButton()->text(), QStringLiteral("Empty the Trash"));
        EXPECT_EQ(alert->buttonRole(alert->cancelButton()), QMessageBox::RejectRole);
        // A second press while the alert is up opens no second alert.
        button->click();
        EXPECT_EQ(button->alert(), alert);

        QTest::mouseClick(row.confirm ? alert->confirmButton() : alert->cancelButton(),
                          Qt::LeftButton);
        EXPECT_EQ(trash.emptied, row.emptied);
        EXPECT_FALSE(button->isConfirming());
        // Drains the events queued by the click before the window and the fake go out of scope at
        // the end of the iteration.
        QApplication::processEvents();
    }
}

TEST(EmptyTrashButton, TheShownAlertFollowsNewFigures) {
    FakeTrash trash;
    QWidget window;
    auto* button = new EmptyTrashButton(trash.source(), &window);
    window.show();
    button->click();
    ASSERT_TRUE(button->isConfirming());
    // With unmeasured contents, the alert uses the general message with no count or size.
    EXPECT_EQ(
        button->alert()->informativeText(),
        QStringLiteral("Everything in the Trash is deleted for good. You can't put it back."));
    trash.contents = TrashService::Contents{1, 2'000'000};
    // refresh rewrites the open alert's text in place rather than opening a new one.
    button->refresh();
    EXPECT_EQ(
        button->alert()->informativeText(),
        QStringLiteral("1 item, 2\u00a0MB, will be deleted for good. You can't put them back."));
    // Escape counts as Cancel: confirming ends and nothing is emptied.
    QTest::keyClick(button->alert(), Qt::Key_Escape);
    EXPECT_FALSE(button->isConfirming());
    EXPECT_EQ(trash.emptied, 0);
}

} // namespace
