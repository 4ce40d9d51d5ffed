/*
 * Tests the ticked-items pane of a cleanup plan in two layers. TickedSummary is the pure text
 * builder: it turns ticked actions, apps to quit, a home folder and a platform profile into
 * titles, counts, questions and answers. TickedView is the pane that shows those texts over a real
 * scanned fixture. The helpers made, deletes and trashes build AIAction values. Scanned wires a
 * FixtureModel, fake running apps and a ScannedPlan so a test can show a plan and set ticks before
 * it builds a view. Latch holds the executor's move to the Trash so a test can watch the Progress
 * state mid-clean, and view tests call settle(2) after each change before they check.
 */
#include "screens/plan/TickedView.h"

#include "FixtureModel.h"
#include "ScannedPlan.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "cleanup/CleanupExecutor.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/QA.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListModel.h"
#include "screens/plan/TickedSummary.h"
#include "screens/window/DetailView.h"
#include "support/ByteCount.h"
#include "testkit/standins/FakeRunningApps.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Op = AIAction::Operation;

namespace {

// ---- the pure summary ----

AIAction made(const QString& id, PlanGroup group, Op operation, std::optional<qint64> bytes) {
    // Gives every action the title "Title of " plus its id, so expected sentences can be written
    // straight from ids; bytes may be nullopt for an action that has no size.
    AIAction action;
    action.id = id;
    action.title = QStringLiteral("Title of ") + id;
    action.group = group;
    action.operation = std::move(operation);
    action.bytes = bytes;
    return action;
}

// A delete-for-good action under a cache folder of the fake home, Safe and 1000 bytes unless
// given. The false is the second Delete field; the password test sets it true on its shared-cache
// action, which then shows in the macOS Password answer.
AIAction deletes(const QString& id, PlanGroup group = PlanGroup::Safe, qint64 bytes = 1000) {
    return made(id, group, Op::Delete{{QStringLiteral("/home/alice/.cache/") + id}, false}, bytes);
}

// A move-to-Trash action under the Movies folder of the fake home, Low and 5000 bytes unless
// given.
AIAction trashes(const QString& id, PlanGroup group = PlanGroup::Low, qint64 bytes = 5000) {
    return made(id, group, Op::Trash{{QStringLiteral("/home/alice/Movies/") + id}}, bytes);
}

// Keeps the questions in the order the summary gives them, so a test checks both which answers
// show and in what order.
QStringList questionsOf(const TickedSummary& summary) {
    QStringList questions;
    for (const TickedSummary::Answer& answer : summary.answers())
        questions << answer.question;
    return questions;
}

// Returns the marker "(none)" when the question is absent, so a table row can expect absence as an
// ordinary string.
QString answerTo(const TickedSummary& summary, const QString& question) {
    for (const TickedSummary::Answer& answer : summary.answers())
        if (answer.question == question)
            return answer.answer;
    return QStringLiteral("(none)");
}

// Each row feeds ticked actions and app names to TickedSummary::make and checks five texts. The
// For good answer names at most three titles and counts the rest, so four deletes read "a, b and c
// and 1 more". The sizeless command counts as 0 bytes, so its row's For good answer starts with
// formatByteCount(0). Any app to quit turns the clean title from "Clean <size>" into "Quit N
// app(s) and clean".
TEST(TickedSummary, Texts) {
    const QString home = QStringLiteral("/home/alice");
    struct Row {
        const char* name;
        QList<AIAction> ticked;
        QStringList apps;
        QString title;
        QString countLine;
        QStringList questions;
        QString forGood; // the For good answer, or "(none)"
        QString cleanTitle;
    };
    // The last question of every row, named once to keep the rows short.
    const QString checks = QStringLiteral("Checks");
    const Row rows[] = {
        {"one action",
         {deletes("a")},
         {},
         "Ticked: 1 item from your plan",
         "1 item from your plan. Nothing personal.",
         {"For good", checks},
         formatByteCount(1000) + " is removed for good: Title of a.",
         "Clean " + formatByteCount(1000)},
        {"three for good: no count of more",
         {deletes("a"), deletes("b"), deletes("c")},
         {},
         "Ticked: 3 items from your plan",
         "3 items from your plan. Nothing personal.",
         {"For good", checks},
         formatByteCount(3000) + " is removed for good: Title of a, Title of b and Title of c.",
         "Clean " + formatByteCount(3000)},
        {"four for good: one more",
         {deletes("a"), deletes("b"), deletes("c"), deletes("d")},
         {},
         "Ticked: 4 items from your plan",
         "4 items from your plan. Nothing personal.",
         {"For good", checks},
         formatByteCount(4000) +
             " is removed for good: Title of a, Title of b and Title of c and 1 more.",
         "Clean " + formatByteCount(4000)},
        {"one app to quit",
         {trashes("v")},
         {"Viewer"},
         "Ticked: 1 item from your plan",
         "1 item from your plan. Nothing personal.",
         {"Quit", "Trash", checks},
         "(none)",
         "Quit 1 app and clean"},
        {"two apps, a medium Trash action and a sizeless docker command",
         {trashes("v", PlanGroup::Medium),
          made("d", PlanGroup::Safe, Op::Command{"docker.system_prune", {}}, std::nullopt)},
         {"Player", "Viewer"},
         "Ticked: 2 items from your plan",
         "2 items from your plan, including some you decided on yourself.",
         {"Quit", "Trash", "For good", "Docker", checks},
         formatByteCount(0) + " is removed for good: Title of d.",
         "Quit 2 apps and clean"},
    };
    for (const Row& row : rows) {
        // Labels any failing expectation with the row's name, since every row runs in this one
        // test.
        SCOPED_TRACE(row.name);
        // The Linux profile is used here, so no Password question appears in any row.
        const TickedSummary summary =
            TickedSummary::make(row.ticked, row.apps, home, Platform::forLinux());
        EXPECT_EQ(summary.title(), row.title);
        EXPECT_EQ(summary.countLine(), row.countLine);
        EXPECT_EQ(questionsOf(summary), row.questions);
        EXPECT_EQ(answerTo(summary, "For good"), row.forGood);
        EXPECT_EQ(summary.cleanTitle(), row.cleanTitle);
    }

    // The quit sentence depends on the number of apps: two names join with "and" in the answer but
    // with a comma in the apps line.
    const TickedSummary two =
        TickedSummary::make({trashes("v")}, {"Player", "Viewer"}, home, Platform::forLinux());
    EXPECT_EQ(answerTo(two, "Quit"), "2 apps are asked to quit: Player and Viewer. Each one can "
                                     "ask you to save first; Quillmoor never force-quits.");
    EXPECT_EQ(two.appsLine(), "Player, Viewer");
    EXPECT_EQ(answerTo(two, "Trash"), formatByteCount(5000) +
                                          " goes to the Trash. It frees when you empty the "
                                          "Trash, and you can put it back until then.");
    // The Trash section header carries the same size as the Trash answer, 5000 bytes here.
    EXPECT_EQ(two.trashHeader(),
              "To the Trash \u00B7 frees when you empty the Trash \u00B7 " + formatByteCount(5000));
    const TickedSummary one =
        TickedSummary::make({trashes("v")}, {"Viewer"}, home, Platform::forLinux());
    EXPECT_EQ(answerTo(one, "Quit"), "1 app is asked to quit: Viewer. Each one can ask you to "
                                     "save first; Quillmoor never force-quits.");
    // cleaningText and waitingText are static, so they are checked without a summary; "0 of 0" is
    // a valid start.
    EXPECT_EQ(TickedSummary::cleaningText(0, 0), "Cleaning 0 of 0\u2026");
    EXPECT_EQ(TickedSummary::waitingText({"Player", "Viewer"}),
              "Waiting for Player and Viewer to quit\u2026");
}

// Only an action deleted for good from the medium or high group needs the box.
TEST(TickedSummary, TheBoxGatesOnlyPersonalForGoodActions) {
    // box is needsConfirmation and ownDecisions is includesOwnDecisions. Every medium or high row
    // has own decisions whatever its operation, but the box also needs something that can't be put
    // back. So the medium Trash row has decisions and no box, while the high command row has both.
    struct Row {
        const char* name;
        AIAction action;
        bool box;
        bool ownDecisions;
    };
    const Row rows[] = {
        {"safe delete", deletes("a", PlanGroup::Safe), false, false},
        {"low delete", deletes("a", PlanGroup::Low), false, false},
        {"medium delete", deletes("a", PlanGroup::Medium), true, true},
        {"high delete", deletes("a", PlanGroup::High), true, true},
        {"medium to the Trash", trashes("a", PlanGroup::Medium), false, true},
        {"high tool command", made("a", PlanGroup::High, Op::Command{"npm.cache_clean", {}}, 10),
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TickedSummary summary =
            TickedSummary::make({row.action}, {}, "/home/alice", Platform::forLinux());
        EXPECT_EQ(summary.needsConfirmation(), row.box);
        EXPECT_EQ(summary.includesOwnDecisions, row.ownDecisions);
        // The understand sentence names the ticked title; it is checked only where the box shows.
        if (row.box) {
            EXPECT_EQ(summary.understandText(), "I understand that Title of a can't be put back.");
        }
    }
}

// The password line names the actions that need the administrator; Linux has
// no administrator operations, so it never shows there.
TEST(TickedSummary, PasswordLineUnderEachProfile) {
    // The same three actions go through both profiles. The macOS answer names only the snapshot
    // command and the shared-cache delete; the delete in the home cache is left out.
    const AIAction snapshots =
        made("snapshots", PlanGroup::Low,
             Op::Command{"tmutil.delete_local_snapshots", {"2025-03-01-093000"}}, 100);
    const AIAction shared = made("shared-cache", PlanGroup::Safe,
                                 Op::Delete{{"/Library/Caches/com.example.tool"}, true}, 200);
    const AIAction own = deletes("own");
    struct Row {
        const char* name;
        const Platform* platform;
        QString home;
        QString password;
    };
    const Row rows[] = {
        {"macOS", &Platform::forMacOS(), "/Users/alice",
         "Your administrator password, once: Title of snapshots and Title of shared-cache."},
        {"Linux", &Platform::forLinux(), "/home/alice", "(none)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TickedSummary summary =
            TickedSummary::make({snapshots, own, shared}, {}, row.home, *row.platform);
        // On Linux the "(none)" marker from answerTo shows that the Password question is absent.
        EXPECT_EQ(answerTo(summary, "Password"), row.password);
    }
}

// ---- the pane over a real scan ----

// A scanned fake home with made-up running apps, and the actions of its plan.
struct Scanned {
    // The body runs after every member is built, so apps already exists here even though it is
    // declared after fixture. Handing it to the environment before the model starts lets apps that
    // a test adds later be seen by the model.
    explicit Scanned(const Platform& platform = Platform::forLinux()) : fixture(platform) {
        fixture.environment().runningApps = apps;
    }

    AppModel& model() { return fixture.started(); }

    // Shows the plan and leaves only `ticks` ticked.
    void show(const Json& actions, const QStringList& ticks) {
        // Makes sure the fixture has started before plan.show reads it.
        model();
        plan.show(actions);
        model().tessary().setTicks(QSet<QString>(ticks.begin(), ticks.end()));
    }

    FixtureModel fixture;
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    // Declared after fixture because it is built from it; member order decides build order.
    ScannedPlan plan{fixture};
    // Paths of known fixture entries, looked up through the plan. video is a file in the fake
    // home's Movies folder that the Trash tests move.
    QString thumbnails = plan.known(QStringLiteral("thumbnails.cache"));
    QString zoom = plan.known(QStringLiteral("zoom.recordings"));
    QString video = fixture.home().home() + QStringLiteral("/Movies/holiday.mkv");
};

// Holds every move to the Trash until opened.
struct Latch {
    // Shared pointers keep both flags alive inside the executor's lambda, so the test and whatever
    // thread runs the move see the same atomics.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> waiting = std::make_shared<std::atomic<int>>(0);

    // Each call counts itself in waiting, spins until open, then does the real move with a fresh
    // CleanupExecutor for the same home and platform. platform is captured by reference, so the
    // fixture must outlive the lambda.
    void install(FixtureModel& fixture) {
        const QString home = fixture.home().home();
        const Platform& platform = fixture.platform();
        fixture.environment().executor.moveToTrash = [open = open, waiting = waiting, home,
                                                      &platform](const QString& path) {
            // Counted before the spin, so a test that waits for waiting > 0 knows a move has begun
            // and is being held.
            ++*waiting;
            while (!open->load())
                QThread::yieldCurrentThread();
            CleanupExecutor(home, platform, std::make_shared<Clock>()).trashItem(path);
        };
    }
};

// Null when the detail view's current pane is not a TickedView; callers assert on that.
TickedView* tickedPane(DetailView& detail) {
    return qobject_cast<TickedView*>(detail.pane());
}

QString headerTitle(const TickedView& view) {
    return view.pane()->header()->titleLabel()->text();
}

// Ask the app to quit, wait three polls until it has, then clean with the
// move held: the user sees the wait, then the count, then History.
TEST(TickedView, QuitThenCleanThenHistory) {
    Scanned s;
    Latch latch;
    latch.install(s.fixture);
    const RunningApps::App viewer = s.apps->add(QStringLiteral("Viewer"), std::nullopt);
    // old-video names Viewer as an app to quit, so cleaning must ask Viewer before it touches the
    // video.
    s.show(Json::array({
               ScannedPlan::action("thumbnails", "safe", true, 1000,
                                   ScannedPlan::paths("delete", {s.thumbnails})),
               ScannedPlan::action("old-video", "low", false, 5000,
                                   ScannedPlan::paths("trash", {s.video}), {}, {"Viewer"}),
           }),
           {"thumbnails", "old-video"});
    AppModel& model = s.model();
    model.setSelection(SidebarItem::ticked());
    DetailView detail(model);
    detail.resize(1280, 820);
    detail.show();
    // Lets the detail view build and lay out its pane before it is read.
    settle(2);
    TickedView* view = tickedPane(detail);
    ASSERT_TRUE(view);
    EXPECT_EQ(headerTitle(*view), "Ticked: 2 items from your plan");
    EXPECT_EQ(view->cleanButton()->text(), "Quit 1 app and clean");
    ASSERT_TRUE(view->cleanButton()->isEnabled());

    // Runs at each sleep of the fixture's sleeper during the quit wait. It records the waiting
    // label and ends Viewer on the third call, so the wait lasts exactly three polls.
    std::vector<QString> waiting;
    int polls = 0;
    s.fixture.sleeper().onSleep([&] {
        settle(2);
        if (view->panel()->action() == ConfirmPanel::Action::Waiting)
            waiting.push_back(view->panel()->waitingLabel()->text());
        if (++polls == 3)
            s.apps->end(viewer);
    });
    QStringList labels;
    // The view is refreshed before it is read, so each recorded label matches the cleaning state
    // that raised the signal.
    QObject::connect(&model, &AppModel::cleaningChanged, view, [&] {
        view->refresh();
        if (view->panel()->action() == ConfirmPanel::Action::Progress)
            labels << view->panel()->progressLabel()->text();
    });
    // The quit wait runs through the fake sleeper within this click, so by the next line the polls
    // are done and cleaning has begun.
    QTest::mouseClick(view->cleanButton(), Qt::LeftButton);

    EXPECT_EQ(polls, 3);
    EXPECT_EQ(waiting, std::vector<QString>(3, "Waiting for Viewer to quit\u2026"));
    // Only one quit request goes out, however many polls follow.
    EXPECT_EQ(s.apps->requests().size(), 1u);
    ASSERT_EQ(view->panel()->action(), ConfirmPanel::Action::Progress);
    // Two items are ticked, so the bar's maximum is 2.
    EXPECT_EQ(view->panel()->progressBar()->maximum(), 2);
    // The latch opens only after a Trash move is held, so the first recorded label comes before
    // any item finishes: 0 of 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.waiting->load() > 0; }, 20000));
    latch.open->store(true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.selection() == SidebarItem::history(); }, 20000));
    settle(2);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), "Cleaning 0 of 2\u2026");
    // When cleaning ends the model routes to History, the video sits in the fixture's Trash files
    // folder, the cache is gone or empty, and no ticks remain.
    EXPECT_EQ(detail.currentRoute().pane, Route::Pane::History);
    EXPECT_FALSE(QFile::exists(s.video));
    EXPECT_TRUE(QFile::exists(s.fixture.trashFolder() + "/files/holiday.mkv"));
    EXPECT_TRUE(!QFile::exists(s.thumbnails) || QDir(s.thumbnails).isEmpty());
    EXPECT_TRUE(model.tessary().ticks().isEmpty());
}

