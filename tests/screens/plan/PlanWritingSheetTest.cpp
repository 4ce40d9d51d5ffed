/*
 * Checks PlanWritingSheet at three levels: its static texts (stage rows and elapsed time), the
 * widget mirroring a FixtureModel's state and clock, and whole runs against a loopback PlanServer
 * that plays scripted steps. In the flow tests the fixture's sleeper hook runs at each wait
 * between polls. There the test refreshes the sheet, records what it shows, and closes or reopens
 * the server or presses Stop. A run starts with writePlan, and the tests wait until the model's
 * planTask is cleared before checking the end state.
 */
#include "screens/plan/PlanWritingSheet.h"

#include "FixtureModel.h"
#include "PlanServer.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Stage = TessaryState::Writing::Stage;
using Mark = PlanWritingSheet::StageRow::Mark;
using Row = PlanWritingSheet::StageRow;
using Step = PlanServer::Step;

namespace {

// Runs the event loop until the condition holds or 20 seconds pass, and returns whether it held.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

// Expected row and note texts, shared by the static tests and the flow tests.
const QString kSending = "Sending the summary";
const QString kReading = "The AI is reading your scan";
const QString kBusy = "The AI is busy; trying again in a moment";
const QString kWriting = "Writing suggestions";
const QString kChecking = "Checking every suggestion against Quillmoor's rules";
const QString kAgain = "The first try didn't work out, so the AI is writing your plan again.";
const QString kOffline = "Waiting for the internet connection. Your plan is still being written.";

// Pins the start time to the fixture's fixed moment, so elapsed texts do not depend on the real
// clock.
TessaryState::Writing writingAt(Stage stage, int actions = 0, bool retrying = false) {
    TessaryState::Writing writing;
    writing.stage = stage;
    writing.actions = actions;
    writing.retrying = retrying;
    writing.started = FixtureModel::fixedNow();
    return writing;
}

TEST(PlanWritingTexts, StageRowsFollowTheStage) {
    struct Case {
        const char* name;
        TessaryState::Writing writing;
        QList<Row> rows;
    };
    // There are always four rows. Stages before the current one are Done, the current one is
    // UnderWay, and later ones are ToCome. Retrying swaps the reading row for the busy text, and
    // that text stays after the stage has moved on, as in the checking case. A count above 0 adds
    // "N so far" to the writing row.
    const Case cases[] = {
        {"sending",
         writingAt(Stage::Sending),
         {{kSending, Mark::UnderWay},
          {kReading, Mark::ToCome},
          {kWriting, Mark::ToCome},
          {kChecking, Mark::ToCome}}},
        {"reading, retrying",
         writingAt(Stage::Reading, 0, true),
         {{kSending, Mark::Done},
          {kBusy, Mark::UnderWay},
          {kWriting, Mark::ToCome},
          {kChecking, Mark::ToCome}}},
        {"writing, none yet",
         writingAt(Stage::Writing, 0),
         {{kSending, Mark::Done},
          {kReading, Mark::Done},
          {kWriting, Mark::UnderWay},
          {kChecking, Mark::ToCome}}},
        {"writing, 12",
         writingAt(Stage::Writing, 12),
         {{kSending, Mark::Done},
          {kReading, Mark::Done},
          {"Writing suggestions: 12 so far", Mark::UnderWay},
          {kChecking, Mark::ToCome}}},
        {"checking, retrying left over",
         writingAt(Stage::Checking, 1234, true),
         {{kSending, Mark::Done},
          {kBusy, Mark::Done},
          {"Writing suggestions: 1234 so far", Mark::Done},
          {kChecking, Mark::UnderWay}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanWritingSheet::stageRows(c.writing), c.rows);
    }
}

TEST(PlanWritingTexts, ElapsedTextCountsWholeSecondsFromTheStart) {
    struct Case {
        qint64 milliseconds;
        QString text;
    };
    // Elapsed time is whole seconds rounded down: 59900 ms gives 0:59. Minutes never roll into
    // hours: 3725000 ms is 3725 s, which gives 62:05. Negative spans show 0:00.
    const Case cases[] = {
        {0, "0:00 so far"},      {45000, "0:45 so far"},    {59900, "0:59 so far"},
        {187000, "3:07 so far"}, {3725000, "62:05 so far"}, {-5000, "0:00 so far"},
        {-400, "0:00 so far"},
    };
    const QDateTime started = FixtureModel::fixedNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(PlanWritingSheet::elapsedText(started, started.addMSecs(c.milliseconds)), c.text);
    }
}

TEST(PlanWritingSheetView, MirrorsTheStateAndCountsOnTheModelsClock) {
    FixtureModel fixture;
    AppModel& model = fixture.model();
    TessaryState::Writing writing = writingAt(Stage::Reading);
    // The start comes from the fixture's clock rather than fixedNow, so advancing that clock moves
    // the sheet's elapsed text.
    writing.started = fixture.clock().now();
    writing.again = true;
    writing.offline = true;
    model.tessary().setWriting(writing);
    PlanWritingSheet sheet(model);
    sheet.show();
    EXPECT_EQ(sheet.width(), PlanWritingSheet::kWidth);
    EXPECT_EQ(sheet.titleText(), "✦ Writing your plan");
    // With both flags set, the notes list "again" before "offline".
    EXPECT_EQ(sheet.shownNotes(), QStringList({kAgain, kOffline}));
    EXPECT_EQ(sheet.shownElapsed(), "0:00 so far");
    EXPECT_TRUE(sheet.isTicking());
    EXPECT_TRUE(sheet.hideButton()->isDefault());
    EXPECT_TRUE(sheet.shownError().isEmpty());

    fixture.clock().advance(std::chrono::seconds(187));
    // tick() rereads the clock at once: 187 s later shows 3:07.
    sheet.tick();
    EXPECT_EQ(sheet.shownElapsed(), "3:07 so far");
    // The sheet's own timer reads the model's clock again on the second.
    fixture.clock().advance(std::chrono::seconds(1));
    // Without a manual tick, the sheet's own timer picks up one more second. The wait allows up to
    // 5 s for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.shownElapsed() == "3:08 so far"; }, 5000));

    writing.offline = false;
    model.tessary().setWriting(writing);
    // refreshNow rereads the model, so clearing offline drops only that note.
    sheet.refreshNow();
    EXPECT_EQ(sheet.shownNotes(), QStringList({kAgain}));

    // Return hides the sheet while a plan is written; the plan goes on.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.isTicking());
    // Hiding stops the ticking but leaves the writing state in place.
    EXPECT_TRUE(model.tessary().writing().has_value());
}

TEST(PlanWritingSheetView, AFailureShowsTheErrorAsPlainText) {
    FixtureModel fixture;
    AppModel& model = fixture.model();
    // The error holds markup, an ampersand and a line feed. It must come back exactly as given.
    model.tessary().setPlanError(QStringLiteral("<b>Busy</b> & tired\nCome back later."));
    PlanWritingSheet sheet(model);
    sheet.show();
    EXPECT_EQ(sheet.titleText(), "✦ Your plan wasn't written");
    EXPECT_EQ(sheet.shownError(), "<b>Busy</b> & tired\nCome back later.");
    // The failure form shows no stage rows and makes Try Again the default button instead of
    // Close.
    EXPECT_TRUE(sheet.shownRows().isEmpty());
    EXPECT_TRUE(sheet.tryAgainButton()->isDefault());
    EXPECT_FALSE(sheet.closeButton()->isDefault());
    EXPECT_FALSE(sheet.isTicking());
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // Closing the sheet hides it but keeps the plan error in the model.
    EXPECT_TRUE(model.tessary().planError().has_value());
}

// A plan written against the loopback server, the sheet open from the start.
class PlanWritingFlow : public testing::Test {
protected:
    // The server must listen, and its address, the finished welcome and a stored scan must be set,
    // before started() gives the model the sheet is built on.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        fixture.environment().planServer = server.baseURL();
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        model = &fixture.started();
        sheet = std::make_unique<PlanWritingSheet>(*model);
        sheet->show();
    }

