/*
 * Checks the layout and look of the home, pane, theme, welcome, plan, toolbar and settings
 * widgets. Each test shows its widget at a fixed size and runs a few rounds of events. It then
 * measures geometry, font metrics or grabbed pixels. LaidOutHome starts a model over the stored
 * typical scan and lays out a HomeView at a given width, with an optional extra system figure in
 * the report. pixelsNear counts the pixels of a grab that lie close to a theme colour.
 */
#include "FixtureModel.h"
#include "HeldScanner.h"
#include "cleanup/AppFiles.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanCard.h"
#include "screens/controls/ScanToolbarItem.h"
#include "screens/home/HomeView.h"
#include "screens/home/PlanStartHere.h"
#include "screens/home/StartHere.h"
#include "screens/home/WelcomeView.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/ListPane.h"
#include "screens/settings/SettingsView.h"
#include "support/Json.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct LaidOutHome {
    // With `systemBytes`, the disk also gives what the system itself takes:
    // one more legend entry.
    explicit LaidOutHome(int width, std::int64_t systemBytes = 0) {
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        if (systemBytes > 0) {
            // The stored report is edited as text: a system_volume_used_bytes key is inserted
            // before each used_bytes key, which gives the legend its extra entry.
            const QString file = AppFiles(fixture.dataFolder()).lastScanFile();
            QFile stored(file);
            EXPECT_TRUE(stored.open(QIODevice::ReadOnly)) << file.toStdString();
            QString text = QString::fromUtf8(stored.readAll());
            stored.close();
            text.replace(QStringLiteral("\"used_bytes\":"),
                         QStringLiteral("\"system_volume_used_bytes\": %1, \"used_bytes\":")
                             .arg(systemBytes));
            FakeHome::writeText(file, text.toUtf8());
        }
        // Started only after the edit, so the model reads the edited report.
        fixture.started();
        view = std::make_unique<HomeView>(fixture.model());
        view->resize(width, 820);
        view->show();
        // Three rounds of events let the layout settle before any test measures it.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    FixtureModel fixture;
    std::unique_ptr<HomeView> view;
};

// How many pixels of `image` are within a small distance of `colour`.
int pixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The colour distance is the sum of red, green and blue differences. Below 40 counts
            // as near; for example, (10, 20, 30) against (0, 0, 0) sums to 60 and does not count.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++count;
        }
    return count;
}

} // namespace