// The box shows, and holds the clean button, only for for-good actions of
// the medium and high groups.
TEST(TickedView, TheBoxGatesOnlyPersonalForGoodActions) {
    struct Row {
        const char* name;
        const char* risk;
        const char* op;
        bool box;
        const char* countLine;
    };
    // Any medium or high action gives the "decided on yourself" count line, whatever its
    // operation.
    const Row rows[] = {
        {"low delete", "low", "delete", false, "1 item from your plan. Nothing personal."},
        {"medium tool command", "medium", "command", true,
         "1 item from your plan, including some you decided on yourself."},
        {"high tool command", "high", "command", true,
         "1 item from your plan, including some you decided on yourself."},
        {"medium to the Trash", "medium", "trash", false,
         "1 item from your plan, including some you decided on yourself."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Scanned per row, so rows share no ticks, files or model.
        Scanned s;
        const std::string op = row.op;
        // The operation is a tool command, a Trash move of the video, or a delete of the
        // thumbnails cache, chosen by the row's op.
        const Json operation = op == "command" ? ScannedPlan::command("npm.cache_clean")
                               : op == "trash" ? ScannedPlan::paths("trash", {s.video})
                                               : ScannedPlan::paths("delete", {s.thumbnails});
        s.show(Json::array({ScannedPlan::action("it", row.risk, false, 1000, operation)}), {"it"});
        TickedView view(s.model());
        view.resize(1280, 820);
        view.show();
        settle(2);
        ASSERT_FALSE(view.isShowingEmpty());
        EXPECT_EQ(view.countLine()->text(), row.countLine);
        EXPECT_EQ(view.understoodBox()->isVisibleTo(&view), row.box);
        // The clean button is enabled exactly when no box is needed.
        EXPECT_EQ(view.cleanButton()->isEnabled(), !row.box);
        if (!row.box)
            continue;
        EXPECT_EQ(view.understoodLabel()->text(),
                  "I understand that Title of it can't be put back.");
        // Ticking enables clean and unticking disables it again, so the gate follows the box both
        // ways.
        QTest::mouseClick(view.understoodBox(), Qt::LeftButton);
        settle(2);
        EXPECT_TRUE(view.understood());
        EXPECT_TRUE(view.cleanButton()->isEnabled());
        QTest::mouseClick(view.understoodBox(), Qt::LeftButton);
        settle(2);
        EXPECT_FALSE(view.cleanButton()->isEnabled());
    }
}

// Three ticked actions give three sections: the for-good rows (the delete and the command), the
// Trash row, and the apps asked to quit. The question sums 1000 + 0 + 5000 = 6000 bytes.
TEST(TickedView, RowsSectionsAndAnswers) {
    Scanned s;
    s.apps->add(QStringLiteral("Viewer"), std::nullopt);
    s.show(Json::array({
               ScannedPlan::action("thumbnails", "safe", true, 1000,
                                   ScannedPlan::paths("delete", {s.thumbnails})),
               ScannedPlan::action("prune", "low", true, 0,
                                   ScannedPlan::command("docker.system_prune")),
               ScannedPlan::action("old-video", "medium", false, 5000,
                                   ScannedPlan::paths("trash", {s.video}), {}, {"Viewer"}),
           }),
           {"thumbnails", "prune", "old-video"});
    TickedView view(s.model());
    view.resize(1280, 820);
    view.show();
    settle(2);
    const QList<SectionedListModel::Section>& sections = view.rows()->sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title,
              "Removed for good \u00B7 comes back by itself or downloads again \u00B7 " +
                  formatByteCount(1000));
    ASSERT_EQ(sections[0].items.size(), 2);
    EXPECT_EQ(sections[0].items[0].id, "thumbnails");
    EXPECT_EQ(sections[0].items[0].label, "Deletes");
    EXPECT_EQ(sections[0].items[0].detail, "What changes.");
    // A safe action carries the UsuallySafe glyph; the medium Trash row below carries YourData.
    EXPECT_EQ(sections[0].items[0].glyph, RiskGroup(RiskGroup::UsuallySafe));
    EXPECT_EQ(sections[0].items[1].label, "Docker cleanup");
    // The command's size of 0 still shows as trailing text.
    EXPECT_EQ(sections[0].items[1].trailing, formatByteCount(0));
    EXPECT_EQ(sections[1].items[0].glyph, RiskGroup(RiskGroup::YourData));
    EXPECT_EQ(sections[2].title, "Asked to quit first");
    ASSERT_EQ(sections[2].items.size(), 1);
    // The quit section holds a note titled with the app name rather than an action row.
    EXPECT_TRUE(sections[2].items[0].note);
    EXPECT_EQ(sections[2].items[0].title, "Viewer");

    EXPECT_EQ(view.question()->text(), "Clean " + formatByteCount(6000) + "?");
    QStringList questions;
    for (QA* answer : view.shownAnswers())
        questions << answer->questionLabel()->text();
    EXPECT_EQ(questions, (QStringList{"Quit", "Trash", "For good", "Docker", "Checks"}));
    EXPECT_EQ(view.cleanButton()->text(), "Quit 1 app and clean");
    // No medium or high action here removes anything for good, so no box shows.
    EXPECT_FALSE(view.understoodBox()->isVisibleTo(&view));
}

