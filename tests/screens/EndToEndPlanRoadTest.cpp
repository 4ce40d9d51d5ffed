// The plan road through the whole window, acting only as a user does: the
// loopback plan server writes the plan, a real app on an X server of its own
// is asked to quit, and a second start of the program finds the plan again.
#include "EndToEndFixture.h"
#include "EndToEndHelperApp.h"
#include "EndToEndSteps.h"
#include "PlanServer.h"
#include "RoadPictures.h"
#include "ScannedPlan.h"
#include "Settle.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/ToolCommand.h"
#include "screens/history/HistoryView.h"
#include "screens/home/HomeView.h"
#include "screens/home/WritePlanCard.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanListView.h"
#include "screens/plan/PlanWritingSheet.h"
#include "screens/plan/TickedFooter.h"
#include "screens/plan/TickedView.h"
#include "screens/plan/WhatsSentSheet.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"
#include "screens/window/SheetPresenter.h"
#include "screens/window/SidebarView.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Step = PlanServer::Step;
using Mark = PlanWritingSheet::StageRow::Mark;

namespace {

// The name the helper's desktop entry gives it and the app the old-video action asks to quit; the
// review's waiting line is expected to carry it.
const QString kHelperName = QStringLiteral("Sketchpad");

// Null while the root view has no main view; otherwise whatever the sheet presenter shows, which
// may also be null.
QDialog* shownSheet(MainWindow& window) {
    MainView* main = window.rootView()->mainView();
    return main ? main->sheets()->shownSheet() : nullptr;
}

// Polls until the shown sheet casts to Sheet and is visible. On time-out it returns what the last
// poll cast, which may be null or a hidden sheet, so callers assert on the result.
template <class Sheet> Sheet* waitForSheet(MainWindow& window, const Deadline& deadline) {
    Sheet* found = nullptr;
    waitFor(deadline, [&] {
        found = qobject_cast<Sheet*>(shownSheet(window));
        return found && found->isVisible();
    });
    return found;
}

PlanListView* waitForGroup(MainWindow& window, PlanGroup group, const Deadline& deadline) {
    PlanListView* found = nullptr;
    waitFor(deadline, [&] {
        // Reset on each poll, so a view that has since been hidden is not kept; if several visible
        // views show the group, the last one findChildren lists wins.
        found = nullptr;
        for (PlanListView* view : window.findChildren<PlanListView*>())
            if (view->isVisible() && view->group() == group)
                found = view;
        return found != nullptr;
    });
    // Only an EXPECT here: the null still goes back, so the caller's ASSERT is what stops the
    // test.
    EXPECT_NE(found, nullptr) << "no plan group " << group.rawValue().toStdString();
    return found;
}

// Home's write-plan card, from the home screen on show.
QPushButton* writePlanButton(MainWindow& window, const Deadline& deadline) {
    // Null when Home does not show in time, the card is hidden, or no button has that exact text.
    auto* home = waitForShown<HomeView>(&window, deadline);
    if (!home)
        return nullptr;
    auto* card = home->findChild<WritePlanCard*>();
    return card && card->isVisible() ? button(card, QStringLiteral("\u2726 Write my plan"))
                                     : nullptr;
}

// A picture of the step, when the road takes them.
void take(RoadPictures* pictures, const QString& step, const QString& description, QWidget& window,
          QWidget* over = nullptr) {
    // Null when sendFromHome is called without pictures, as the failing road does.
    if (pictures)
        pictures->take(step, description, window, over);
}

// Opens what is sent from Home and sends once the examples are there.
void sendFromHome(MainWindow& window, const Deadline& deadline, RoadPictures* pictures = nullptr) {
    QPushButton* write = writePlanButton(window, deadline);
    // An ASSERT in this helper leaves only the helper; the calling test goes on, and its next wait
    // for a sheet is what fails.
    ASSERT_NE(write, nullptr);
    take(pictures, QStringLiteral("home-write-plan"),
         QStringLiteral("Home after a scan, offering \"Write my plan\""), window);
    click(write);
    auto* whatsSent = waitForSheet<WhatsSentSheet>(window, deadline);
    ASSERT_NE(whatsSent, nullptr);
    // The summary is made in the background: a spinner first, then examples.
    EXPECT_TRUE(whatsSent->isWaitingForSummary());
    EXPECT_FALSE(whatsSent->sendButton()->isEnabled());
    take(pictures, QStringLiteral("whats-sent-summarising"),
         QStringLiteral("What is sent, its summary being made: the spinner, \"Send\" held back"),
         window, whatsSent);
    ASSERT_TRUE(waitFor(deadline, [&] { return !whatsSent->isWaitingForSummary(); }));
    EXPECT_FALSE(whatsSent->shownExamples().isEmpty());
    ASSERT_TRUE(whatsSent->sendButton()->isEnabled());
    take(pictures, QStringLiteral("whats-sent-examples"),
         QStringLiteral("What is sent with the fake home's examples, ready to send"), window,
         whatsSent);
    // Return on the sheet sends, as a user's key would; the caller waits for the writing sheet
    // that follows.
    QTest::keyClick(whatsSent, Qt::Key_Return);
}

// The sidebar lists a row labelled `text`.
bool sidebarShows(MainWindow& window, const QString& text) {
    // False until the main view and its sidebar exist, so waitFor can poll this from the start; a
    // row matches only on its exact display text.
    MainView* main = window.rootView()->mainView();
    auto* sidebar = main ? main->findChild<SidebarView*>() : nullptr;
    if (!sidebar)
        return false;
    QAbstractItemModel* rows = sidebar->list()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data(Qt::DisplayRole).toString() == text)
            return true;
    return false;
}

