/*
 * Tests asking the plan server for a cleanup plan and following the run until the plan is shown or
 * the run fails. WritingFixture starts a local PlanServer, either scripted step by step or in demo
 * mode, and points the environment at it before the model is built. writePlan posts the redacted
 * scan, keeps a pending file for the run and polls through the fake sleeper. When the run ends,
 * the model shows the plan or an error, removes the pending file and sends a DELETE. The tests
 * also cover stopping, cancelling, a run found at start-up, the one-day limit and what happens
 * when no server is set.
 */
#include "PlanFixture.h"
#include "PlanServer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Stage = TessaryState::Writing::Stage;
using Step = PlanServer::Step;
using namespace std::chrono_literals;

namespace {

// The message the client shows when the start request never reaches the server.
const QString kOffline =
    "Quillmoor couldn't reach its server. Check your internet connection and try again.";

// Builds the server's error body by joining strings. Callers pass messages without quotes or
// backslashes, so the result is valid JSON.
QByteArray failureBody(const char* code, const char* message) {
    return QByteArray(R"({"error":{"code":")") + code + R"(","message":")" + message + R"("}})";
}

// A model with a stored scan and the local plan server in fixture mode.
struct WritingFixture : PlanFixture {
    PlanServer server;

    // The base URL is set before the model is made, because ready() builds the model from the
    // environment as the test left it.
    explicit WritingFixture(PlanServer::Mode mode = PlanServer::Mode::Fixture) : server(mode) {
        EXPECT_TRUE(server.listen());
        environment.planServer = server.baseURL();
    }

    // The model, made with the environment as the test left it, showing the scan.
    AppModel& ready() {
        // The scan is applied only if the model has not been made yet.
        if (!made)
            applyScan();
        return model();
    }

    QString pendingFile() const { return dataFolder + "/plan-being-written.json"; }
    TessaryState& state() { return model().tessary(); }

    // A plan whose only action is in `risk`, valid against the scan.
    JSONValue videoPlan(const char* risk = "low") const {
        // The fourth argument to planAction is true only when the risk is "low".
        return JSONValue::fromJson(planJson(Json::array(
            {planAction("old-video", risk, std::string(risk) == "low", 5000,
                        pathsOperation("trash", {fake.home() + "/Movies/holiday.mkv"}))})));
    }

    // Writes a plan and waits until its task has ended.
    void writeAndWait() {
        ready().writePlan(std::nullopt);
        // The wait ends when planTask is cleared, whether the run finished, failed or was
        // cancelled.
        ASSERT_TRUE(runUntil([&] { return !state().planTask.has_value(); }));
    }

    // Counts the server's requests by HTTP method, which is how tests check for POST, GET and
    // DELETE.
    int requestsOf(const QByteArray& method) const {
        int count = 0;
        for (const PlanServer::Request& request : server.requests())
            count += request.method == method;
        return count;
    }
};

TEST(PlanWriting, AStartThatFailsKeepsOrRemovesThePendingFile) {
    struct Row {
        const char* name;
        std::function<void(WritingFixture&)> setUp;
        bool fileKept;
        std::optional<QString> message;
    };
    // A dropped connection and an address the client refuses both keep the pending file. A 400 or
    // a 503 answer to the start removes it and shows the server's message. The refused address has
    // no fixed message; it only needs a non-empty error.
    const Row rows[] = {
        {"offline", [](WritingFixture& f) { f.server.startAnswer = Step::drop(); }, true, kOffline},
        {"refused",
         [](WritingFixture& f) {
             f.server.startAnswer =
                 Step::answer(400, failureBody("bad_scan", "That scan won't do."));
         },
         false, QString("That scan won't do.")},
        {"busy for good",
         [](WritingFixture& f) {
             f.server.startAnswer = Step::answer(503, failureBody("busy", "Too busy."));
         },
         false, QString("Too busy.")},
        {"an address the client refuses",
         [](WritingFixture& f) { f.environment.planServer = QUrl("http://plan.example.org"); },
         true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritingFixture f;
        row.setUp(f);
        f.writeAndWait();
        EXPECT_EQ(QFile::exists(f.pendingFile()), row.fileKept);
        if (row.message)
            EXPECT_EQ(f.state().planError(), row.message);
        else
            EXPECT_TRUE(f.state().planError() && !f.state().planError()->isEmpty());
        EXPECT_TRUE(f.state().showingWriting());
        EXPECT_FALSE(f.state().writing());
        EXPECT_FALSE(f.state().saved().hasSent);
        // After a failed start no settings file is written, and hasSent stays false.
        EXPECT_FALSE(QFile::exists(f.dataFolder + "/tessary.json"));
    }
}

TEST(PlanWriting, WithoutAPlanServerNothingIsAskedOrSent) {
    PlanFixture f;
    f.environment.planServer.reset();
    // A run left by a copy that had a server waits for one that has.
    TessaryStore::PendingPlan pending;
    // A pending run as an earlier start would save it. Its bytes are read below to prove that
    // start-up leaves the file untouched.
    pending.runID = "3f1c1d2e-0000-4000-8000-00000000abcd";
    pending.resultKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    pending.started = f.clock->now();
    TessaryStore(f.dataFolder).savePending(pending);
    const QString pendingFile = f.dataFolder + "/plan-being-written.json";
    QFile file(pendingFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    AppModel& model = f.model();
    model.start();
    EXPECT_FALSE(model.hasPlanServer());
    EXPECT_FALSE(model.tessary().writing());
    EXPECT_FALSE(model.tessary().planTask);

    // Both ways of asking for a plan are tried, and neither one may open a sheet or set an error.
    model.writePlanTapped();
    model.writePlan(std::nullopt);
    test::drainEvents();
    const TessaryState& state = model.tessary();
    EXPECT_FALSE(state.showingWhatsSent());
    EXPECT_FALSE(state.confirmingPlan());
    EXPECT_FALSE(state.showingWriting());
    EXPECT_FALSE(state.writing());
    EXPECT_FALSE(state.planError());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFile::exists(f.dataFolder + "/tessary.json"));
}

TEST(PlanWriting, StopWritingEndsTheRunForgetsItAndAllowsANewOne) {
    struct Row {
        const char* name;
        // Calls stop at the moment the row is about.
        std::function<void(WritingFixture&)> setUp;
        int deletes;
    };
    // Each row stops the run at a different moment. Either way exactly one DELETE must reach the
    // server.
    const Row rows[] = {
        {"while the summary is being sent",
         [](WritingFixture& f) {
             f.server.startAnswer = Step::hang();
             f.ready().writePlan(std::nullopt);
             ASSERT_TRUE(runUntil([&] { return f.requestsOf("POST") == 1; }));
             f.model().stopWritingPlan();
         },
         1},
        {"while the server writes",
         [](WritingFixture& f) {
             f.server.addStep(Step::running("writing", 2, false));
             // The first sleep comes after the first running answer, so stopping there means
             // stopping while the server writes.
             f.sleeper->onSleep([&f] { f.model().stopWritingPlan(); });
             f.ready().writePlan(std::nullopt);
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritingFixture f;
        row.setUp(f);
        // Stopped: the sheet closes and says nothing.
        ASSERT_TRUE(runUntil([&] { return !f.state().writing(); }));
        EXPECT_FALSE(f.state().showingWriting());
        ASSERT_TRUE(runUntil([&] { return f.requestsOf("DELETE") == row.deletes; }));
        test::drainEvents();
        EXPECT_FALSE(f.state().planTask);
        EXPECT_FALSE(f.state().writing());
        EXPECT_FALSE(f.state().planError());
        EXPECT_FALSE(f.state().plan());
        EXPECT_FALSE(QFile::exists(f.pendingFile()));

        // The next plan starts as usual, and the stopped run doesn't end it.
        f.server.startAnswer = Step::answer(202, R"({"status":"running"})");
        f.sleeper->onSleep({});
        f.server.addStep(Step::done(f.videoPlan()));
        f.writeAndWait();
        EXPECT_TRUE(f.state().plan());
        EXPECT_FALSE(f.state().planError());
    }
}

TEST(PlanWriting, ACancelledStartKeepsTheFileSilently) {
    WritingFixture f;
    f.server.startAnswer = Step::hang();
    f.ready().writePlan(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return f.requestsOf("POST") == 1; }));
    // Cancelling the task itself, unlike stopWritingPlan, keeps the pending file and sets no
    // error.
    f.state().planTask->cancel();
    ASSERT_TRUE(runUntil([&] { return !f.state().planTask.has_value(); }));
    EXPECT_TRUE(QFile::exists(f.pendingFile()));
    EXPECT_FALSE(f.state().planError());
    EXPECT_FALSE(f.state().writing());
}

TEST(PlanWriting, SendsTheSummaryThenFollowsTheRunUntilThePlanIsShown) {
    WritingFixture f;
    f.server.addStep(Step::running("writing", 2, false));
    f.server.addStep(Step::done(f.videoPlan()));
    f.ready().writePlan(std::nullopt);
    EXPECT_EQ(f.state().writing()->stage, Stage::Sending);
    EXPECT_EQ(f.state().writing()->started, f.clock->now());
    ASSERT_TRUE(runUntil([&] { return !f.state().planTask.has_value(); }));

    const PlanServer::Request& start = f.server.requests().first();
    EXPECT_EQ(start.method, "POST");
    EXPECT_EQ(start.header("X-Quillmoor-Device").toStdString(),
              f.state().saved().deviceID.toStdString());
    const JSONValue body = JSONValue::parse(start.body);
    // Comparing the body with its compact re-serialisation proves it is compact with sorted keys.
    EXPECT_EQ(start.body, body.compactText()); // compact, keys sorted, "/" as it is
    EXPECT_FALSE(start.body.contains("\\/"));
    EXPECT_EQ(*body.find(u"scan"), Redaction(f.scanJson, true).scan);
    EXPECT_EQ(*body.find(u"app_version"), JSONValue(QString("0")));
    EXPECT_EQ(*body.find(u"language"), JSONValue(QString("en")));
    // run_id is 36 lower-case characters, the length of a UUID in text form.
    const QString runID = *body.find(u"run_id")->stringValue();
    EXPECT_EQ(runID, runID.toLower());
    EXPECT_EQ(runID.size(), 36);
    const QString resultKey = *body.find(u"result_key")->stringValue();
    // A 32-byte key takes 44 Base64 characters: ceil(32 / 3) × 4 = 44.
    EXPECT_EQ(resultKey.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(resultKey.toLatin1()).size(), 32);

    ASSERT_TRUE(f.state().plan());
    EXPECT_EQ(f.state().plan()->actions.first().id, "old-video");
    EXPECT_TRUE(QFile::exists(f.lastPlanFile()));
    EXPECT_FALSE(QFile::exists(f.pendingFile()));
    EXPECT_TRUE(f.state().saved().hasSent);
    EXPECT_TRUE(f.state().store.loadSettings()->hasSent);
    EXPECT_FALSE(f.state().showingWriting());
    EXPECT_FALSE(f.state().planError());
    // The first poll follows the start without a sleep. One 4 s sleep comes after the running
    // answer, and the next poll gets the plan.
    EXPECT_EQ(f.sleeper->durations(), (std::vector<Sleeper::Duration>{4s}));
    ASSERT_TRUE(runUntil([&] { return f.requestsOf("DELETE") == 1; }));
}

TEST(PlanFollowing, ShowsTheServersStages) {
    WritingFixture f;
    const char* stages[] = {"waiting", "writing", "retrying", "thinking"};
    for (const char* stage : stages)
        f.server.addStep(Step::running(stage, 3, true));
    f.server.addStep(Step::done(f.videoPlan()));
    std::vector<std::pair<Stage, bool>> seen;
    f.sleeper->onSleep([&] {
        const auto& writing = f.state().writing();
        seen.emplace_back(writing->stage, writing->retrying);
        EXPECT_EQ(writing->actions, 3);
        EXPECT_TRUE(writing->again);
    });
    f.writeAndWait();
    // Each sleep follows a running answer. So waiting shows as Sending, writing as Writing,
    // retrying as Reading with retrying set, and thinking as Reading.
    EXPECT_EQ(seen, (std::vector<std::pair<Stage, bool>>{{Stage::Sending, false},
                                                         {Stage::Writing, false},
                                                         {Stage::Reading, true},
                                                         {Stage::Reading, false}}));
}

TEST(PlanFollowing, RetriesAfterPassingFailuresAndMarksOnlyTheOfflineOne) {
    WritingFixture f;
    const quint16 port = f.server.port();
    f.server.addStep(Step::running("writing", 0, false));
    f.server.addStep(Step::answer(503, failureBody("busy", "Busy.")));
    f.server.addStep(Step::done(f.videoPlan()));
    std::vector<bool> offline;
    f.sleeper->onSleep([&] {
        offline.push_back(f.state().writing()->offline);
        // The second poll finds no server at all; the third finds it back.
        if (offline.size() == 1) {
            f.server.close();
        } else if (offline.size() == 2) {
            EXPECT_TRUE(f.server.listen(port));
        }
    });
    f.writeAndWait();
    // 4 s after the running answer, then 10 s after each failure. Only the wait after the
    // unreachable poll is marked offline.
    EXPECT_EQ(f.sleeper->durations(), (std::vector<Sleeper::Duration>{4s, 10s, 10s}));
    EXPECT_EQ(offline, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(f.state().plan());
    EXPECT_FALSE(f.state().writing());
    EXPECT_FALSE(f.state().planError());
}

TEST(PlanFollowing, ARunTheServerDoesNotKnowIsJudgedByItsAge) {
    struct Row {
        qint64 age;
        QString message;
    };
    // 82800 s is 23 hours. A 503 for a run younger than that reads as a start that never happened,
    // while one 23 hours or older reads as a run deleted by the server. Neither case sends a
    // DELETE.
    const Row rows[] = {
        {82799, "Your plan didn't start because Quillmoor couldn't reach its server. Nothing was "
                "counted; try again."},
        {82800, "Your plan waited a day on Quillmoor's server without being picked up, so it was "
                "deleted. Ask for a new one when you're ready."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        WritingFixture f;
        f.server.addStep(Step::answer(503, failureBody("busy", "Busy.")));
        const QDateTime started = f.clock->now();
        // The clock jumps forward at the first sleep, so the run's age is checked when the 503
        // arrives.
        f.sleeper->onSleep([&] { f.clock->setNow(started.addSecs(row.age)); });
        f.writeAndWait();
        EXPECT_EQ(f.state().planError(), row.message);
        EXPECT_FALSE(QFile::exists(f.pendingFile()));
        EXPECT_EQ(f.requestsOf("DELETE"), 0);
    }
}

TEST(PlanFollowing, ARunIsFollowedForADayAtMost) {
    const QString expired = "Quillmoor couldn't get your plan from its server for a day, so it "
                            "stopped waiting. Ask for a new one when you're ready.";
    // Still being written when the day is over.
    WritingFixture f;
    const QDateTime started = f.clock->now();
    f.server.addStep(Step::running("writing", 0, false));
    // A full day of 86400 s passes at the first sleep. The client gives up after a single GET,
    // removes the pending file and sends one DELETE.
    f.sleeper->onSleep([&] { f.clock->setNow(started.addSecs(86400)); });
    f.writeAndWait();
    EXPECT_EQ(f.state().planError(), expired);
    EXPECT_FALSE(QFile::exists(f.pendingFile()));
    EXPECT_FALSE(f.state().writing());
    ASSERT_TRUE(runUntil([&] { return f.requestsOf("DELETE") == 1; }));
    EXPECT_EQ(f.requestsOf("GET"), 1);

    // Found at start-up a day late: given up without a poll.
    WritingFixture late;
    TessaryStore::PendingPlan pending;
    pending.runID = "3f1c1d2e-0000-4000-8000-00000000abcd";
    pending.resultKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    // Started 86405 s ago, so start-up gives up at once, without a poll, but still opens the
    // writing sheet with the error.
    pending.started = late.clock->now().addSecs(-86400 - 5);
    TessaryStore(late.dataFolder).savePending(pending);
    late.model().start();
    ASSERT_TRUE(runUntil([&] { return !late.state().planTask.has_value(); }));
    EXPECT_EQ(late.state().planError(), expired);
    EXPECT_TRUE(late.state().showingWriting());
    EXPECT_FALSE(QFile::exists(late.pendingFile()));
    EXPECT_EQ(late.requestsOf("GET"), 0);
}

TEST(PlanFollowing, AFinishedOrFailedRunIsForgottenAndDeleted) {
    struct Row {
        const char* name;
        std::function<void(WritingFixture&)> setUp;
        QString message;
    };
    const Row rows[] = {
        {"done without a scan",
         [](WritingFixture& f) {
             f.server.addStep(Step::running("writing", 0, false));
             f.server.addStep(Step::done(f.videoPlan()));
             // Forgetting the scan during the wait leaves a finished plan with nothing to be shown
             // against.
             f.sleeper->onSleep([&f] { PlanFlowAccess::forgetScan(f.model()); });
         },
         "Scan this computer again to see your plan."},
        {"failed on the server",
         [](WritingFixture& f) {
             f.server.addStep(Step::answer(
                 200,
                 R"({"status":"failed","error":{"code":"model_error","message":"It broke."}})"));
         },
         "It broke."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritingFixture f;
        row.setUp(f);
        f.writeAndWait();
        EXPECT_EQ(f.state().planError(), row.message);
        EXPECT_FALSE(QFile::exists(f.pendingFile()));
        EXPECT_FALSE(f.state().plan());
        ASSERT_TRUE(runUntil([&] { return f.requestsOf("DELETE") == 1; }));
    }
}

// A dropped DELETE must not undo the shown plan or set an error.
TEST(PlanFollowing, ADroppedDeleteChangesNothing) {
    WritingFixture f;
    f.server.deleteAnswer = Step::drop();
    f.server.addStep(Step::done(f.videoPlan()));
    f.writeAndWait();
    // The transport may send a dropped request once more.
    ASSERT_TRUE(runUntil([&] { return f.requestsOf("DELETE") >= 1; }));
    drainEvents();
    EXPECT_TRUE(f.state().plan());
    EXPECT_FALSE(f.state().planError());
}

TEST(PlanFollowing, APlanArrivingOnHomeSelectsItsFirstGroupWithActions) {
    struct Row {
        const char* name;
        std::optional<SidebarItem> before;
        std::optional<SidebarItem> after;
    };
    // From home or with nothing selected, the arriving plan selects Medium, where its only action
    // is. A selected risk group is kept.
    const Row rows[] = {
        {"home", SidebarItem::home(), SidebarItem::planGroup(PlanGroup::Medium)},
        {"no selection", std::nullopt, SidebarItem::planGroup(PlanGroup::Medium)},
        {"a risk group", SidebarItem::group(RiskGroup::UsuallySafe),
         SidebarItem::group(RiskGroup::UsuallySafe)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritingFixture f;
        f.server.addStep(Step::done(f.videoPlan("medium")));
        f.ready().writePlan(std::nullopt);
        // The sheet is closed before the plan arrives, so the plan lands on whatever selection the
        // row sets.
        f.state().setShowingWriting(false); // the user closed the sheet
        f.model().setSelection(row.before);
        ASSERT_TRUE(runUntil([&] { return !f.state().planTask.has_value(); }));
        ASSERT_TRUE(f.state().plan());
        EXPECT_EQ(f.state().plan()->actionsIn(PlanGroup::Medium).size(), 1)
            << (f.state().plan()->dropped.isEmpty()
                    ? std::string("nothing dropped")
                    : f.state().plan()->dropped.first().reason.toStdString());
        EXPECT_EQ(f.model().selection(), row.after);
    }
}

// A sealed answer that holds no plan ends as the client's unreadable failure rather than a server
// message.
TEST(PlanFollowing, HostileAnswersEndAsFailuresOfTheClient) {
    WritingFixture f;
    f.server.addStep(Step::sealed("not a plan at all", true));
    f.writeAndWait();
    EXPECT_EQ(f.state().planError(), TessaryAPI::Failure::unreadable().message());
    EXPECT_FALSE(f.state().plan());
}

// Demo mode writes a real plan, which is stored, and the pending file is removed.
TEST(PlanWriting, TheDemoServerWritesAPlanEndToEnd) {
    WritingFixture f(PlanServer::Mode::Demo);
    f.writeAndWait();
    EXPECT_FALSE(f.state().planError());
    ASSERT_TRUE(f.state().plan());
    EXPECT_FALSE(f.state().plan()->actions.isEmpty());
    EXPECT_TRUE(f.state().store.loadPlan());
    EXPECT_FALSE(QFile::exists(f.pendingFile()));
}

} // namespace