// "Back to your plan" and "Cancel" lead to the first ticked action's group;
// with nothing ticked, to the safe group. A cleanup started elsewhere with
// nothing ticked still shows the pane: no rows, the bar.
TEST(TickedView, BackAndACleanupStartedElsewhere) {
    Scanned s;
    Latch latch;
    latch.install(s.fixture);
    s.show(Json::array({
               ScannedPlan::action("thumbnails", "safe", true, 1000,
                                   ScannedPlan::paths("delete", {s.thumbnails})),
               ScannedPlan::action("old-video", "low", false, 5000,
                                   ScannedPlan::paths("trash", {s.video})),
           }),
           {"old-video"});
    AppModel& model = s.model();
    {
        TickedView view(model);
        // Cancel leads to the group of the first ticked action, old-video in Low.
        view.cancelButton()->click();
        EXPECT_EQ(model.selection(), SidebarItem::planGroup(PlanGroup::Low));
    }

    // With no ticks, a freshly built view shows the empty state.
    model.tessary().setTicks({});
    TickedView view(model);
    view.resize(1280, 820);
    view.show();
    settle(2);
    EXPECT_TRUE(view.isShowingEmpty());
    EXPECT_EQ(view.emptyState()->title(), "Nothing ticked");
    EXPECT_EQ(view.emptyState()->description(),
              "Tick items in your plan, then come back here to clean them.");

    // The item goes straight to model.clean rather than through the plan. The latch is still shut,
    // so the move is held and the view stays in Progress at 0 of 1.
    CleanupItem item;
    item.id = QStringLiteral("large:video");
    item.name = QStringLiteral("holiday.mkv");
    item.paths = {s.video};
    item.bytes = 150'000'000;
    item.group = RiskGroup::Personal;
    item.disposal = CleanupItem::Disposal::moveToTrash();
    model.clean({item}, {}, {});
    settle(2);
    ASSERT_FALSE(view.isShowingEmpty());
    // The pane shows while cleaning runs even with nothing ticked: the header count is 0 and the
    // list is empty.
    EXPECT_EQ(headerTitle(view), "Ticked: 0 items from your plan");
    EXPECT_EQ(view.rows()->rowCount(), 0);
    EXPECT_EQ(view.panel()->action(), ConfirmPanel::Action::Progress);
    EXPECT_EQ(view.panel()->progressLabel()->text(), "Cleaning 0 of 1\u2026");
    // With nothing ticked, Back leads to the Safe group.
    view.backButton()->click();
    EXPECT_EQ(model.selection(), SidebarItem::planGroup(PlanGroup::Safe));
    // Once the move is released and cleaning ends, the view falls back to the empty state.
    latch.open->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cleaning(); }, 20000));
    settle(2);
    EXPECT_TRUE(view.isShowingEmpty());
}

