// While a sheet or an alert shows, the window's Quit and Help keys still
// work, and every such dialog is framed as one: a title and a close button,
// nothing to minimise or maximise it; its buttons keep the room their style
// asks for around their titles.
#include "ButtonRoom.h"
#include "FixtureModel.h"
#include "screens/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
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

QDialog* shownDialog(MainWindow& window) {
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST_P(SheetKeysTest, QuitAndHelpWorkWhileItShows) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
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
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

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
        SheetRow{"about", [](MainWindow& window, AppModel&) { window.aboutAction()->trigger(); }}),
    [](const testing::TestParamInfo<SheetRow>& info) { return std::string(info.param.name); });

} // namespace
