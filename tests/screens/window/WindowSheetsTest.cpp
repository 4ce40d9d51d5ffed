/*
 * Tests how the main window's sheet presenter shows, queues and replaces the write-plan alert, the
 * what's-sent sheet and the plan-writing sheet as the model's tessary flags change, and also
 * covers the window subtitle and the detail view's review pane. The WindowSheets fixture starts a
 * FixtureModel from a stored scan, points it at a local PlanServer and shows a MainView. Tests
 * drive the model (writePlanTapped, planFailed) or send keys and clicks to the shown sheet. They
 * then check the model flags, which sheet shownSheet returns, what waits behind it, and how many
 * POSTs reached the server. TearDown stops any plan, scan or cleanup and waits for all three to
 * end before the view is destroyed.
 */
#include "FixtureModel.h"
#include "HeldScanner.h"
#include "PlanServer.h"
#include "screens/cleanup/ReviewView.h"
#include "screens/plan/PlanWritingSheet.h"
#include "screens/plan/WhatsSentSheet.h"
#include "screens/window/DetailView.h"
#include "screens/window/MainView.h"
#include "screens/window/SheetPresenter.h"
#include "screens/window/WritePlanAlert.h"
#include "support/Error.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Spins the Qt event loop while polling the condition, for up to 20 seconds, and returns false on
// timeout, so callers wrap it in ASSERT_TRUE to stop the test rather than read stale state.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

// The alert's informative text always starts with this sentence; when a scan is offered, a space,
// the freshness message and a scan-again sentence follow it.
const QString kBase =
    QStringLiteral("It takes 3 to 6 minutes, and you can quit Quillmoor meanwhile.");

// The split view over a stored scan, with a loopback plan server and,
// where a test asks for one, a scanner held at its progress line.
class WindowSheets : public testing::Test {
protected:
    // The order is required: the server must be listening before its URL goes into the
    // environment, and the scanner, welcome flag and stored scan must be set before
    // fixture.started(), which hands back the model the view is built on.
    void start(bool heldScanner = false) {
        ASSERT_TRUE(server.listen());
        fixture.environment().planServer = server.baseURL();
        if (heldScanner)
            scanner = std::make_unique<HeldScanner>(fixture);
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        model = &fixture.started();
        view = std::make_unique<MainView>(*model);
        view->resize(1100, 700);
        view->show();
    }

    // Cancels the plan task and releases the held scanner first; otherwise a plan or a scan parked
    // at its progress line would never finish and the wait below would run to its timeout. The
    // view is destroyed only after plan, scan and cleanup have all ended.
    void TearDown() override {
        if (model && model->tessary().planTask)
            model->tessary().planTask->cancel();
        if (scanner)
            scanner->release(1);
        if (model)
            waitFor([this] {
                return !model->tessary().planTask && !model->isScanRunning() && !model->cleaning();
            });
        view.reset();
    }

    // A summary was sent before; `askEach` is the "ask me" setting.
    void sentBefore(bool askEach = false) {
        // With hasSent set, writePlanTapped shows the write-plan alert; without it, it shows the
        // what's-sent sheet (see the try-again rows). askBeforeEach is written as given, false by
        // default.
        model->tessary().changeSaved([askEach](TessaryStore::Saved& saved) {
            saved.hasSent = true;
            saved.askBeforeEach = askEach;
        });
    }

    // qobject_cast yields nullptr both when no sheet shows and when a sheet of another type shows,
    // so one comparison checks both presence and type.
    template <typename Sheet> Sheet* shown() const {
        return qobject_cast<Sheet*>(view->sheets()->shownSheet());
    }

    // Counts only POST requests, which is how the tests tell that a plan was actually sent; each
    // bool comparison adds 0 or 1.
    int posts() const {
        int count = 0;
        for (const PlanServer::Request& request : server.requests())
            count += request.method == "POST";
        return count;
    }

    // A failed plan on the writing sheet, as the model leaves it.
    void failedPlan() {
        // planFailed alone must raise showingWriting and put the writing sheet up; refreshNow then
        // brings the sheet up to date with the model before any test reads its title.
        model->planFailed(Error(QStringLiteral("The plan server is busy.")));
        ASSERT_TRUE(model->tessary().showingWriting());
        ASSERT_NE(shown<PlanWritingSheet>(), nullptr);
        shown<PlanWritingSheet>()->refreshNow();
    }