// A total of 0 still draws a bar: its maximum is 1 while the label says 0.
TEST(ConfirmPanel, ProgressOfNothing) {
    ConfirmPanel panel;
    panel.showProgress(0, 0, TickedSummary::cleaningText(0, 0));
    EXPECT_EQ(panel.progressBar()->maximum(), 1);
    EXPECT_EQ(panel.progressLabel()->text(), "Cleaning 0 of 0\u2026");
}

// The wait follows `quitting` wherever it is set, and "Untick" acts only on
// an action that can be ticked.
TEST(TickedView, Reactivity) {
    Scanned s;
    s.show(Json::array({
               ScannedPlan::action("thumbnails", "safe", true, 1000,
                                   ScannedPlan::paths("delete", {s.thumbnails})),
               ScannedPlan::action("zoom", "medium", false, 2000,
                                   ScannedPlan::paths("review", {s.zoom})),
           }),
           {});
    AppModel& model = s.model();
    // A look-first action can't be ticked, but a tick may still name it.
    ASSERT_FALSE(model.canTick(*model.tessary().plan()->action("zoom")));
    // The ticks are set directly, so zoom is ticked even though canTick refuses it.
    model.tessary().setTicks({"thumbnails", "zoom"});
    TickedView view(model);
    view.resize(1280, 820);
    view.show();
    settle(2);
    // No apps are quitting yet, so the panel offers Confirm.
    EXPECT_EQ(view.panel()->action(), ConfirmPanel::Action::Confirm);

    // Setting quitting on the model switches the panel to Waiting without a click. Plain text
    // keeps "&" in a name literal, and clearing the list returns to Confirm.
    model.tessary().setQuitting({QStringLiteral("Viewer"), QStringLiteral("Player & Co")});
    settle(2);
    EXPECT_EQ(view.panel()->action(), ConfirmPanel::Action::Waiting);
    EXPECT_EQ(view.panel()->waitingLabel()->text(),
              "Waiting for Viewer and Player & Co to quit\u2026");
    EXPECT_EQ(view.panel()->waitingLabel()->textFormat(), Qt::PlainText);
    model.tessary().setQuitting({});
    settle(2);
    EXPECT_EQ(view.panel()->action(), ConfirmPanel::Action::Confirm);

    // Untick on zoom changes nothing because zoom can't be ticked. On thumbnails it removes the
    // tick and the row, and the header count drops to 1.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                      view.untickRect("zoom").center());
    settle(2);
    EXPECT_EQ(model.tessary().ticks(), (QSet<QString>{"thumbnails", "zoom"}));
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                      view.untickRect("thumbnails").center());
    settle(2);
    EXPECT_EQ(model.tessary().ticks(), QSet<QString>{"zoom"});
    // -1 means the row is no longer in the list.
    EXPECT_EQ(view.rows()->rowOf("thumbnails"), -1);
    EXPECT_EQ(headerTitle(view), "Ticked: 1 item from your plan");
}