    // What the sheet showed at one poll.
    struct Seen {
        QList<Row> rows;
        QStringList notes;
    };

    PlanServer server;
    FixtureModel fixture;
    AppModel* model = nullptr;
    std::unique_ptr<PlanWritingSheet> sheet;
    // Filled by the sleeper hook, one entry per wait between polls.
    QList<Seen> seen;
};

TEST_F(PlanWritingFlow, ScriptedStagesMoveTheRowsAndADownServerShowsTheNote) {
    // Two scripted answers: reading with 0 actions, then writing with 12.
    server.addStep(Step::running("reading", 0, false));
    server.addStep(Step::running("writing", 12, false));
    // The poll after that finds no server; the next finds it back, and it
    // knows the run no more: the plan fails.
    const quint16 port = server.port();
    int sleeps = 0;
    // The second wait closes the server, so the next poll finds it gone and the offline note
    // should appear. The third wait brings it back on the same port.
    fixture.sleeper().onSleep([&] {
        sheet->refreshNow();
        seen.append({sheet->shownRows(), sheet->shownNotes()});
        ++sleeps;
        if (sleeps == 2) {
            server.close();
        } else if (sleeps == 3) {
            EXPECT_TRUE(server.listen(port));
        }
    });
    model->writePlan(std::nullopt);
    // planTask is cleared once the run has ended, here in failure.
    ASSERT_TRUE(waitFor([this] { return !model->tessary().planTask.has_value(); }));
    sheet->refreshNow();

    // The row under way at each poll, repeats dropped.
    QList<int> underWay;
    bool twelve = false;
    bool offline = false;
    for (const Seen& s : seen) {
        for (int i = 0; i < s.rows.size(); ++i) {
            if (s.rows[i].mark == Mark::UnderWay && (underWay.isEmpty() || underWay.last() != i))
                underWay.append(i);
            twelve = twelve || s.rows[i].text == "Writing suggestions: 12 so far";
        }
        offline = offline || s.notes == QStringList({kOffline});
    }
    EXPECT_EQ(underWay, QList<int>({1, 2}));
    EXPECT_TRUE(twelve);
    EXPECT_TRUE(offline);

    // The failure form.
    EXPECT_EQ(sheet->titleText(), "✦ Your plan wasn't written");
    EXPECT_FALSE(sheet->shownError().isEmpty());
    EXPECT_TRUE(sheet->shownRows().isEmpty());
    // The model still shows the writing sheet, which has switched to its failure form.
    EXPECT_TRUE(model->tessary().showingWriting());
}

