#include "AppsFixture.h"
#include "FixtureModel.h"
#include "Fixtures.h"
#include "ScannedPlan.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "cleanup/AppFiles.h"
#include "cleanup/CleanupRecord.h"
#include "screens/apps/AppInspector.h"
#include "screens/apps/AppsView.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/components/Theme.h"
#include "screens/history/HistoryView.h"
#include "screens/home/HomeView.h"
#include "screens/home/ScanningView.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/plan/PlanListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

struct EmptyListCase {
    const char* name;
    // Makes the pane with `scan` as its scan button; the pane shows no rows.
    std::function<std::unique_ptr<QWidget>(QPushButton*& scan, ListPane*& pane)> make;
};

} // namespace

// An empty list's scan button sits centred under its title, as the empty
// state's own buttons do, in the cleanup lists and the plan groups alike.
TEST(PaneLook, AnEmptyListCentresItsScanButton) {
    FixtureModel fixture;
    ScannedPlan planned;
    planned.show(Json::array());
    const EmptyListCase cases[] = {
        {"empty cleanup list",
         [&](QPushButton*& scan, ListPane*& pane) -> std::unique_ptr<QWidget> {
             auto view = std::make_unique<CleanupListView>(
                 fixture.started(), ListContent::ofGroup(RiskGroup::Protected), nullptr,
                 [&scan](QWidget* parent) {
                     return scan = new QPushButton(QStringLiteral("Scan again"), parent);
                 });
             pane = view->pane();
             return view;
         }},
        {"empty plan group",
         [&](QPushButton*& scan, ListPane*& pane) -> std::unique_ptr<QWidget> {
             auto view = std::make_unique<PlanListView>(
                 planned.model(), PlanGroup::Safe, nullptr, [&scan](QWidget* parent) {
                     return scan = new QPushButton(QStringLiteral("Scan again"), parent);
                 });
             pane = view->pane();
             return view;
         }},
    };
    for (const EmptyListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* scan = nullptr;
        ListPane* pane = nullptr;
        std::unique_ptr<QWidget> view = c.make(scan, pane);
        view->resize(1280, 820);
        view->show();
        settle(3);
        ASSERT_NE(scan, nullptr);
        ASSERT_FALSE(pane->isShowingList());
        EmptyStateView* empty = pane->emptyState();
        QLabel* title = nullptr;
        for (QLabel* label : empty->findChildren<QLabel*>())
            if (label->text() == empty->title())
                title = label;
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(scan->isVisible());
        const int buttonCentre = scan->mapTo(view.get(), scan->rect().center()).x();
        const int titleCentre = title->mapTo(view.get(), title->rect().center()).x();
        EXPECT_NEAR(buttonCentre, titleCentre, 2);
        // Under the description, not beside it.
        EXPECT_GT(scan->mapTo(view.get(), QPoint()).y(),
                  title->mapTo(view.get(), title->rect().bottomLeft()).y());
    }
}

// The app's name and version sit 2 points apart, the pair centred on the
// 48-point icon beside them; with no version the name alone is centred.
TEST(PaneLook, TheAppHeaderCentresNameAndVersionOnTheIcon) {
    FixtureModel fixture;
    AppsFixture apps(fixture);
    fixture.started();
    apps.apply();
    AppsView view(fixture.model());
    view.resize(1280, 820);
    view.show();
    settle(3);
    AppInspector* inspector = view.inspector();
    const auto top = [&](QWidget* w) { return w->mapTo(inspector, QPoint()).y(); };
    const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
    const auto centre = [&](int from, int to) { return (from + to) / 2.0; };
    QLabel* icon = inspector->iconLabel();
    QLabel* name = inspector->nameLabel();
    QLabel* version = inspector->versionLabel();

    ASSERT_TRUE(version->isVisible()); // Editor, version 2.1
    // Each line as tall as its text, not stretched to share the icon's height.
    for (QLabel* line : {name, version})
        EXPECT_EQ(line->height(), line->sizeHint().height()) << line->text().toStdString();
    EXPECT_NEAR(top(version) - bottom(name), 2, 1);
    EXPECT_NEAR(centre(top(name), bottom(version)), centre(top(icon), bottom(icon)), 1.5);

    view.pane()->setSelectedID(apps.viewer); // no version
    settle(3);
    ASSERT_FALSE(version->isVisible());
    EXPECT_EQ(name->height(), name->sizeHint().height());
    EXPECT_NEAR(centre(top(name), bottom(name)), centre(top(icon), bottom(icon)), 1.5);
}

