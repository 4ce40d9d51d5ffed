// While a sheet or an alert shows, the window's Quit and Help keys still
// work, and every such dialog (the plan's sheets, the window's alerts, the
// Trash's, the uninstaller's) is framed as one: a dialog with a title and a
// close button, nothing to minimise or maximise it, transient for the window
// and of one size (a window manager then offers no maximise, and minimises
// it with its window); its buttons keep the room their style asks for around
// their titles.
#include "ButtonRoom.h"
#include "FixtureModel.h"
#include "Settle.h"
#include "screens/apps/UninstallAlert.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/history/HistoryView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/QuitWhileCleaningAlert.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct SheetRow {
    const char* name;
    // Opens the dialog over the shown window.
    std::function<void(MainWindow&, AppModel&)> open;
};

void PrintTo(const SheetRow& row, std::ostream* out) {
    *out << row.name;
}

class SheetKeysTest : public testing::TestWithParam<SheetRow> {};

// Opens `alert` over the window as its hosts do.
void openOver(QMessageBox* alert) {
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

QDialog* shownDialog(MainWindow& window) {
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST_P(SheetKeysTest, QuitAndHelpWorkWhileItShows) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    // A cleanup sent something to the Trash: History offers to empty it.
    fixture.storeHistory({CleanupRecord::make(
        FixtureModel::fixedNow().addSecs(-300),
        {{QStringLiteral("a"), QStringLiteral("Old downloads"), QStringLiteral("~/Downloads/old"),
          5'000'000, CleanupItem::Disposal::moveToTrash(), CleanupRecord::Outcome::done()}})});
    fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    AppModel& model = fixture.started();
    const QUrl page(QStringLiteral("https://help.example/quillmoor"));
    MainWindow window(model, fixture.desktop(), page);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    GetParam().open(window, model);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog(window)) != nullptr; }));
    // The sheet takes the keys, as a window manager would make it do.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));

    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());

    for (QPushButton* button : titledButtons(dialog)) {
        EXPECT_GE(titleRoom(*button), standardTitleRoom(*button)) << button->text().toStdString();
    }

    fixture.desktop().calls.clear();
    QTest::keyClick(dialog, Qt::Key_F1);
    EXPECT_EQ(fixture.desktop().calls,
              QStringList{QStringLiteral("open url https://help.example/quillmoor")});
    QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetKeysTest,
    testing::Values(
        SheetRow{"what_is_sent",
                 [](MainWindow&, AppModel& model) { model.tessary().setShowingWhatsSent(true); }},
        SheetRow{"plan_writing",
                 [](MainWindow&, AppModel& model) { model.tessary().setShowingWriting(true); }},
        SheetRow{"write_a_new_plan",
                 [](MainWindow&, AppModel& model) { model.tessary().setConfirmingPlan(true); }},
        SheetRow{"about", [](MainWindow& window, AppModel&) { window.aboutAction()->trigger(); }},
        // The fixture has no scanner: a scan fails at once, over the last one.
        SheetRow{"scan_failed", [](MainWindow&, AppModel& model) { model.scanNow(); }},
        SheetRow{"empty_the_trash",
                 [](MainWindow& window, AppModel& model) {
                     model.setSelection(SidebarItem::history());
                     settle();
                     if (auto* history = window.findChild<HistoryView*>())
                         history->emptyTrashButton()->click();
                 }},
        SheetRow{"uninstall",
                 [](MainWindow& window, AppModel&) {
                     openOver(new UninstallAlert(QStringLiteral("Uninstall Editor?"),
                                                 QStringLiteral("Editor goes to the Trash."),
                                                 &window));
                 }},
        SheetRow{
            "quit_while_cleaning",
            [](MainWindow& window, AppModel&) { openOver(new QuitWhileCleaningAlert(&window)); }}),
    [](const testing::TestParamInfo<SheetRow>& info) { return std::string(info.param.name); });

} // namespace