TEST_F(PlanWritingFlow, StopWritingEndsTheRunAndClosesTheSheet) {
    server.addStep(Step::running("writing", 3, false));
    // Stop is pressed at the first poll where the sheet and its Stop button are visible.
    fixture.sleeper().onSleep([&] {
        sheet->refreshNow();
        if (sheet->isVisible() && sheet->stopButton()->isVisible())
            QTest::mouseClick(sheet->stopButton(), Qt::LeftButton);
    });
    model->writePlan(std::nullopt);
    ASSERT_TRUE(waitFor([this] { return !model->tessary().planTask.has_value(); }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_FALSE(model->tessary().planError());
    EXPECT_FALSE(model->tessary().plan());
    // Stopping removes the in-progress plan file. The DELETE reaches the server on its own
    // schedule, hence the wait.
    EXPECT_FALSE(QFile::exists(model->files().folder() + "/plan-being-written.json"));
    ASSERT_TRUE(waitFor([this] {
        for (const PlanServer::Request& request : server.requests())
            if (request.method == "DELETE")
                return true;
        return false;
    }));
}

TEST_F(PlanWritingFlow, TryAgainAsksTheModelForTheNextStep) {
    struct Case {
        const char* name;
        bool hasSent;
        bool askBeforeEach;
        bool whatsSent;
    };
    // Try Again shows what is sent when nothing was sent before or when asking before each send is
    // on. Otherwise it goes straight to confirming the plan.
    const Case cases[] = {
        {"nothing sent yet", false, false, true},
        {"sent, asking off", true, false, false},
        {"sent, asking on", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one model, so both flags are reset before each one.
        model->tessary().setShowingWhatsSent(false);
        model->tessary().setConfirmingPlan(false);
        model->tessary().changeSaved([&](TessaryStore::Saved& saved) {
            saved.hasSent = c.hasSent;
            saved.askBeforeEach = c.askBeforeEach;
        });
        model->tessary().setPlanError(QStringLiteral("The plan server is busy."));
        sheet->refreshNow();
        ASSERT_EQ(sheet->titleText(), "✦ Your plan wasn't written");
        // Return presses the default button, which in the failure form is Try Again.
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        EXPECT_EQ(model->tessary().showingWhatsSent(), c.whatsSent);
        EXPECT_EQ(model->tessary().confirmingPlan(), !c.whatsSent);
        // Without a host to hand over to, the sheet stays; nothing is sent.
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(model->tessary().writing());
        EXPECT_TRUE(server.requests().isEmpty());
    }
    // A host's wrapper runs around the model's request.
    int wrapped = 0;
    // The wrapper receives the model's request as askModel and must call it itself. Counting the
    // calls shows the wrapper ran exactly once.
    sheet->setTryAgain([&](const std::function<void()>& askModel) {
        ++wrapped;
        askModel();
    });
    model->tessary().changeSaved([](TessaryStore::Saved& saved) { saved.askBeforeEach = false; });
    model->tessary().setShowingWhatsSent(false);
    model->tessary().setConfirmingPlan(false);
    QTest::mouseClick(sheet->tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(wrapped, 1);
    EXPECT_TRUE(model->tessary().confirmingPlan());
}

} // namespace