// Counts only POST requests, each match adding 1; both tests expect one, so a second send would
// show here.
int posts(const PlanServer& server) {
    int count = 0;
    for (const PlanServer::Request& request : server.requests())
        count += request.method == "POST";
    return count;
}

TEST(EndToEnd, PlanRoadFromWritePlanToAPlanRestoredWithoutWhatWasCleaned) {
    // A guard against a hang, not a measurement.
    const Deadline deadline(std::chrono::seconds(60));
    EndToEndFixture f;
    const QString applications = f.home() + QStringLiteral("/.local/share/applications");
    // The helper's desktop entry is written into the fake home's applications folder; its running
    // apps are those of its own X server and are handed to the model below.
    EndToEndHelperApp helper(kHelperName, applications);
    // Without an X server the test stops here with the server's error.
    ASSERT_TRUE(helper.ready()) << helper.error().toStdString();

    // The last scan, by the real scanner; the plan the server writes for it:
    // a safe deletion, a video to the Trash once the helper has quit, a
    // personal tool cleanup (for good), and a folder left for later.
    f.fixture().markWelcomeDone();
    ScannedPlan scanned(f.fixture());
    const QString thumbnails = scanned.known(QStringLiteral("thumbnails.cache"));
    const QString video = f.home() + QStringLiteral("/Movies/holiday.mkv");
    // The two actions built with true are the ones the model ticks at first, as the check after
    // the plan arrives expects; the old-video action also names the helper as the app to quit
    // before its move to the Trash.
    Json actions = Json::array({
        ScannedPlan::action("thumbnails", "safe", true, 24 * 1024,
                            ScannedPlan::paths("delete", {thumbnails})),
        ScannedPlan::action("old-video", "low", true, 5000, ScannedPlan::paths("trash", {video}),
                            {}, {kHelperName}),
        ScannedPlan::action("npm", "high", false, 230 * 1024,
                            ScannedPlan::command("npm.cache_clean")),
        ScannedPlan::action("notes", "medium", false, 12'000'000,
                            ScannedPlan::paths("trash", {f.markupData()})),
    });
    // Only the last two get titles; the first two keep the ones the history check expects, "Title
    // of thumbnails" and "Title of old-video".
    actions[2]["title"] = "Clear the npm cache";
    // The notes action carries the markup name, so the restored plan must show it literally on
    // "Your call".
    actions[3]["title"] = EndToEndFixture::markupName().toStdString();
    scanned.build(actions); // every action passes the checks

    PlanServer server;
    ASSERT_TRUE(server.listen());
    // The steps are served in order: two running stages, the second reporting 12, then the
    // finished plan; the 12 is expected to show as "Writing suggestions: 12 so far".
    server.addStep(Step::running(QStringLiteral("reading"), 0, false));
    server.addStep(Step::running(QStringLiteral("writing"), 12, false));
    server.addStep(Step::done(JSONValue::fromJson(ScannedPlan::document(actions))));
    f.environment().planServer = server.baseURL();
    f.environment().runningApps = helper.runningApps();
    // The tool itself is the machine's: its run is only recorded.
    auto tools = std::make_shared<QStringList>();
    // Stands in for the machine's tool run; the history check then expects exactly one recorded
    // id, npm.cache_clean.
    f.environment().executor.runTool = [tools](const ToolCommand& command) {
        *tools << command.id;
        return CleanupExecutor::ToolOutcome::ran();
    };

    // What the writing sheet shows at each poll; while apps are asked to
    // quit, what the review shows, and the helper's exit.
    enum class Phase { Writing, Quitting } phase = Phase::Writing;
    QList<QList<PlanWritingSheet::StageRow>> stages;
    QStringList waiting;
    std::optional<Subprocess::Exit> helperExit;
    MainWindow& window = f.window();
    RoadPictures pictures(QStringLiteral("road-b"));
    // Runs at each sleep of the fixture's sleeper; settle(2) first lets the window catch up so the
    // sheet and panels show what the model last set.
    f.fixture().sleeper().onSleep([&] {
        settle(2);
        if (phase == Phase::Writing) {
            auto* sheet = qobject_cast<PlanWritingSheet*>(shownSheet(window));
            if (!sheet)
                return;
            // A picture each time the stages move on.
            const QList<PlanWritingSheet::StageRow> rows = sheet->shownRows();
            // A picture only when the rows differ from the last poll's, but every poll's rows are
            // kept: the stage check after the plan arrives collapses repeats itself.
            if (stages.isEmpty() || stages.last() != rows) {
                QString underWay;
                for (const PlanWritingSheet::StageRow& row : rows)
                    if (row.mark == Mark::UnderWay)
                        underWay = row.text;
                pictures.take(QStringLiteral("writing"),
                              QStringLiteral("The writing sheet at \"%1\"").arg(underWay), window,
                              sheet);
            }
            stages << rows;
            return;
        }
        auto* ticked = window.findChild<TickedView*>();
        // Only the first waiting poll takes a picture; every poll's label is kept, and the test
        // expects the first one to name the helper.
        if (ticked && ticked->panel()->action() == ConfirmPanel::Action::Waiting) {
            if (waiting.isEmpty())
                pictures.take(QStringLiteral("waiting"),
                              QStringLiteral("The review while the helper app is asked to quit"),
                              window);
            waiting << ticked->panel()->waitingLabel()->text();
        }
        // The close request went out before the first wait: let go, the
        // app reads it and ends by itself.
        if (!helperExit) {
            helper.resume();
            helperExit = helper.window().waitForExit(std::chrono::seconds(10));
        }
    });
    // Taken after window(), which makes the model from the environment set above and starts it.
    AppModel& model = f.model();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // markWelcomeDone skips the welcome, so the window opens on the main screen.
    ASSERT_EQ(window.rootView()->screen(), RootView::Screen::Main);

    // "Write my plan" → what is sent → Return → the writing sheet.
    sendFromHome(window, deadline, &pictures);
    auto* writing = waitForSheet<PlanWritingSheet>(window, deadline);
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ(writing->titleText(), QStringLiteral("\u2726 Writing your plan"));

    // The plan arrives: the sheet goes and its first group is on screen.
    PlanListView* safe = waitForGroup(window, PlanGroup::Safe, deadline);
    ASSERT_NE(safe, nullptr);
    ASSERT_TRUE(model.tessary().plan().has_value());
    EXPECT_TRUE(waitFor(deadline, [&] { return shownSheet(window) == nullptr; }));
    pictures.take(QStringLiteral("plan"),
                  QStringLiteral("The plan on screen: its first group, two actions ticked"),
                  window);
    // Exactly one POST for the whole writing.
    EXPECT_EQ(posts(server), 1);
    // Collapses consecutive repeats of the under-way row's index: polls showing it at 1, 1, 2, 2
    // give {1, 2}, so the check asks that the second and third stages each led in turn and no poll
    // saw the first one under way.
    QList<int> underWay;
    bool twelve = false;
    for (const QList<PlanWritingSheet::StageRow>& rows : stages)
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].mark == Mark::UnderWay && (underWay.isEmpty() || underWay.last() != i))
                underWay << i;
            twelve = twelve || rows[i].text == QStringLiteral("Writing suggestions: 12 so far");
        }
    EXPECT_EQ(underWay, QList<int>({1, 2}));
    EXPECT_TRUE(twelve);
    // The two actions built with true are ticked; npm and notes are not.
    EXPECT_EQ(model.tessary().ticks(), (QSet<QString>{"thumbnails", "old-video"}));

    // Open the personal group and tick its cleanup by the row's checkbox.
    clickSidebarRow(window, QStringLiteral("Personal: look first"));
    PlanListView* personal = waitForGroup(window, PlanGroup::High, deadline);
    ASSERT_NE(personal, nullptr);
    pictures.take(QStringLiteral("personal-group"),
                  QStringLiteral("The group \"Personal: look first\", its action not ticked"),
                  window);
    // rowOf gives -1 when the id has no row.
    const int row = personal->rows()->rowOf(QStringLiteral("npm"));
    ASSERT_GE(row, 0);
    // The click lands on the row's checkbox in viewport coordinates; settle lets it reach the
    // model before the ticks are read.
    QTest::mouseClick(personal->list()->viewport(), Qt::LeftButton, {},
                      personal->checkboxRect(row).center());
    settle(2);
    ASSERT_TRUE(model.tessary().ticks().contains(QStringLiteral("npm")));
    QPushButton* review = personal->footer()->reviewButton();
    ASSERT_TRUE(waitFor(deadline, [&] { return review->isVisible() && review->isEnabled(); }));
    pictures.take(QStringLiteral("personal-ticked"),
                  QStringLiteral("The personal action ticked by its checkbox, \"Review and "
                                 "clean\" in the footer"),
                  window);
    click(review);

    // The review: the personal box holds the clean button back.
    auto* ticked = waitForShown<TickedView>(&window, deadline);
    ASSERT_NE(ticked, nullptr);
    ASSERT_EQ(model.selection(), SidebarItem::ticked());
    QPushButton* clean = ticked->cleanButton();
    // One app to quit, the helper named by old-video, is what puts "Quit 1 app and clean" on the
    // button.
    ASSERT_TRUE(waitFor(deadline, [&] {
        return clean->text() == QStringLiteral("Quit 1 app and clean");
    })) << clean->text().toStdString();
    EXPECT_FALSE(clean->isEnabled());
    ASSERT_TRUE(ticked->understoodBox()->isVisible());
    click(ticked->understoodBox());
    ASSERT_TRUE(waitFor(deadline, [&] { return clean->isEnabled(); }));
    pictures.take(QStringLiteral("review"),
                  QStringLiteral("The review of three ticked actions, the personal box ticked, "
                                 "\"Quit 1 app and clean\" enabled"),
                  window);

    // Quit, then clean with the move to the Trash held.
    phase = Phase::Quitting;
    // The helper is stopped so the close request sits in its queue and the model must wait,
    // putting the review into its Waiting state; the Trash is held so the progress can be seen.
    helper.hold();
    f.holdTrash();
    click(clean);
    // By the time the move to the Trash waits, the quit is over: the sleeper callback has resumed
    // the helper and recorded its exit.
    ASSERT_TRUE(waitFor(deadline, [&] { return f.trashIsHeld(); }));
    EXPECT_EQ(helperExit, std::optional(Subprocess::Exit{false, 0}));
    ASSERT_FALSE(waiting.isEmpty());
    EXPECT_EQ(waiting.first(), QStringLiteral("Waiting for Sketchpad to quit\u2026"));
    // Only the total is pinned, three ticked actions, not which step is under way at the held
    // move.
    ASSERT_TRUE(waitFor(deadline, [&] {
        return ticked->panel()->action() == ConfirmPanel::Action::Progress &&
               ticked->panel()->progressLabel()->text().endsWith(QStringLiteral(" of 3\u2026"));
    })) << ticked->panel()->progressLabel()->text().toStdString();
    EXPECT_FALSE(clean->isVisible());
    pictures.take(QStringLiteral("cleaning"),
                  QStringLiteral("Cleaning, held at the move to the Trash"), window);
    // Lets the held move and the rest of the cleanup finish, after which History shows.
    f.releaseTrash();

    // History: one record, every line done.
    auto* history = waitForShown<HistoryView>(&window, deadline);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(model.selection(), SidebarItem::history());
    ASSERT_EQ(model.history().size(), 1);
    QStringList names;
    for (const CleanupRecord::Entry& entry : model.history().first().entries) {
        names << entry.name;
        EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::done()) << entry.name.toStdString();
    }
    // Sorted, since this road does not pin the order the executor runs in.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{"Clear the npm cache", "Title of old-video", "Title of thumbnails"}));
    EXPECT_EQ(*tools, QStringList{"npm.cache_clean"});
    EXPECT_TRUE(model.tessary().ticks().isEmpty());
    // The video went to the home's Trash under its own name, the thumbnails cache was deleted or
    // left as an empty folder, and the notes folder, never ticked, stays.
    EXPECT_FALSE(QFileInfo::exists(video));
    EXPECT_TRUE(QFileInfo::exists(f.trashFiles() + QStringLiteral("/holiday.mkv")));
    EXPECT_TRUE(!QFileInfo::exists(thumbnails) || QDir(thumbnails).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(f.markupData()));
    pictures.take(QStringLiteral("history"),
                  QStringLiteral("History with the plan cleanup's record"), window);

    // Started again on the same data folder: the plan, less what was cleaned.
    MainWindow& again = f.reopen();
    AppModel& restored = f.reopenedModel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    ASSERT_TRUE(waitFor(deadline, [&] { return restored.tessary().plan().has_value(); }));
    QStringList left;
    for (const AIAction& action : restored.tessary().plan()->actions)
        left << action.id;
    // Only notes is left, and the three cleaned ids are remembered as cleaned.
    EXPECT_EQ(left, QStringList{"notes"});
    EXPECT_EQ(restored.tessary().cleaned(), (QSet<QString>{"thumbnails", "old-video", "npm"}));
    // Waited for before clicking, as the row is only expected once the restored plan is in.
    ASSERT_TRUE(
        waitFor(deadline, [&] { return sidebarShows(again, QStringLiteral("Your call")); }));
    clickSidebarRow(again, QStringLiteral("Your call"));
    PlanListView* yourCall = waitForGroup(again, PlanGroup::Medium, deadline);
    ASSERT_NE(yourCall, nullptr);
    // The markup-named title shows as literal text.
    expectLiteral(yourCall, EndToEndFixture::markupName());
    EXPECT_EQ(yourCall->rows()->rowOf(QStringLiteral("old-video")), -1);
    pictures.take(QStringLiteral("reopened"),
                  QStringLiteral("The program started again: the plan restored without what was "
                                 "cleaned, on \"Your call\""),
                  again);
}