// History rows are laid out like the review's: a name over one outcome line
// takes the review's row height; only an outcome that wraps at the list's
// width adds its second line, and loses it again when the list widens.
TEST(PaneLook, HistoryRowsGrowOnlyForAWrappedOutcome) {
    using Outcome = CleanupRecord::Outcome;
    using Disposal = CleanupItem::Disposal;
    FixtureModel fixture;
    const QString longMessage =
        QStringLiteral("Permission denied. This folder belongs to another account, and only "
                       "that account or an administrator can remove what is inside it.");
    const CleanupRecord record = CleanupRecord::make(
        FixtureModel::fixedNow(),
        {{QStringLiteral("short"), QStringLiteral("Browser cache"),
          QStringLiteral("~/.cache/browser"), 5, Disposal::moveToTrash(), Outcome::done()},
         {QStringLiteral("long"), QStringLiteral("Locked log"), QStringLiteral("~/logs"), 7,
          Disposal::deleteForGood(), Outcome::failed(longMessage)},
         // A short message that breaks its own line still takes two.
         {QStringLiteral("broken"), QStringLiteral("Busy file"), QStringLiteral("~/busy"), 3,
          Disposal::deleteForGood(), Outcome::failed(QStringLiteral("In use\u2028by Editor"))}});
    const AppFiles files(fixture.dataFolder());
    files.saveHistory({record}, files.historyFile());
    HistoryView view(fixture.started());
    const int caption = QFontMetrics(Theme::font(Theme::TextStyle::Caption)).height();
    struct Width {
        int window;
        int longRow; // the failed entry's height
    };
    const Width widths[] = {
        {700, SectionedListDelegate::kRowHeight + caption},
        {2400, SectionedListDelegate::kRowHeight},
    };
    view.show();
    for (const Width& width : widths) {
        SCOPED_TRACE(width.window);
        view.resize(width.window, 600);
        settle(3);
        QListView* list = view.list();
        // Rows 1 to 3 follow the record's header.
        EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(),
                  SectionedListDelegate::kRowHeight);
        EXPECT_EQ(list->visualRect(list->model()->index(2, 0)).height(), width.longRow);
        EXPECT_EQ(list->visualRect(list->model()->index(3, 0)).height(),
                  SectionedListDelegate::kRowHeight + caption);
    }
}

// Lines between parts of a pane (Home and its start column, the scanning
// screen's bottom bar) are drawn in the palette's mid tone, as the footers'
// top lines are, not in the text's near-black.
TEST(PaneLook, DividersTakeTheMidTone) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    model.applyReport(ScanReport::decode(readFixture(QStringLiteral("report-typical.json"))));
    struct Screen {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Screen screens[] = {
        {"home", [&] { return std::make_unique<HomeView>(model); }},
        {"scanning", [&] { return std::make_unique<ScanningView>(model); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        std::unique_ptr<QWidget> view = screen.make();
        view->resize(1280, 820);
        view->show();
        settle(3);
        QFrame* line = nullptr;
        for (QFrame* frame : view->findChildren<QFrame*>())
            if (frame->isVisible() &&
                (frame->frameShape() == QFrame::VLine || frame->frameShape() == QFrame::HLine))
                line = frame;
        ASSERT_NE(line, nullptr);
        const QImage image = view->grab().toImage();
        const QPoint centre = line->mapTo(view.get(), line->rect().center());
        EXPECT_EQ(image.pixelColor(centre).rgb(), view->palette().color(QPalette::Mid).rgb());
    }
}