    // Members are destroyed in reverse order: view, scanner, fixture, then server. The scanner,
    // built from the fixture, therefore goes before it, and the server whose URL the fixture holds
    // goes last.
    PlanServer server;
    FixtureModel fixture;
    std::unique_ptr<HeldScanner> scanner;
    // Points into the fixture, which owns the model; it stays null until start() succeeds, which
    // is why TearDown checks it.
    AppModel* model = nullptr;
    std::unique_ptr<MainView> view;
};

// Each row sets the clock, optionally starts a cleanup, opens the alert, checks its buttons and
// text, then closes it with Escape. Worked case: the stored scan reads as yesterday at fixedNow,
// so 0 days later is fresh and shows two buttons, while 4 days later is stale and adds "Scan again
// first" between them, unless a cleanup is running.
TEST_F(WindowSheets, WritePlanAlertOffersTheScanOnlyForAStaleScanWithNothingRunning) {
    struct Row {
        const char* name;
        qint64 daysLater;
        bool cleaning;
        QStringList buttons;
        bool freshnessSentence;
    };
    const Row rows[] = {
        {"fresh", 0, false, {"Write my plan", "Not now"}, false},
        {"stale", 4, false, {"Write my plan", "Scan again first", "Not now"}, true},
        {"stale while cleaning", 4, true, {"Write my plan", "Not now"}, false},
    };
    start();
    sentBefore();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The clock is set relative to fixedNow in every row, so each row's freshness does not
        // depend on the rows before it.
        fixture.clock().setNow(FixtureModel::fixedNow().addDays(row.daysLater));
        if (row.cleaning) {
            // A cleanup of one record line: it runs until the loop turns.
            CleanupRecord::Entry entry;
            entry.itemID = QStringLiteral("trash");
            model->clean({}, {entry}, {});
            ASSERT_TRUE(model->cleaning().has_value());
        }
        model->writePlanTapped();
        ASSERT_TRUE(model->tessary().confirmingPlan());
        WritePlanAlert* alert = shown<WritePlanAlert>();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), "Write a new plan?");
        EXPECT_EQ(alert->shownButtonTexts(), row.buttons);
        // Freshness is computed from the model at the clock's current time, so the expected
        // sentence is the same message the alert built.
        const ScanFreshness freshness = model->freshness(model->now());
        if (row.freshnessSentence)
            EXPECT_EQ(alert->informativeText(),
                      kBase + u' ' + freshness.message() +
                          " Scan again first, so the plan sees what's there now.");
        else
            EXPECT_EQ(alert->informativeText(), kBase);
        // Escape acts like Not now: it clears the confirming flag and leaves no sheet shown, and
        // it starts neither a plan nor a scan.
        QTest::keyClick(alert, Qt::Key_Escape);
        EXPECT_FALSE(model->tessary().confirmingPlan());
        EXPECT_EQ(view->sheets()->shownSheet(), nullptr);
        // The cleanup started in the cleaning row must finish before the next row or the checks
        // after the loop, because a running cleanup hides the scan offer.
        ASSERT_TRUE(waitFor([this] { return !model->cleaning(); }));
    }
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_FALSE(model->isScanRunning());
}

TEST_F(WindowSheets, EveryWritePlanButtonLowersTheFlagAndDoesItsOwnThing) {
    // The held scanner keeps the scan started by "Scan again first" running until the test
    // releases it, so isScanRunning can be checked while the scan is in progress.
    start(true);
    sentBefore();
    // Stale, so all three buttons show.
    fixture.clock().setNow(FixtureModel::fixedNow().addDays(4));

    model->writePlanTapped();
    ASSERT_NE(shown<WritePlanAlert>(), nullptr);
    QTest::mouseClick(shown<WritePlanAlert>()->scanFirstButton(), Qt::LeftButton);
    EXPECT_FALSE(model->tessary().confirmingPlan());
    EXPECT_TRUE(model->isScanRunning());
    EXPECT_FALSE(model->tessary().writing());
    // After the release, the test waits for the scan to end and dismisses any scan error before
    // the alert is opened again.
    scanner->release(1);
    ASSERT_TRUE(waitFor([this] { return !model->isScanRunning(); }));
    model->dismissScanError();

    model->writePlanTapped();
    ASSERT_NE(shown<WritePlanAlert>(), nullptr);
    QTest::mouseClick(shown<WritePlanAlert>()->notNowButton(), Qt::LeftButton);
    EXPECT_FALSE(model->tessary().confirmingPlan());
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_EQ(view->sheets()->shownSheet(), nullptr);

    // "Write my plan" (Return): the writing sheet takes the alert's place.
    model->writePlanTapped();
    ASSERT_NE(shown<WritePlanAlert>(), nullptr);
    // Return triggers the alert's default button, "Write my plan".
    QTest::keyClick(shown<WritePlanAlert>(), Qt::Key_Return);
    EXPECT_FALSE(model->tessary().confirmingPlan());
    EXPECT_TRUE(model->tessary().writing().has_value());
    EXPECT_NE(shown<PlanWritingSheet>(), nullptr);
    // The writing sheet replaces the alert directly, so nothing is left queued behind it.
    EXPECT_TRUE(view->sheets()->waiting().isEmpty());
    ASSERT_TRUE(waitFor([this] { return posts() == 1; }));
}

