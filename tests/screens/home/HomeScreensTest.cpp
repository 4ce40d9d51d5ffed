/*
 * Checks the home screens in two ways. Pure helpers (free space text, fullness badge, meter scale,
 * idle apps, the cards and the start-here rows) are checked against tables of totals. The widgets
 * are built on a FixtureModel, driven with QTest clicks and keys, and checked through the model's
 * selection, scan state and flags. Widget tests start the fixture model first and make the view
 * after it. HomeFixture also marks the welcome done and stores a last scan before starting, so the
 * home view opens on a loaded report.
 */
#include "FixtureModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/controls/ScanAgain.h"
#include "screens/home/FirstResultsCard.h"
#include "screens/home/FirstScanHome.h"
#include "screens/home/GroupGuide.h"
#include "screens/home/HomeFigures.h"
#include "screens/home/HomeView.h"
#include "screens/home/ScanningView.h"
#include "screens/home/StartHere.h"
#include "screens/home/WelcomeView.h"
#include "screens/panes/ClickableRow.h"
#include "support/ByteCount.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace qm;
using qm::test::FixtureModel;

namespace {

// Largest signed 64-bit value; the rows that use it expect clamped results rather than wrapped
// ones.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The rows expect the warning once free space falls below a tenth of the total: 100 free of 1000
// does not warn, 99 does. Fullness is the used share rounded half up: 1000 total with 875 free is
// 125 used, 12.5 %, shown as 13; 10000 with 8751 free is 12.49 %, shown as 12. Free above total
// reads as 0, and negative free reads as 100.
TEST(HomeFigures, FreeSpaceAndFullness) {
    const QString tight = QStringLiteral(
        " That's tight: %1 needs room for updates, swap and its own temporary files.");
    struct Row {
        const char* name;
        std::int64_t total, free;
        bool warns;
        int fullness;
    };
    const Row rows[] = {
        {"no disk figures", 0, 0, false, 0},
        {"exactly 90 % used", 1000, 100, false, 90},
        {"a byte more", 1000, 99, true, 90},
        {"free above total", 1000, 5000, false, 0},
        {"12.5 rounds up", 1000, 875, false, 13},
        {"12.49 rounds down", 10000, 8751, false, 12},
        {"full", 1000, 0, true, 100},
        {"absurd sizes", kMax, -kMax, true, 100},
    };
    // Both platforms are run, since the warning puts the platform's system name in through %1.
    for (const Platform& platform : {Platform::forLinux(), Platform::forMacOS()}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const QString expected = formatByteCount(row.free) + QStringLiteral(" free of ") +
                                     formatByteCount(row.total) + QLatin1Char('.') +
                                     (row.warns ? tight.arg(platform.systemName) : QString());
            EXPECT_EQ(freeSpaceText(row.total, row.free, platform), expected);
            EXPECT_EQ(fullnessBadge(row.total, row.free), row.fullness);
        }
    }
}

// The rows expect the larger of the last total and the sum of the third to fifth: 15+15+15 = 45
// beats 30, while 100 beats 5+5+5 = 15. No items gives 1, never 0, so the scale can divide;
// kMax+kMax+1 stays at kMax.
TEST(HomeFigures, MeterScale) {
    using Totals = std::array<std::int64_t, 6>;
    struct Row {
        const char* name;
        Totals totals;
        std::int64_t scale;
    };
    const Row rows[] = {
        {"no items", Totals{}, 1},
        {"protected largest", Totals{10, 20, 5, 5, 5, 100}, 100},
        {"judgment largest", Totals{10, 20, 15, 15, 15, 30}, 45},
        {"saturates", Totals{0, 0, kMax, kMax, 1, 0}, kMax},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(meterScale(row.totals), row.scale);
    }
}

