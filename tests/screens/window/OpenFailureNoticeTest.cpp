// When the desktop has no program for what the user asked to open (the help
// page, the Trash, the summary of what is sent, a file in the file manager),
// the window says so in the window the user acted in, with where the page or
// file is when the user could open it some other way; when a program took
// it, nothing is said.
#include "FixtureModel.h"
#include "Settle.h"
#include "cleanup/CleanupRecord.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/history/HistoryView.h"
#include "screens/panes/NoticeBar.h"
#include "screens/plan/WhatsSentSheet.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace qm;
using namespace qm::test;

namespace {

template <typename Widget> Widget* shown(const QWidget& window) {
    for (Widget* widget : window.findChildren<Widget*>())
        if (widget->isVisible())
            return widget;
    return nullptr;
}

struct OpeningRow {
    const char* name;
    // What the desktop is asked, as the recording desktop writes it.
    const char* call;
    // What the notice says, from the model the window shows.
    std::function<QString(const AppModel&)> failure;
    // Brings the window to the control, uses it, and answers the notice of
    // the window it was used in.
    std::function<NoticeBar*(MainWindow&, AppModel&)> act;
};

void PrintTo(const OpeningRow& row, std::ostream* out) {
    *out << row.name;
}

// How often the desktop was asked for what the row opens.
qsizetype asked(const RecordingDesktop& desktop, const OpeningRow& row) {
    return desktop.calls.filter(QString::fromUtf8(row.call)).size();
}

NoticeBar* askForHelp(MainWindow& window, AppModel&) {
    window.helpAction()->trigger();
    return window.notice();
}

NoticeBar* openTheTrash(MainWindow& window, AppModel& model) {
    model.setSelection(SidebarItem::history());
    settle();
    auto* history = qobject_cast<HistoryView*>(window.rootView()->mainView()->detail()->pane());
    if (!history || !history->isBannerShown())
        return nullptr;
    QTest::mouseClick(history->openTrashButton(), Qt::LeftButton);
    return window.notice();
}

NoticeBar* showEverythingSent(MainWindow& window, AppModel& model) {
    model.tessary().setShowingWhatsSent(true);
    WhatsSentSheet* sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = shown<WhatsSentSheet>(window)) != nullptr; }))
        return nullptr;
    // Built in place: moving an empty summary trips a false "maybe uninitialized" in
    // optimised sanitizer builds.
    model.tessary().setRedaction(std::optional<Redaction>(std::in_place));
    sheet->refreshNow();
    QTest::mouseClick(sheet->showEverythingButton(), Qt::LeftButton);
    return sheet->notice();
}

NoticeBar* showInFileManager(MainWindow& window, AppModel& model) {
    // A large file is one path: the button shows it, no menu between.
    model.setSelection(SidebarItem::largeFiles());
    settle();
    auto* inspector = shown<ItemInspector>(window);
    if (!inspector || !inspector->showButton()->isVisible() || inspector->showButton()->isMenu())
        return nullptr;
    QTest::mouseClick(inspector->showButton(), Qt::LeftButton);
    return window.notice();
}

// A notice that reads the same whatever the model.
std::function<QString(const AppModel&)> fixed(const char* text) {
    return [text](const AppModel&) { return QString::fromUtf8(text); };
}

class OpenFailureNoticeTest : public testing::TestWithParam<OpeningRow> {
protected:
    void SetUp() override {
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        // The newest cleanup moved something to the Trash: History offers to open it.
        fixture.storeHistory({CleanupRecord::make(
            FixtureModel::fixedNow().addSecs(-300),
            {{QStringLiteral("a"), QStringLiteral("Old downloads"),
              QStringLiteral("~/Downloads/old"), 5'000'000, CleanupItem::Disposal::moveToTrash(),
              CleanupRecord::Outcome::done()}})});
        fixture.putInTrash(QStringLiteral("old.txt"), 4096);
    }

    FixtureModel fixture;
};

TEST_P(OpenFailureNoticeTest, SaysSoInTheWindowWhenNoProgramTakesIt) {
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop(), QUrl(QStringLiteral("https://help.example/q")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_FALSE(window.notice()->isVisible());

    fixture.desktop().opens = false;
    NoticeBar* notice = GetParam().act(window, model);
    ASSERT_NE(notice, nullptr);
    settle();
    EXPECT_EQ(asked(fixture.desktop(), GetParam()), 1);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), GetParam().failure(model));
    // Said only in the window the user acted in.
    if (notice != window.notice()) {
        EXPECT_FALSE(window.notice()->isVisible());
    }

    // Asked again once a program takes it: what no longer holds goes.
    fixture.desktop().opens = true;
    fixture.desktop().calls.clear();
    GetParam().act(window, model);
    settle();
    EXPECT_EQ(asked(fixture.desktop(), GetParam()), 1);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(notice->text().isEmpty());
}

TEST_P(OpenFailureNoticeTest, NothingIsSaidWhenAProgramTakesIt) {
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop(), QUrl(QStringLiteral("https://help.example/q")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();

    NoticeBar* notice = GetParam().act(window, model);
    ASSERT_NE(notice, nullptr);
    settle();
    EXPECT_EQ(asked(fixture.desktop(), GetParam()), 1);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(window.notice()->isVisible());
}

TEST(OpenFailureNotice, OkPutsTheNoticeAwayAndTheScreenHasTheWindowAgain) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    MainWindow window(model, fixture.desktop());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    const int screenTop = window.rootView()->mapTo(&window, QPoint(0, 0)).y();

    fixture.desktop().opens = false;
    window.helpAction()->trigger();
    settle();
    ASSERT_TRUE(window.notice()->isVisible());
    // Above the screen, never over it.
    EXPECT_GE(window.rootView()->mapTo(&window, QPoint(0, 0)).y(),
              window.notice()->mapTo(&window, QPoint(0, window.notice()->height())).y());

    QTest::mouseClick(window.notice()->dismissButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(window.notice()->isVisible());
    EXPECT_EQ(window.rootView()->mapTo(&window, QPoint(0, 0)).y(), screenTop);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, OpenFailureNoticeTest,
    testing::Values(
        OpeningRow{
            "help", "open url https://help.example/q",
            fixed("Quillmoor couldn't open its help page: no program on this desktop opens web "
                  "pages. The page is at https://help.example/q."),
            askForHelp},
        OpeningRow{
            "trash", "open trash ",
            fixed("Quillmoor couldn't open the Trash: no program on this desktop opens folders."),
            openTheTrash},
        OpeningRow{"whats_sent", "open file ",
                   [](const AppModel& model) {
                       // The preview's folder lies outside the fixture's home: shown whole.
                       return QStringLiteral("Quillmoor couldn't open the summary: no program on "
                                             "this desktop opens text files. The summary is at ") +
                              model.previewFile() + QStringLiteral(".");
                   },
                   showEverythingSent},
        OpeningRow{
            "show_in_file_manager", "reveal ",
            fixed("Quillmoor couldn't show it in the file manager: no program on this desktop "
                  "opens folders."),
            showInFileManager}),
    [](const testing::TestParamInfo<OpeningRow>& info) { return std::string(info.param.name); });

} // namespace