// The model clears the flag rather than a button being pressed; the presenter must then hide the
// alert without running any button's action. QPointer guards against the alert having been deleted
// when it closed.
TEST_F(WindowSheets, TheModelClosingTheAlertRunsNoButton) {
    start();
    sentBefore();
    model->writePlanTapped();
    const QPointer<WritePlanAlert> alert = shown<WritePlanAlert>();
    ASSERT_NE(alert, nullptr);
    model->tessary().setConfirmingPlan(false);
    EXPECT_EQ(view->sheets()->shownSheet(), nullptr);
    EXPECT_TRUE(alert.isNull() || !alert->isVisible());
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_FALSE(model->isScanRunning());
}

// With nothing sent before, writePlanTapped opens the window-modal what's-sent sheet. Its send
// button stays disabled until the summary is ready, so the first Return leaves the same sheet
// shown and sends nothing.
TEST_F(WindowSheets, WhatIsSentWaitsForTheSummaryThenSendingShowsTheWritingSheet) {
    start();
    // What the write-plan card and button call.
    model->writePlanTapped();
    WhatsSentSheet* sheet = shown<WhatsSentSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), WhatsSentSheet::kWidth);
    EXPECT_TRUE(sheet->isWaitingForSummary());
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(shown<WhatsSentSheet>(), sheet);

    // refreshNow runs on every poll so the sheet picks up the finished summary and enables its
    // send button.
    ASSERT_TRUE(waitFor([&] {
        sheet->refreshNow();
        return !sheet->isWaitingForSummary();
    }));
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(model->tessary().showingWhatsSent());
    PlanWritingSheet* writing = shown<PlanWritingSheet>();
    ASSERT_NE(writing, nullptr);
    EXPECT_TRUE(writing->isVisible());
    ASSERT_TRUE(waitFor([this] { return posts() == 1; }));

    // Hide: the sheet goes, the plan goes on being written.
    QTest::keyClick(writing, Qt::Key_Return);
    EXPECT_FALSE(model->tessary().showingWriting());
    EXPECT_EQ(view->sheets()->shownSheet(), nullptr);
    EXPECT_TRUE(model->tessary().writing().has_value());
    // Asking again brings it back.
    model->writePlanTapped();
    EXPECT_NE(shown<PlanWritingSheet>(), nullptr);
    EXPECT_EQ(posts(), 1);
}