// The cut-off falls between 179 and 180 days. /a (179 days) and /c (never opened) stay out, while
// /b (180) and /d (900) come back in report order. The second card adds their bytes, 10 + 1000 =
// 1010.
TEST(HomeFigures, IdleAppsAfter179Days) {
    ScanReport report;
    report.apps.emplace();
    auto app = [](const char* path, std::optional<std::int64_t> days, std::int64_t bytes) {
        ScanReport::AppEntry entry;
        entry.path = QString::fromLatin1(path);
        entry.lastUsedDaysAgo = days;
        entry.bytes = bytes;
        return entry;
    };
    report.apps->push_back(app("/a", 179, 1));
    report.apps->push_back(app("/b", 180, 10));
    report.apps->push_back(app("/c", std::nullopt, 100));
    report.apps->push_back(app("/d", 900, 1000));
    // unusedApps takes a QList, so the report's entries are copied into one.
    const QList<ScanReport::AppEntry> apps(report.apps->begin(), report.apps->end());
    const QList<ScanReport::AppEntry> idle = unusedApps(apps);
    ASSERT_EQ(idle.size(), 2);
    EXPECT_EQ(idle[0].path, QStringLiteral("/b"));
    EXPECT_EQ(idle[1].path, QStringLiteral("/d"));
    EXPECT_TRUE(unusedApps({}).isEmpty());

    // An empty DiskSummary and the empty plan isolate the apps card; card 0 then has no bytes to
    // show.
    const QList<HomeRow> cards =
        worthALookCards(DiskSummary{}, apps, AppModel::emptyPlan(), Platform::forLinux());
    EXPECT_EQ(cards[0].bytes, 0); // no System Data category
    EXPECT_EQ(formatByteCount(cards[0].bytes), QStringLiteral("Zero KB"));
    EXPECT_EQ(cards[1].subtitle, QStringLiteral("2 not opened in 6 months"));
    EXPECT_EQ(cards[1].bytes, 1010);
    EXPECT_EQ(unusedAppsText(0), QStringLiteral("Every app was opened in the last 6 months"));
}

// Every item has the same size, so the order of the result can only come from the plan: five items
// give the first four, safe-0 to safe-3.
TEST(HomeFigures, StartHereTakesAtMostFourInPlanOrder) {
    for (const auto& [count, shown] : {std::pair{0, 0}, {1, 1}, {3, 3}, {5, 4}}) {
        CleanupPlan plan;
        for (int i = 0; i < count; ++i) {
            CleanupItem item;
            item.id = QStringLiteral("safe-%1").arg(i);
            item.name = item.id;
            item.group = RiskGroup::UsuallySafe;
            item.bytes = 100; // ties keep plan order
            plan.items.append(item);
        }
        const QList<CleanupItem> rows = startHereItems(plan);
        ASSERT_EQ(rows.size(), shown);
        for (int i = 0; i < shown; ++i)
            EXPECT_EQ(rows[i].id, QStringLiteral("safe-%1").arg(i));
    }
}

// Where a count meets a noun, one takes the singular.
TEST(HomeFigures, CountsReadInTheSingularForOne) {
    const struct {
        int count;
        const char* places;
        const char* files;
    } rows[] = {
        {0, "Caches and build files from 0 places. Deleted for good when you clean.",
         "0 files over 100 MB outside app data"},
        {1, "Caches and build files from 1 place. Deleted for good when you clean.",
         "1 file over 100 MB outside app data"},
        {2, "Caches and build files from 2 places. Deleted for good when you clean.",
         "2 files over 100 MB outside app data"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(StartHere::countText(row.count), QString::fromUtf8(row.places));
        // Each file, at 200 MB, is above the 100 MB that the third card's subtitle names, so all
        // of them are counted.
        CleanupPlan plan;
        for (int i = 0; i < row.count; ++i) {
            CleanupItem file;
            file.id = QStringLiteral("large:/home/a/%1.iso").arg(i);
            file.bytes = 200'000'000;
            plan.largeFiles.append(file);
        }
        const QList<HomeRow> cards = worthALookCards(DiskSummary{}, {}, plan, Platform::forLinux());
        EXPECT_EQ(cards[2].subtitle, QString::fromUtf8(row.files));
    }
}

// Column counts of 0 and -1 are taken as 1. Cells fill the grid row by row: with 2 columns the
// fourth cell, i = 3, sits at row 1, column 1.
TEST(GroupGuide, ColumnsBelowOneCountAsOne) {
    for (const auto& [given, columns] : {std::pair{0, 1}, {-1, 1}, {1, 1}, {2, 2}}) {
        GroupGuide guide(given, Platform::forLinux());
        EXPECT_EQ(guide.columns(), columns);
        ASSERT_EQ(guide.cells().size(), 4);
        for (int i = 0; i < 4; ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            guide.grid()->getItemPosition(guide.grid()->indexOf(guide.cells()[i]), &row, &column,
                                          &rowSpan, &columnSpan);
            EXPECT_EQ(row, i / columns);
            EXPECT_EQ(column, i % columns);
        }
    }
    EXPECT_EQ(GroupGuide::entries(Platform::forLinux())[3].text,
              QStringLiteral("Space Linux and your apps need. Quillmoor doesn't clean these."));
}

// Return on the focused view acts as the scan button: the scan starts watched, the welcome counts
// as done, and its file is written.
TEST(WelcomeView, ReturnStartsTheWatchedScan) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    WelcomeView view(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.scanButton()->text(), QStringLiteral("Scan my computer"));
    EXPECT_GE(view.scanButton()->minimumWidth(), 150);
    view.activateWindow();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(model.watchingScan());
    EXPECT_TRUE(model.welcomeDone());
    EXPECT_TRUE(QFile::exists(model.files().welcomeFile()));
}