TEST(HomeLook, TheInspectorTakesItsIdealWidthAndThePaneFitsBeside) {
    // The detail pane beside a sidebar of 250 in a window 1280 wide.
    LaidOutHome home(1030);
    // With 1030 pixels to share, the inspector column gets its ideal 300.
    EXPECT_EQ(home.view->startHere()->width(), 300);
    auto* scroll = home.view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

// The home only scrolls down: at the window's first size, a legend too wide
// for one line goes on to a second.
TEST(HomeLook, TheLegendWrapsRatherThanScrollTheHomeSideways) {
    struct Case {
        std::int64_t systemBytes;
        int lines;
    };
    // With 0 system bytes the legend fits on one line. With 30,123,456,789 system bytes, the extra
    // entry sends it on to a second.
    for (const Case c : {Case{0, 1}, Case{30'123'456'789, 2}}) {
        LaidOutHome home(1030, c.systemBytes);
        auto* scroll = home.view->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << c.systemBytes;
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << c.systemBytes;
        // Every entry stands whole inside the pane, over as many lines as needed.
        const QRect pane = scroll->viewport()->rect();
        // Between the disk header and the scan card.
        QLabel* fullness = home.view->fullnessLabel();
        // Only labels between the bottom of the fullness label and the top of the scan card count,
        // and only those whose text is a legend name. This keeps other labels with the same text
        // out.
        const int above = fullness->mapTo(scroll->viewport(), QPoint(0, fullness->height())).y();
        const int below = home.view->scanCard()->mapTo(scroll->viewport(), QPoint()).y();
        QSet<int> tops;
        QStringList names;
        for (QLabel* label : scroll->widget()->findChildren<QLabel*>()) {
            const QRect at(label->mapTo(scroll->viewport(), QPoint()), label->size());
            if (at.y() < above || at.y() > below ||
                !home.view->legendNames().contains(label->text()))
                continue;
            EXPECT_TRUE(pane.contains(at)) << label->text().toStdString();
            names << label->text();
            // Each distinct top edge is one line of the legend.
            tops << at.y();
        }
        // Every legend name must be found, in the order legendNames() gives.
        EXPECT_EQ(names, home.view->legendNames());
        EXPECT_EQ(tops.size(), c.lines) << c.systemBytes;
    }
}

TEST(HomeLook, CardLinksAreInTheAccentAndRowsSitOnATint) {
    LaidOutHome home(1030);
    for (ClickableRow* card : home.view->cardButtons()) {
        // Each card button must hold some pixels in the accent colour.
        const QImage image = card->grab().toImage();
        EXPECT_GT(pixelsNear(image, Theme::accent()), 0) << card->accessibleName().toStdString();
    }
    const QImage pane = home.view->grab().toImage();
    QList<ClickableRow*> rows = home.view->riskRowButtons();
    rows += home.view->cardButtons();
    for (ClickableRow* row : rows) {
        // The point 6 pixels inside the row's left edge is compared with a point 12 pixels further
        // left. Different colours show that the row sits on a tint.
        const QPoint inside = row->mapTo(home.view.get(), QPoint(6, row->height() / 2));
        const QPoint margin = inside - QPoint(12, 0);
        EXPECT_NE(pane.pixelColor(inside), pane.pixelColor(margin))
            << row->accessibleName().toStdString();
    }
}

TEST(PaneLook, AnInspectorBesideAListTakesItsIdealWidth) {
    struct Row {
        const char* name;
        int minimum, ideal, maximum;
    };
    // Each row gives the minimum, ideal and maximum widths. The 200-character label alone would
    // push the column to its maximum, yet the inspector must settle at the ideal.
    const Row rows[] = {{"cleanup list", 280, 330, 440}, {"plan and review", 300, 340, 440}};
    for (const Row& row : rows) {
        ListPane pane;
        pane.setList(new QListView);
        // Content that would take the column to its maximum on its own.
        auto* inspector = new QLabel(QString(200, QLatin1Char('x')));
        pane.setInspector(inspector, row.minimum, row.ideal, row.maximum);
        pane.resize(1030, 700);
        pane.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(inspector->width(), row.ideal) << row.name;
        EXPECT_EQ(pane.inspector(), inspector) << row.name;
        EXPECT_EQ(inspector->minimumWidth(), row.minimum) << row.name;
        EXPECT_EQ(inspector->maximumWidth(), row.maximum) << row.name;
    }
}

TEST(ThemeLook, SizesKeepTheTextFamilyWithDigitsOfOneWidth) {
    for (const Theme::TextStyle style :
         {Theme::TextStyle::Body, Theme::TextStyle::Caption, Theme::TextStyle::Title3}) {
        const QFont digits = Theme::monospaced(style);
        // The digit face must come from the same family as the text face. Each of the other digits
        // must advance exactly as far as 1.
        EXPECT_EQ(QFontInfo(digits).family(), QFontInfo(Theme::font(style)).family());
        const QFontMetrics metrics(digits);
        for (const QChar digit : QStringLiteral("023456789"))
            EXPECT_EQ(metrics.horizontalAdvance(digit),
                      metrics.horizontalAdvance(QLatin1Char('1')));
    }
    // Paths shown as typed keep a fixed-width face.
    EXPECT_TRUE(QFontInfo(Theme::monospacedDesign(Theme::TextStyle::Callout)).fixedPitch());
}

TEST(WelcomeLook, TheIntroductionShowsEveryLine) {
    FixtureModel fixture;
    WelcomeView view(fixture.started());
    view.resize(1280, 820);
    view.show();
    QCoreApplication::processEvents();
    QLabel* text = nullptr;
    // The introduction is found by its last sentence. It must be at most 560 wide and tall enough
    // for all its wrapped lines, which means at least two.
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text().endsWith(QStringLiteral("Usually under a minute.")))
            text = label;
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->width(), 560);
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_GE(text->height(), 2 * QFontMetrics(text->font()).lineSpacing());
}

TEST(PlanStartHereLook, AWrappedDisclosureTitleShowsEveryLine) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    AIPlan plan;
    AIAction action;
    action.id = QStringLiteral("old-cache");
    action.title = QStringLiteral("Old cache");
    action.group = PlanGroup::Safe;
    action.bytes = 7000;
    plan.actions = {action};
    // Two dropped actions make the column show a disclosure title.
    plan.dropped = {{"no-size", "", "The size is missing."},
                    {"outside", "System files", "It lies outside your home folder."}};
    model.showPlan(plan, {}, false);
    PlanStartHere column(model);
    column.resize(300, 800);
    column.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const ElidedLabel* title = column.droppedTitleLabel();
    ASSERT_TRUE(title->isVisibleTo(&column));
    // Too long for one line at this width.
    ASSERT_GT(title->heightForWidth(title->width()), QFontMetrics(title->font()).lineSpacing());
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
}

TEST(ToolbarLook, TheProgressAndItsMessageStayTogetherInAWideItem) {
    FixtureModel fixture;
    HeldScanner scanner(fixture);
    AppModel& model = fixture.started();
    ScanToolbarItem toolbar(model);
    toolbar.resize(1280, 40);
    toolbar.show();
    model.scanNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.scanProgress().has_value(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(toolbar.isShowingProgress());
    // At 1280 wide, the bar is 120 pixels and the message 220 pixels, with an 8-pixel gap from the
    // bar's right edge to the message.
    EXPECT_EQ(toolbar.bar()->width(), 120);
    EXPECT_EQ(toolbar.message()->width(), 220);
    EXPECT_EQ(toolbar.message()->x() - (toolbar.bar()->x() + toolbar.bar()->width()), 8);
    // Released and waited on so that the scan stops before the test ends.
    scanner.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
}

TEST(SettingsLook, ANeverSuggestedPathIsCentredOnItsButton) {
    FixtureModel fixture;
    const AppFiles files(fixture.dataFolder());
    QDir().mkpath(fixture.dataFolder());
    // A single ignored path is written before start(), so the settings view lists exactly one.
    files.write(Json::array({QStringLiteral("/srv/cache").toStdString()}), files.ignoredFile());
    AppModel& model = fixture.started();
    ASSERT_EQ(model.ignored().size(), 1);
    SettingsView view(model);
    view.resize(1030, 820);
    view.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto* path = view.findChild<ElidedLabel*>(QStringLiteral("neverSuggestedPath"));
    ASSERT_NE(path, nullptr);
    // The remove button is looked up in the path label's parent, the row they share.
    auto* remove = path->parentWidget()->findChild<QPushButton*>();
    ASSERT_NE(remove, nullptr);
    const QPoint pathCentre = path->mapTo(&view, path->rect().center());
    const QPoint buttonCentre = remove->mapTo(&view, remove->rect().center());
    // The two centres may be at most one pixel apart vertically.
    EXPECT_LE(std::abs(pathCentre.y() - buttonCentre.y()), 1);
    // The label draws its lines from its top: it must be as tall as they are.
    EXPECT_EQ(path->height(), path->heightForWidth(path->width()));
    EXPECT_GT(path->width(), remove->width());
}