TEST_F(WindowSheets, EscapeOnWhatIsSentSendsNothing) {
    start();
    model->writePlanTapped();
    WhatsSentSheet* sheet = shown<WhatsSentSheet>();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(model->tessary().showingWhatsSent());
    EXPECT_EQ(view->sheets()->shownSheet(), nullptr);
    // Pending events run before the checks, so any send that Escape had queued would show up as a
    // request or a writing state.
    QApplication::processEvents();
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Each row fails a plan and presses Return (try again) on the failed sheet. Row order matters: the
// first row runs before sentBefore, so it gets the what's-sent sheet; the second sets hasSent, so
// it gets the alert. Escape closes the next step so that each row starts with no sheet.
TEST_F(WindowSheets, TryAgainAfterAFailureOpensTheNextStepInTheWritingSheetsPlace) {
    struct Row {
        const char* name;
        bool hasSent;
        bool whatsSent; // else the alert
    };
    const Row rows[] = {
        {"nothing sent yet", false, true},
        {"sent, asking off", true, false},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.hasSent)
            sentBefore();
        failedPlan();
        const QPointer<PlanWritingSheet> writing = shown<PlanWritingSheet>();
        // The title confirms that the sheet is in its failed state, where Return means try again.
        ASSERT_EQ(writing->titleText(), "✦ Your plan wasn't written");
        QTest::keyClick(writing, Qt::Key_Return);
        EXPECT_FALSE(model->tessary().showingWriting());
        EXPECT_TRUE(writing.isNull() || !writing->isVisible());
        if (row.whatsSent)
            EXPECT_NE(shown<WhatsSentSheet>(), nullptr);
        else
            EXPECT_NE(shown<WritePlanAlert>(), nullptr);
        EXPECT_TRUE(view->sheets()->waiting().isEmpty());
        // The error stays for the other screens.
        EXPECT_TRUE(model->tessary().planError().has_value());
        QTest::keyClick(view->sheets()->shownSheet(), Qt::Key_Escape);
        EXPECT_EQ(view->sheets()->shownSheet(), nullptr);
    }
    // Neither the try-again step nor the Escape that follows it sent anything to the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

// While the failed writing sheet shows, a new request for the what's-sent sheet is queued in
// waiting rather than replacing it. Closing the writing sheet then brings up the queued sheet.
TEST_F(WindowSheets, ASheetRaisedOverAnotherWaitsForIt) {
    start();
    failedPlan();
    // A plan asked for elsewhere (the sidebar, a card) while the failure shows.
    model->writePlanTapped();
    EXPECT_NE(shown<PlanWritingSheet>(), nullptr);
    EXPECT_EQ(view->sheets()->waiting(), QList<int>{MainView::WhatsSent});
    QTest::mouseClick(shown<PlanWritingSheet>()->closeButton(), Qt::LeftButton);
    EXPECT_NE(shown<WhatsSentSheet>(), nullptr);
}

TEST_F(WindowSheets, SubtitlePrefersThePlansDate) {
    start();
    // The stored scan's start time reads as yesterday at the fixture's fixed time.
    EXPECT_EQ(view->subtitleLabel()->text(), "Scanned yesterday");
    AIPlan plan;
    // A plan written two hours before fixedNow replaces the scan date in the subtitle; resetting
    // generatedAt later falls back to the scan date.
    plan.generatedAt = FixtureModel::fixedNow().addSecs(-2 * 3600);
    model->tessary().setPlan(plan);
    // The label is checked only after pending events have run, following each setPlan.
    QApplication::processEvents();
    EXPECT_EQ(view->subtitleLabel()->text(), "Plan written 2 hours ago");
    plan.generatedAt.reset();
    model->tessary().setPlan(plan);
    QApplication::processEvents();
    EXPECT_EQ(view->subtitleLabel()->text(), "Scanned yesterday");
}

// Picking items from the YourData and Personal groups makes riskyPickCount non-zero, which the
// test requires before it looks for the review pane's understood box. Changes that keep Picked
// selected, including setting the same selection again, must keep the same ReviewView and its
// ticked box; leaving for History and coming back must build a new pane with the box cleared.
TEST(DetailViewState, PickedKeepsItsBoxThroughModelChangesButNotALeave) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    AppModel& model = fixture.started();
    for (const CleanupItem& item : model.plan().items)
        if (item.group == RiskGroup::YourData || item.group == RiskGroup::Personal)
            model.setPicked(item, true);
    ASSERT_GT(model.riskyPickCount(), 0);
    DetailView detail(model);
    detail.resize(1100, 700);
    detail.show();
    model.setSelection(SidebarItem::picked());
    QApplication::processEvents();
    auto* review = qobject_cast<ReviewView*>(detail.pane());
    ASSERT_NE(review, nullptr);
    // The pane is refreshed from the current picks before its box is clicked.
    review->refresh();
    QTest::mouseClick(review->understoodBox(), Qt::LeftButton);
    ASSERT_TRUE(review->understood());

    // Model changes that leave Picked selected keep the pane and its box.
    model.setSearchText(QStringLiteral("logs"));
    model.setSelection(SidebarItem::picked());
    model.tessary().setConfirmingPlan(true);
    QApplication::processEvents();
    EXPECT_EQ(detail.pane(), review);
    EXPECT_TRUE(review->understood());

    // Leaving and coming back starts it over.
    const QPointer<QWidget> old = review;
    model.setSelection(SidebarItem::history());
    QApplication::processEvents();
    model.setSelection(SidebarItem::picked());
    QApplication::processEvents();
    auto* again = qobject_cast<ReviewView*>(detail.pane());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, old.data());
    EXPECT_FALSE(again->understood());
}

} // namespace