// Looking around instead also ends the welcome, starts no scan, and moves the selection from
// history back to home.
TEST(WelcomeView, LookAroundFirstFinishesTheWelcome) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    model.setSelection(SidebarItem::history());
    WelcomeView view(model);
    view.show();
    QTest::mouseClick(view.lookAroundButton(), Qt::LeftButton);
    EXPECT_TRUE(model.welcomeDone());
    EXPECT_FALSE(model.watchingScan());
    EXPECT_EQ(model.selection(), SidebarItem::home());
}

// The view begins at zero with its bottom bar shown. A failed scan swaps in the failure with the
// model's error text and hides the bar; going home clears the error and brings the bar back.
// processEvents lets queued updates reach the view before each check.
TEST(ScanningView, StartsAtZeroAndShowsAFailure) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    ScanningView view(model);
    view.resize(900, 600);
    view.show();
    EXPECT_EQ(view.stepText()->text(), QStringLiteral("Starting the scan"));
    EXPECT_EQ(view.percent()->text(), QStringLiteral("0%"));
    EXPECT_EQ(view.bar()->value(), 0);
    EXPECT_EQ(view.bar()->accessibleName(), QStringLiteral("Scan progress"));
    EXPECT_TRUE(view.bottomBar()->isVisible());

    // The fixture has no scanner: the scan fails at once.
    model.scanNow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.scanError());
    EXPECT_TRUE(view.isShowingFailure());
    EXPECT_FALSE(view.bottomBar()->isVisible());
    EXPECT_EQ(view.errorText()->text(), *model.scanError());

    QTest::mouseClick(view.goHomeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.scanError());
    EXPECT_FALSE(model.watchingScan());
    EXPECT_FALSE(view.isShowingFailure());
    EXPECT_TRUE(view.bottomBar()->isVisible());
}

// A scan begun from this home emits progress at least once but is not a watched scan, and the home
// stays in place. Because the fixture's scan fails at once, the home is idle again after the
// events run.
TEST(FirstScanHome, IdleInvitesTheScanInPlace) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    AppModel& model = fixture.started();
    FirstScanHome home(model);
    home.show();
    EXPECT_FALSE(home.isScanning());
    EXPECT_EQ(home.title()->text(),
              QStringLiteral("Scan your computer to see what's safe to clean"));
    EXPECT_EQ(home.scanButton()->text(), QStringLiteral("Scan my computer"));
    EXPECT_TRUE(home.scanButton()->isProminent());
    QSignalSpy spy(&model, &AppModel::scanProgressChanged);
    QTest::mouseClick(home.scanButton(), Qt::LeftButton);
    EXPECT_GE(spy.count(), 1);
    EXPECT_FALSE(model.watchingScan());
    QCoreApplication::processEvents();
    EXPECT_FALSE(home.isScanning()); // failed at once: idle again
}

