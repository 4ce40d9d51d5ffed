/*
 * Tests the sidebar in layers: sidebarRows turns SidebarFigures into titled sections of rows with
 * a label, a badge and a dimmed flag; sidebarFigures reads those figures from a started AppModel;
 * SidebarView shows the rows in a list, follows and sets the model's selection, and fits each
 * label and badge into a row rect with fitRow. SidebarFixture builds a FixtureModel with the
 * welcome marked done, optionally a scan report and a TessaryState stored in a temporary
 * directory, and shows the view at 260x700. PlanBox, shown while a plan is being written, is
 * checked alongside.
 */
#include "FixtureModel.h"
#include "plan/TessaryState.h"
#include "screens/components/Theme.h"
#include "screens/window/MainWindow.h"
#include "screens/window/PlanBox.h"
#include "screens/window/SidebarView.h"
#include "support/ByteCount.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FixtureModel;

namespace {

// Returns a pointer into `sections`, so the list must outlive it; null when the item has no row,
// as Picked has while a plan shows.
const SidebarRow* findRow(const QList<SidebarSection>& sections, const SidebarItem& item) {
    for (const SidebarSection& section : sections)
        for (const SidebarRow& row : section.rows)
            if (row.item == item)
                return &row;
    return nullptr;
}

// Only titles are gathered; the last section's title is empty.
QStringList titles(const QList<SidebarSection>& sections) {
    QStringList out;
    for (const SidebarSection& section : sections)
        out << section.title;
    return out;
}

// Default figures have no report, so every row except Home, History and Settings is dimmed, none
// has a badge and the Cleanup section carries a footer.
TEST(SidebarRows, WithoutAReportOnlyHomeHistoryAndSettingsAreUsable) {
    const QList<SidebarSection> sections = sidebarRows(SidebarFigures{});
    EXPECT_EQ(titles(sections), (QStringList{"Disk", "Cleanup", "Your cleanup", ""}));
    EXPECT_EQ(sections[1].footer, QStringLiteral("These fill in after the scan."));
    // Splits the labels by dimmed state, keeping their order across sections.
    QStringList usable, dimmed;
    for (const SidebarSection& section : sections)
        for (const SidebarRow& row : section.rows) {
            (row.dimmed ? dimmed : usable) << row.label;
            EXPECT_TRUE(row.badge.isEmpty()) << row.label.toStdString();
        }
    EXPECT_EQ(usable, (QStringList{"Home", "History", "Settings"}));
    EXPECT_EQ(dimmed, (QStringList{"System Data", "Apps", "Large files", "Usually safe",
                                   "Re-downloadable", "Could hold your data", "Likely personal",
                                   "Not recognized", "Protected", "Picked"}));
}

TEST(SidebarRows, Badges) {
    struct Row {
        const char* name;
        std::function<void(SidebarFigures&)> change;
        SidebarItem item;
        QString badge;
    };
    // Zero counts and zero bytes give an empty badge rather than "0", while a single byte still
    // shows.
    const Row rows[] = {
        {"no System Data", [](SidebarFigures&) {}, SidebarItem::systemData(), ""},
        {"System Data of 0 bytes", [](SidebarFigures& f) { f.systemDataBytes = 0; },
         SidebarItem::systemData(), ""},
        {"System Data", [](SidebarFigures& f) { f.systemDataBytes = 4'200'000'000; },
         SidebarItem::systemData(), formatByteCount(4'200'000'000)},
        {"group of 0 bytes", [](SidebarFigures&) {}, SidebarItem::group(RiskGroup::Redownload), ""},
        {"group of 1 byte", [](SidebarFigures& f) { f.groupBytes[RiskGroup::Redownload] = 1; },
         SidebarItem::group(RiskGroup::Redownload), "1 byte"},
        {"no apps", [](SidebarFigures&) {}, SidebarItem::apps(), ""},
        {"2345 apps, no grouping", [](SidebarFigures& f) { f.appCount = 2345; },
         SidebarItem::apps(), "2345"},
        {"large files", [](SidebarFigures& f) { f.largeFileCount = 3; }, SidebarItem::largeFiles(),
         "3"},
        {"no picks", [](SidebarFigures&) {}, SidebarItem::picked(), ""},
        {"1234 picks",
         [](SidebarFigures& f) {
             // The pick badge joins count and bytes with a middle dot; like the 2345 apps, the
             // count has no thousands separator.
             f.pickCount = 1234;
             f.pickedBytes = 5'000'000;
         },
         SidebarItem::picked(), QStringLiteral("1234 \u00B7 ") + formatByteCount(5'000'000)},
        {"first results", [](SidebarFigures& f) { f.firstResultsNew = true; }, SidebarItem::home(),
         "New"},
        {"results looked at", [](SidebarFigures&) {}, SidebarItem::home(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh figures for each row, with a report, so nothing is dimmed and the Cleanup footer
        // is gone.
        SidebarFigures figures;
        figures.hasReport = true;
        row.change(figures);
        const QList<SidebarSection> sections = sidebarRows(figures);
        EXPECT_TRUE(sections[1].footer.isEmpty());
        const SidebarRow* found = findRow(sections, row.item);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->badge, row.badge);
        EXPECT_FALSE(found->dimmed);
    }
}

TEST(SidebarRows, APlanShownReplacesTheRiskGroupsAndPicked) {
    // planShown alone is enough: plan rows are usable even with no report.
    SidebarFigures figures; // no report: plan rows still usable
    figures.planShown = true;
    figures.planBytes[PlanGroup::Medium] = 2'000'000;
    QList<SidebarSection> sections = sidebarRows(figures);
    EXPECT_EQ(titles(sections), (QStringList{"Disk", "Your plan", "Your cleanup", ""}));
    EXPECT_TRUE(sections[1].footer.isEmpty());
    QStringList labels, badges;
    for (const SidebarRow& row : sections[1].rows) {
        labels << row.label;
        badges << row.badge;
        EXPECT_FALSE(row.dimmed);
    }
    EXPECT_EQ(labels, (QStringList{"Comes back on its own", "You'd re-download it", "Your call",
                                   "Personal: look first", "Leave alone"}));
    // Only Medium has bytes, and it lands on the third plan row, "Your call"; empty groups show no
    // badge.
    EXPECT_EQ(badges, (QStringList{"", "", formatByteCount(2'000'000), "", ""}));
    EXPECT_EQ(sections[2].rows[0].label, QStringLiteral("Ticked"));
    EXPECT_FALSE(sections[2].rows[0].dimmed);
    EXPECT_TRUE(sections[2].rows[0].badge.isEmpty());
    EXPECT_EQ(findRow(sections, SidebarItem::picked()), nullptr);

    // Two ticks of 1,000 bytes give a badge of "2 · " plus the formatted bytes.
    figures.tickCount = 2;
    figures.tickedBytes = 1'000;
    sections = sidebarRows(figures);
    EXPECT_EQ(sections[2].rows[0].badge, QStringLiteral("2 \u00B7 ") + formatByteCount(1'000));
}

TEST(SidebarFigures, ReadFromTheModelOnce) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    ASSERT_TRUE(model.report());
    // With a null second argument planShown stays false even though the report is there.
    const SidebarFigures figures = sidebarFigures(model, nullptr);
    EXPECT_TRUE(figures.hasReport);
    EXPECT_EQ(figures.appCount, static_cast<std::int64_t>(model.report()->apps->size()));
    EXPECT_EQ(figures.groupBytes[RiskGroup::UsuallySafe],
              model.plan().bytesIn(RiskGroup::UsuallySafe));
    EXPECT_FALSE(figures.planShown);
}

// The sidebar over a real model, shown.
struct SidebarFixture {
    explicit SidebarFixture(bool withReport, bool withTessary = false) {
        fixture.markWelcomeDone();
        // Without a report the risk-group rows stay dimmed.
        if (withReport)
            fixture.storeLastScan(QStringLiteral("report-typical.json"));
        fixture.started();
        if (withTessary)
            tessary = std::make_unique<TessaryState>(TessaryStore(store.path()));
        view = std::make_unique<SidebarView>(fixture.model(), tessary.get());
        view->resize(260, 700);
        view->show();
        // Lets the view lay out so visualRect gives real positions to click.
        QCoreApplication::processEvents();
    }

    void click(const SidebarItem& item) {
        const int row = view->rowOf(item);
        // An ASSERT in this helper returns from click() only; the calling test carries on.
        ASSERT_GE(row, 0);
        const QRect rect = view->list()->visualRect(view->list()->model()->index(row, 0));
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    int highlighted() const {
        const QModelIndexList selected = view->list()->selectionModel()->selectedIndexes();
        // -1 when the list has no selected index.
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    // Members are destroyed in reverse order, so the view goes before the TessaryState, the
    // temporary store and the model it reads.
    FixtureModel fixture;
    QTemporaryDir store;
    std::unique_ptr<TessaryState> tessary;
    std::unique_ptr<SidebarView> view;
};

TEST(SidebarView, ClicksOnDimmedRowsChangeNothing) {
    SidebarFixture sidebar(false);
    AppModel& model = sidebar.fixture.model();
    QSignalSpy spy(&model, &AppModel::selectionChanged);
    // Apps is dimmed without a report, so the click emits no selectionChanged and Home stays
    // selected.
    sidebar.click(SidebarItem::apps());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(model.selection(), SidebarItem::home());
    sidebar.click(SidebarItem::history());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model.selection(), SidebarItem::history());
}

TEST(SidebarView, TheModelsSelectionIsHighlighted) {
    SidebarFixture sidebar(true, true);
    AppModel& model = sidebar.fixture.model();
    EXPECT_EQ(sidebar.highlighted(), sidebar.view->rowOf(SidebarItem::home()));
    model.setSelection(SidebarItem::group(RiskGroup::Redownload));
    sidebar.view->refreshNow();
    EXPECT_EQ(sidebar.highlighted(),
              sidebar.view->rowOf(SidebarItem::group(RiskGroup::Redownload)));

    // A plan over a selected risk group: its row is gone, nothing is
    // highlighted and the model keeps the group.
    QSignalSpy spy(&model, &AppModel::selectionChanged);
    // An empty AIPlan is enough to put the plan rows in place of the risk groups.
    AIPlan plan;
    sidebar.tessary->setPlan(plan);
    sidebar.view->refreshNow();
    EXPECT_EQ(sidebar.view->rowOf(SidebarItem::group(RiskGroup::Redownload)), -1);
    EXPECT_EQ(sidebar.highlighted(), -1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(model.selection(), SidebarItem::group(RiskGroup::Redownload));
    EXPECT_EQ(sidebar.view->rebuildCount(), 2);
}

TEST(SidebarView, ArrowKeysSkipDimmedRows) {
    // Without a report the usable rows are Home, History and Settings in that order, with dimmed
    // System Data, Apps and Large files between Home and History, so Down from Home goes straight
    // to History.
    SidebarFixture sidebar(false);
    AppModel& model = sidebar.fixture.model();
    sidebar.view->list()->setFocus();
    QTest::keyClick(sidebar.view->list(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.selection(), SidebarItem::history());
    QTest::keyClick(sidebar.view->list(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.selection(), SidebarItem::settings());
    // The last row stays, as does the first.
    QTest::keyClick(sidebar.view->list(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.selection(), SidebarItem::settings());
    QTest::keyClick(sidebar.view->list(), Qt::Key_Up);
    QTest::keyClick(sidebar.view->list(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.selection(), SidebarItem::home());
    QTest::keyClick(sidebar.view->list(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.selection(), SidebarItem::home());
}

TEST(SidebarView, BadgesUpdateInPlace) {
    SidebarFixture sidebar(true);
    AppModel& model = sidebar.fixture.model();
    // Counts builds before the change, so the check below shows the badge changed with no rebuild
    // of the rows.
    const int builds = sidebar.view->rebuildCount();
    model.setFirstResultsNew(false);
    ASSERT_FALSE(model.plan().items.isEmpty());
    // Picking one plan item makes the Picked badge start with a count of 1.
    model.setPicked(model.plan().items.first(), true);
    QCoreApplication::processEvents();
    const int row = sidebar.view->rowOf(SidebarItem::picked());
    const QString badge =
        sidebar.view->list()->model()->index(row, 0).data(SidebarView::BadgeRole).toString();
    EXPECT_TRUE(badge.startsWith(QStringLiteral("1 \u00B7 "))) << badge.toStdString();
    EXPECT_EQ(sidebar.view->rebuildCount(), builds);
}

TEST(PlanBox, ShowsWhileWritingAndOpensTheProgressOnce) {
    QTemporaryDir store;
    TessaryState tessary{TessaryStore(store.path())};
    QWidget window;
    auto* box = new PlanBox(tessary, &window);
    window.show();
    EXPECT_FALSE(box->isVisible());
    tessary.setWriting(TessaryState::Writing{});
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->isVisible());
    QSignalSpy spy(&tessary, &TessaryState::showingWritingChanged);
    // The second click finds showingWriting already true, so only one change signal is seen.
    QTest::mouseClick(box->showProgressButton(), Qt::LeftButton);
    QTest::mouseClick(box->showProgressButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(tessary.showingWriting());
    // Clearing the writing state hides the box again.
    tessary.setWriting(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->isVisible());
}

// Every row with the widest badge it can have, with and without a plan.
QList<SidebarRow> widestRows() {
    QList<SidebarRow> rows;
    // Both layouts, since the plan swaps in rows of its own with longer labels.
    for (const bool plan : {false, true}) {
        SidebarFigures figures;
        figures.hasReport = true;
        figures.firstResultsNew = true;
        // The largest figures used for each badge; counts of 9999 are four digits wide.
        figures.systemDataBytes = 999'990'000'000;
        figures.appCount = 9999;
        figures.largeFileCount = 9999;
        figures.groupBytes.fill(999'990'000'000);
        figures.pickCount = 9999;
        figures.pickedBytes = 999'990'000'000;
        figures.planShown = plan;
        figures.planBytes.fill(999'990'000'000);
        figures.tickCount = 9999;
        figures.tickedBytes = 999'990'000'000;
        for (const SidebarSection& section : sidebarRows(figures))
            rows += section.rows;
    }
    return rows;
}

TEST(SidebarView, AtTheDefaultWindowSizeEveryLabelFitsBesideTheWidestBadge) {
    FixtureModel fixture;
    fixture.markWelcomeDone();
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    fixture.started();
    MainWindow window(fixture.model(), fixture.desktop());
    window.show();
    QCoreApplication::processEvents();
    auto* sidebar = window.findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    // A 28-pixel row across the list's viewport, the height used for every fitRow check in this
    // file.
    const QRect row(0, 0, sidebar->list()->viewport()->width(), 28);
    for (const SidebarRow& entry : widestRows()) {
        SCOPED_TRACE(entry.label.toStdString());
        const SidebarView::RowFit fit = SidebarView::fitRow(row, entry.label, entry.badge);
        EXPECT_FALSE(fit.labelCut) << fit.label.toStdString();
        // The badge shows exactly when there is one to show.
        EXPECT_EQ(fit.badgeShown, !entry.badge.isEmpty()) << entry.badge.toStdString();
    }
}

TEST(SidebarView, WhenRoomRunsOutTheBadgeGivesWayFirst) {
    const QString label = QStringLiteral("Comes back on its own");
    const QString badge = QStringLiteral("999.99 GB");
    const QFontMetrics metrics(Theme::font(Theme::TextStyle::Body));
    int lastBadge = -1; // the least width that still shows the badge
    int firstCut = -1;  // the greatest width that cuts the label
    // Widths run downward, so lastBadge ends at the least width that kept the badge and firstCut
    // holds the first, hence greatest, width that cut the label.
    for (int width = 400; width >= 100; --width) {
        const SidebarView::RowFit fit = SidebarView::fitRow(QRect(0, 0, width, 28), label, badge);
        // Never a badge beside a cut label; a cut label ends in "…".
        EXPECT_FALSE(fit.badgeShown && fit.labelCut) << width;
        // Whatever text fitRow keeps must fit within the rect it gives the label.
        EXPECT_LE(metrics.horizontalAdvance(fit.label), fit.labelRect.width()) << width;
        if (fit.labelCut) {
            EXPECT_TRUE(fit.label.endsWith(QChar(0x2026))) << width;
        }
        if (fit.badgeShown)
            lastBadge = width;
        if (fit.labelCut && firstCut < 0)
            firstCut = width;
    }
    // Both must have happened somewhere between 400 and 100 pixels for the comparison below to
    // mean anything.
    ASSERT_GT(lastBadge, 0);
    ASSERT_GT(firstCut, 0);
    // The badge went some widths before the label was first cut.
    EXPECT_GT(lastBadge, firstCut + 40);
}

TEST(SidebarView, ARowThatCannotShowAllItSaysGivesItInItsToolTipAndName) {
    struct Row {
        const char* name;
        int width;
        int height;
    };
    const Row rows[] = {
        {"short window at the least width", 230, 160},
        {"narrower than the window allows", 150, 160},
        {"roomy", 320, 700},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SidebarFixture sidebar(true);
        sidebar.view->resize(row.width, row.height);
        QCoreApplication::processEvents();
        QListView* list = sidebar.view->list();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->tableInterface(), nullptr);
        int hidden = 0;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            // Only item rows are checked; other kinds of row carry no label and badge of their
            // own.
            if (index.data(SidebarView::KindRole).toInt() != SidebarView::ItemRow)
                continue;
            const QString label = index.data(Qt::DisplayRole).toString();
            const QString badge = index.data(SidebarView::BadgeRole).toString();
            SCOPED_TRACE(label.toStdString());
            const SidebarView::RowFit fit =
                SidebarView::fitRow(list->visualRect(index), label, badge);
            // The accessible name always gives label and badge, joined with a comma, whether or
            // not they fit.
            const QString whole = badge.isEmpty() ? label : label + QStringLiteral(", ") + badge;
            QAccessibleInterface* cell = iface->tableInterface()->cellAt(i, 0);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(QAccessible::Name), whole);
            // A dropped badge counts as hidden just as a cut label does, and only then is the
            // tooltip set.
            const bool cut = fit.labelCut || (!badge.isEmpty() && !fit.badgeShown);
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), cut ? whole : QString());
            hidden += cut ? 1 : 0;
            // From 230 pixels on, only badges may drop; labels are never cut.
            if (row.width >= 230) {
                EXPECT_FALSE(fit.labelCut);
            }
        }
        // Below 320 pixels at least one row must hide something, and at 320 none may.
        if (row.width < 320)
            EXPECT_GT(hidden, 0);
        else
            EXPECT_EQ(hidden, 0);
    }
}

} // namespace