// The server refuses the summary with a 400 whose message holds markup and an ampersand; the
// failed sheet must show it as plain text, and "Try again" must go back to what is sent without
// posting again.
TEST(EndToEnd, AFailedPlanOffersWhatIsSentAgainInItsPlace) {
    const Deadline deadline(std::chrono::seconds(60));
    EndToEndFixture f;
    f.fixture().markWelcomeDone();
    ScannedPlan scanned(f.fixture());
    PlanServer server;
    ASSERT_TRUE(server.listen());
    // The server turns the summary down, with a message that is text only.
    const QString message = QStringLiteral("That <b>scan</b> & more.");
    // The same text as message, inside the JSON error object the sheet's message is expected to
    // come from.
    server.startAnswer =
        Step::answer(400, R"({"error":{"code":"bad_scan","message":"That <b>scan</b> & more."}})");
    f.environment().planServer = server.baseURL();
    MainWindow& window = f.window();
    AppModel& model = f.model();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RoadPictures pictures(QStringLiteral("road-b-fail"));

    sendFromHome(window, deadline);
    PlanWritingSheet* writing = nullptr;
    // Waits for the writing sheet to turn into its failed form, told apart by its title.
    ASSERT_TRUE(waitFor(deadline, [&] {
        writing = qobject_cast<PlanWritingSheet*>(shownSheet(window));
        return writing && writing->isVisible() &&
               writing->titleText() == QStringLiteral("\u2726 Your plan wasn't written");
    }));
    // The error is the server's message verbatim, its tags not rendered.
    EXPECT_EQ(writing->shownError(), message);
    expectLiteral(writing, message);
    pictures.take(QStringLiteral("not-written"),
                  QStringLiteral("\"Your plan wasn't written\" with the server's message as "
                                 "plain text"),
                  window, writing);
    EXPECT_EQ(posts(server), 1);
    // A failed writing stores no plan.
    EXPECT_FALSE(model.tessary().plan().has_value());

    // "Try again": nothing was sent, so what is sent shows in its place.
    click(button(writing, QStringLiteral("Try again")));
    // The what-is-sent sheet takes the failed one's place: nothing is queued behind it, the model
    // no longer shows the writing, and the POST count stays at one.
    auto* whatsSent = waitForSheet<WhatsSentSheet>(window, deadline);
    ASSERT_NE(whatsSent, nullptr);
    EXPECT_FALSE(writing->isVisible());
    EXPECT_TRUE(window.rootView()->mainView()->sheets()->waiting().isEmpty());
    EXPECT_FALSE(model.tessary().showingWriting());
    EXPECT_EQ(posts(server), 1);
    pictures.take(QStringLiteral("whats-sent-again"),
                  QStringLiteral("\"Try again\": what is sent in the failed sheet's place"), window,
                  whatsSent);
}

} // namespace