// Titles from outside stay text in every list and sentence; a line break
// inside a sentence reads as a blank; a very long one keeps the column.
TEST(TickedView, OutsideTitlesStayText) {
    Scanned s;
    const std::string html = "<b>Cache</b> & <a href='x'>more</a>";
    const std::string broken = "First line\nSecond & line";
    const std::string longTitle(10'000, 'W');
    Json actions = Json::array({
        ScannedPlan::action("npm", "high", false, 1000, ScannedPlan::command("npm.cache_clean")),
        ScannedPlan::action("pnpm", "medium", false, 5000,
                            ScannedPlan::command("pnpm.store_prune")),
        ScannedPlan::action("prune", "low", false, 10, ScannedPlan::command("docker.system_prune")),
    });
    // The titles are replaced in the JSON with markup, a line break and a 10,000-character run.
    actions[0]["title"] = html;
    actions[1]["title"] = broken;
    actions[2]["title"] = longTitle;
    s.show(actions, {"npm", "pnpm", "prune"});
    TickedView view(s.model());
    view.resize(1280, 820);
    view.show();
    settle(2);

    const QString qHtml = QString::fromStdString(html);
    const QString qLong = QString::fromStdString(longTitle);
    const QList<SectionedListModel::Section>& sections = view.rows()->sections();
    // All three are commands, so they share one section. Rows 1 to 3 hold the titles unchanged,
    // line break included.
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(view.rows()->index(1).data().toString(), qHtml);
    EXPECT_EQ(view.rows()->index(2).data().toString(), QString::fromStdString(broken));
    EXPECT_EQ(view.rows()->index(3).data().toString(), qLong);

    EXPECT_EQ(view.understoodLabel()->textFormat(), Qt::PlainText);
    // In sentences the line break reads as a space. Only the high and medium commands appear here,
    // because the low one needs no box.
    EXPECT_EQ(view.understoodLabel()->text(),
              "I understand that " + qHtml + " and First line Second & line can't be put back.");
    QString forGood;
    for (QA* answer : view.shownAnswers()) {
        EXPECT_EQ(answer->answerLabel()->textFormat(), Qt::PlainText);
        if (answer->questionLabel()->text() == "For good")
            forGood = answer->answerLabel()->text();
    }
    // The For good answer names all three titles: 1000 + 5000 + 10 = 6010 bytes.
    EXPECT_EQ(forGood, formatByteCount(6010) + " is removed for good: " + qHtml +
                           ", First line Second & line and " + qLong + ".");
    EXPECT_EQ(view.cleanButton()->text(), "Clean " + formatByteCount(6010));
    // The long title is elided rather than widening the panel or the view.
    EXPECT_LE(view.panel()->width(), 440);
    EXPECT_LE(view.width(), 1280);
}

// An app name with "&" in the clean button's company: the title is fixed,
// the names go to the lists.
TEST(TickedView, AppNamesWithAmpersandStayInTheLists) {
    Scanned s;
    s.apps->add(QStringLiteral("Tom & Jerry"), std::nullopt);
    s.show(Json::array(
               {ScannedPlan::action("old-video", "low", false, 5000,
                                    ScannedPlan::paths("trash", {s.video}), {}, {"Tom & Jerry"})}),
           {"old-video"});
    TickedView view(s.model());
    view.show();
    settle(2);
    // In a button text "&" marks a shortcut, so the button shows only a count and the name goes to
    // the quit section and the first answer.
    EXPECT_EQ(view.cleanButton()->text(), "Quit 1 app and clean");
    // value() returns an empty default for a missing index, so an absent section fails the
    // comparison instead of crashing.
    EXPECT_EQ(view.rows()->sections().value(1).items.value(0).title, "Tom & Jerry");
    EXPECT_EQ(view.shownAnswers().value(0)->answerLabel()->text(),
              "1 app is asked to quit: Tom & Jerry. Each one can ask you to save first; "
              "Quillmoor never force-quits.");
}

TEST(TickedView, TheTickedRowOpensIt) {
    Scanned s;
    s.show(Json::array({ScannedPlan::action("thumbnails", "safe", true, 1000,
                                            ScannedPlan::paths("delete", {s.thumbnails}))}),
           {});
    AppModel& model = s.model();
    // The pane is built while nothing is ticked and shows the empty state; ticking afterwards
    // makes the same view leave it.
    model.setSelection(SidebarItem::ticked());
    DetailView detail(model);
    TickedView* view = tickedPane(detail);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isShowingEmpty());
    model.tessary().setTicks({"thumbnails"});
    settle(2);
    EXPECT_FALSE(view->isShowingEmpty());
}

} // namespace