// Marks the welcome done and stores a typical last scan before starting the model, then builds the
// view, so the view opens on a loaded plan. The fixture is declared before the view, so the view
// is destroyed first.
struct HomeFixture {
    HomeFixture() {
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        fixture.started();
        view = std::make_unique<HomeView>(fixture.model());
        view->resize(1100, 800);
        view->show();
    }
    FixtureModel fixture;
    std::unique_ptr<HomeView> view;
};

// Each of the four risk rows and three cards is clicked in order and must select its own sidebar
// item; the last legend entry must be Free.
TEST(HomeView, RowsAndCardsSelectTheirScreens) {
    HomeFixture home;
    AppModel& model = home.fixture.model();
    const QList<SidebarItem> risks = {
        SidebarItem::group(RiskGroup::UsuallySafe), SidebarItem::group(RiskGroup::Redownload),
        SidebarItem::group(RiskGroup::YourData), SidebarItem::group(RiskGroup::Protected)};
    const QList<SidebarItem> cards = {SidebarItem::systemData(), SidebarItem::apps(),
                                      SidebarItem::largeFiles()};
    ASSERT_EQ(home.view->riskRowButtons().size(), risks.size());
    ASSERT_EQ(home.view->cardButtons().size(), cards.size());
    for (qsizetype i = 0; i < risks.size(); ++i) {
        QTest::mouseClick(home.view->riskRowButtons()[i], Qt::LeftButton);
        EXPECT_EQ(model.selection(), risks[i]) << i;
    }
    for (qsizetype i = 0; i < cards.size(); ++i) {
        QTest::mouseClick(home.view->cardButtons()[i], Qt::LeftButton);
        EXPECT_EQ(model.selection(), cards[i]) << i;
    }
    EXPECT_EQ(home.view->legendNames().last(), QStringLiteral("Free"));
    EXPECT_TRUE(home.view->fullnessLabel()->text().endsWith(QStringLiteral("% full")));
}

// The column shows at most four rows of the usually safe group, and its review button selects that
// group.
TEST(HomeView, StartHereFollowsThePlan) {
    HomeFixture home;
    AppModel& model = home.fixture.model();
    StartHere* start = home.view->startHere();
    const QList<CleanupItem> safe = model.plan().itemsIn(RiskGroup::UsuallySafe);
    ASSERT_FALSE(safe.isEmpty());
    EXPECT_FALSE(start->isEmptyState());
    EXPECT_EQ(start->rowNames().size(), std::min<qsizetype>(safe.size(), 4));
    QTest::mouseClick(start->reviewButton(), Qt::LeftButton);
    EXPECT_EQ(model.selection(), SidebarItem::group(RiskGroup::UsuallySafe));
}

// Hiding the card leaves the selection alone, while reviewing selects the usually safe group and
// clears the new-results flag. The spy starts after the selection is set to history, so only the
// first review counts; the second, already on that group, emits nothing.
TEST(FirstResultsCard, ReviewAndHide) {
    HomeFixture home;
    AppModel& model = home.fixture.model();
    FirstResultsCard card(model);
    card.show();
    const bool safe = model.plan().bytesIn(RiskGroup::UsuallySafe) >= 1;
    ASSERT_TRUE(safe);
    EXPECT_EQ(card.reviewButton()->text(), QStringLiteral("Review usually safe"));
    EXPECT_EQ(card.hideButton()->accessibleName(), QStringLiteral("Hide"));
    EXPECT_EQ(card.hideButton()->toolTip(), QStringLiteral("Hide"));

    model.setSelection(SidebarItem::history());
    QSignalSpy selection(&model, &AppModel::selectionChanged);
    QTest::mouseClick(card.hideButton(), Qt::LeftButton);
    EXPECT_EQ(selection.count(), 0);
    QTest::mouseClick(card.reviewButton(), Qt::LeftButton);
    EXPECT_EQ(model.selection(), SidebarItem::group(RiskGroup::UsuallySafe));
    EXPECT_FALSE(model.firstResultsNew());
    // Reviewing the group already shown changes nothing more.
    QTest::mouseClick(card.reviewButton(), Qt::LeftButton);
    EXPECT_EQ(selection.count(), 1);
}

} // namespace
