// The ways into a personal plan and Home once one exists, on the real model:
// the real scanner's report of a fake home, the loopback plan server.
#include "FixtureModel.h"
#include "HeldScanner.h"
#include "PlanServer.h"
#include "Settle.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Meter.h"
#include "screens/components/QA.h"
#include "screens/controls/ScanAgain.h"
#include "screens/home/HomeView.h"
#include "screens/home/NextPlanRow.h"
#include "screens/home/PlanStartHere.h"
#include "screens/home/PlanSummary.h"
#include "screens/home/StartHere.h"
#include "screens/home/WritePlanCard.h"
#include "screens/panes/ClickableRow.h"
#include "screens/plan/PlanPreviewBox.h"
#include "screens/plan/WritePlanButton.h"
#include "support/ByteCount.h"
#include "testkit/SharedScan.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using Op = AIAction::Operation;
using Step = PlanServer::Step;

namespace {

// Builds one plan action for the tests. An empty title becomes "Title of " plus the id, which the
// Home summary test expects as "Title of old-cache". Bytes default to 0, and passing std::nullopt
// gives an action with no size at all.
AIAction action(const QString& id, PlanGroup group, std::optional<std::int64_t> bytes = 0,
                const QString& title = QString()) {
    AIAction a;
    a.id = id;
    a.title = title.isEmpty() ? QStringLiteral("Title of ") + id : title;
    a.group = group;
    a.bytes = bytes;
    return a;
}

// Moves the action and keep lists into a fresh plan; every other plan field keeps its default, so
// there is no headline, no dropped list and no generatedAt unless a test sets them afterwards.
AIPlan planOf(QList<AIAction> actions, QList<AIPlan::Keep> keep = {}) {
    AIPlan plan;
    plan.actions = std::move(actions);
    plan.keep = std::move(keep);
    return plan;
}

// Lets the screens' refreshes run.
// A started model over the real scanner's report of its fake home, with the
// loopback plan server in fixture mode (the server outlives the model).
struct ScannedHome {
    // Declared first, so it is built before the fixture and destroyed after it, since members are
    // destroyed in reverse order; that is how the server outlives the model.
    PlanServer server;
    FixtureModel fixture;
    // Stays null unless the constructor is asked for a held scanner; only the held-scan test
    // dereferences it.
    std::unique_ptr<HeldScanner> scanner;
    // Points into the fixture and is set by started(); the destructor dereferences it, so the
    // constructor has to have got that far.
    AppModel* model = nullptr;

    // The steps run in a fixed order: listen before the base URL is read, then the environment, a
    // fake home and a finished scan are set up, all before started() builds the model. Passing
    // withServer as false leaves the environment with no plan server at all, while the server
    // still listens and records requests.
    explicit ScannedHome(bool heldScanner = false, bool withServer = true) {
        EXPECT_TRUE(server.listen());
        if (withServer)
            fixture.environment().planServer = server.baseURL();
        else
            fixture.environment().planServer.reset();
        // Preview output goes under the fake home's root rather than inside its home folder.
        fixture.environment().previewFolder = fixture.home().root() + QStringLiteral("/runtime");
        // Big enough to be offered: a build cache that comes back by itself.
        FakeHome::writeReserved(fixture.home().home() + QStringLiteral("/.cache/go-build/big"),
                                12'000'000);
        // The data folder is created before the scan runs, and the scan is given the last-scan
        // file inside it.
        const QString scanFile = AppFiles(fixture.dataFolder()).lastScanFile();
        QDir().mkpath(fixture.dataFolder());
        const FakeHomeScan scan = scanFakeHome(fixture.home(), scanFile);
        EXPECT_TRUE(scan.ok) << scan.error.constData();
        // Marked before started() so the model starts with the welcome already done.
        fixture.markWelcomeDone();
        // Built before the model starts; a test later lets it go with release(2) once it has
        // checked the screens mid-scan.
        if (heldScanner)
            scanner = std::make_unique<HeldScanner>(fixture);
        model = &fixture.started();
        // Every test below needs a report from the scan made above, for instance for its scan
        // date.
        EXPECT_TRUE(model->report());
    }

    // Cancels any plan task still running and then waits up to a minute for planTask to empty. The
    // tests that leave a hanging step on the server depend on this before the model and the server
    // go away.
    ~ScannedHome() {
        if (const std::optional<PlanTask>& task = model->tessary().planTask)
            task->cancel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->tessary().planTask.has_value(); }, 60000));
    }

    TessaryState& state() { return model->tessary(); }

    // Adds the bool of each comparison, so the result is the number of recorded requests with
    // exactly that method, for example 1 after one plan was started.
    int requestsOf(const QByteArray& method) const {
        int count = 0;
        for (const PlanServer::Request& request : server.requests())
            count += request.method == method;
        return count;
    }

    // A real file of the fake home that a plan may delete.
    QString cacheFolder(const QString& name) {
        // Each call writes a 4096-byte blob, so the folder really exists in the fake home when a
        // deletion names it.
        const QString folder = fixture.home().home() + QStringLiteral("/.cache/") + name;
        FakeHome::writeFile(folder + QStringLiteral("/blob"), 4096);
        return folder;
    }

    // A tickable action that deletes a cache folder of the fake home.
    AIAction deletion(const QString& id, PlanGroup group, std::int64_t bytes, bool preselected) {
        // Size, group and title come from action(); only the operation and the preselected flag
        // are specific to a deletion.
        AIAction a = action(id, group, bytes);
        a.operation = Op::Delete{{cacheFolder(id)}, false};
        a.preselected = preselected;
        return a;
    }
};

} // namespace

// Each group line names at most two titles. The ticked group lines count ticks among that group's
// own actions only: "gone" matches no action, and m1's tick does not change the medium line, which
// counts "to decide" instead. Titles are joined as plain text, with the newline turned into a
// space and the markup kept literally.
TEST(PlanHomeTexts, GroupLines) {
    const QString longTitle(10000, QLatin1Char('w'));
    const AIPlan plan = planOf({
        action("s1", PlanGroup::Safe, 10, "Browser cache"),
        action("s2", PlanGroup::Safe, 20, "Build files"),
        action("s3", PlanGroup::Safe, 30, "Logs"),
        action("l1", PlanGroup::Low, 5, "Old SDK"),
        action("m1", PlanGroup::Medium, 1, "<b>Tom</b> & Jerry\nsecond line"),
        action("m2", PlanGroup::Medium, 1, longTitle),
        action("m3", PlanGroup::Medium, 1, "never named"),
    });
    // s2 is the only safe tick, which gives "1 of 3"; "gone" is an id the plan lacks.
    const QSet<QString> ticks{"s2", "m1", "gone"};
    struct Row {
        const char* name;
        PlanGroup group;
        const Platform* platform;
        QString line;
    };
    // The keep line names the platform, so Linux and macOS give different text. The high group has
    // no actions and gets the empty line.
    const Row rows[] = {
        {"keep names the system", PlanGroup::Keep, &Platform::forLinux(),
         "Needed by Linux or by you. Each comes with a safer way to save space."},
        {"keep on a Mac", PlanGroup::Keep, &Platform::forMacOS(),
         "Needed by macOS or by you. Each comes with a safer way to save space."},
        {"empty", PlanGroup::High, &Platform::forLinux(), "Nothing left here."},
        {"safe: ticked of all, two titles", PlanGroup::Safe, &Platform::forLinux(),
         "1 of 3 ticked, such as Browser cache and Build files"},
        {"low: one title, none ticked", PlanGroup::Low, &Platform::forLinux(),
         "0 of 1 ticked, such as Old SDK"},
        {"medium: to decide, plain and on one line", PlanGroup::Medium, &Platform::forLinux(),
         "3 to decide, such as <b>Tom</b> & Jerry second line and " + longTitle},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // groupLine is a static function, so these rows need no model or widgets.
        EXPECT_EQ(PlanSummary::groupLine(row.group, plan, ticks, *row.platform), row.line);
    }
}

// The scale is the largest group total, counting keep items, and 1 when everything is zero. For
// instance, High 300 + 400 = 700 beats Safe 500, giving 700; and a keep item of 900 beats Safe
// 100, giving 900.
TEST(PlanHomeTexts, SummaryScale) {
    struct Row {
        const char* name;
        AIPlan plan;
        std::int64_t scale;
    };
    // The fourth field carries the keep item's size; bigKeep has 900 bytes and noSize has none,
    // which the rows expect to count as 0.
    AIPlan::Keep bigKeep{"keep-0", "Photos", std::nullopt, 900, "Yours.", std::nullopt};
    AIPlan::Keep noSize{"keep-1", "Mail", std::nullopt, std::nullopt, "Yours.", std::nullopt};
    // "nothing at all" and "no sizes count 0" both expect 1 rather than 0. The Home test later
    // shows meters as group size over this scale, for instance 1000 / 10000 = 0.1.
    const Row rows[] = {
        {"nothing at all", planOf({}), 1},
        {"a largest group of one byte", planOf({action("a", PlanGroup::Low, 1)}), 1},
        {"two bytes count", planOf({action("a", PlanGroup::Low, 2)}), 2},
        {"a group adds its actions",
         planOf({action("a", PlanGroup::High, 300), action("b", PlanGroup::High, 400),
                 action("c", PlanGroup::Safe, 500)}),
         700},
        {"keep items count", planOf({action("a", PlanGroup::Safe, 100)}, {bigKeep, noSize}), 900},
        {"no sizes count 0", planOf({action("a", PlanGroup::Safe, std::nullopt)}, {noSize}), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlanSummary::summaryScale(row.plan), row.scale);
    }
}

// Headings depend only on the risk group: protected items get two headings and every other group
// gets four. The message looks first at whether the id starts with "large:", whatever the group,
// and otherwise picks a sentence by group.
TEST(PlanHomeTexts, PreviewHeadingsAndMessages) {
    const QStringList protectedHeadings{"Why to leave it alone", "A safer way to save space"};
    const QStringList otherHeadings{"What it is", "What you'd lose", "Before and after",
                                    "Why it's suggested"};
    const QString largeFile = "AI works out what this file likely is from its name, size and "
                              "dates, and what you'd lose without it.";
    const QString namesSizesDates =
        "AI writes these for every item from names, sizes and dates. Never file contents.";
    struct Row {
        const char* id;
        RiskGroup group;
        QStringList headings;
        QString message;
    };
    // Both large ids get the large-file sentence, even the protected one, while their headings
    // still follow the group.
    const Row rows[] = {
        {"large:/home/a/film.mkv", RiskGroup::Protected, protectedHeadings, largeFile},
        {"large:/home/a/disk.img", RiskGroup::Personal, otherHeadings, largeFile},
        {"known:x", RiskGroup::Protected, protectedHeadings,
         "Quillmoor doesn't clean this, but the plan suggests a safer way to save space."},
        {"known:x", RiskGroup::UsuallySafe, otherHeadings, namesSizesDates},
        {"known:x", RiskGroup::Redownload, otherHeadings, namesSizesDates},
        {"known:x", RiskGroup::YourData, otherHeadings,
         "This could hold your data. The plan says what you'd lose before you decide."},
        {"known:x", RiskGroup::Personal, otherHeadings,
         "This is likely your own. The plan explains it first, and never ticks it for you."},
        {"known:x", RiskGroup::Unknown, otherHeadings,
         "Quillmoor doesn't recognize this. AI works out what it likely is from its name, size "
         "and dates."},
        // Only the prefix marks a large file.
        {"known:large:x", RiskGroup::UsuallySafe, otherHeadings, namesSizesDates},
    };
    for (const Row& row : rows) {
        // The group's raw value goes into the trace because several rows share the id "known:x".
        SCOPED_TRACE(std::string(row.id) + " " + row.group.rawValue().toStdString());
        CleanupItem item;
        item.id = QString::fromLatin1(row.id);
        item.group = row.group;
        EXPECT_EQ(PlanPreviewBox::headings(item.group), row.headings);
        EXPECT_EQ(PlanPreviewBox::message(item), row.message);
    }
}

// Every row measures from the same fixed scan time and varies only the history, the access flag at
// scan time and how many seconds later "now" is.
TEST(PlanHomeTexts, StaleLines) {
    const QDateTime scanned = FixtureModel::fixedNow();
    const QList<CleanupRecord> cleanedSince{CleanupRecord::make(scanned.addSecs(60), {})};
    const QString advice = " Scan again first, so the plan sees what's there now.";
    struct Row {
        const char* name;
        QList<CleanupRecord> history;
        std::optional<bool> accessAtScan;
        qint64 secondsLater;
        QString card; // the row's hint too; it has its fixed one when this is empty
    };
    // Exactly three days (259200 seconds) still counts as current, while four days gives the "4
    // days ago" sentence. A cleanup record 60 seconds after the scan makes the scan stale after
    // only a minute.
    const Row rows[] = {
        {"current", {}, true, 3600, QString()},
        {"three days to the second", {}, true, 259200, QString()},
        {"cleaned since", cleanedSince, true, 60, "You cleaned since this scan." + advice},
        {"access on now", {}, false, 60, "Full Disk Access is on now." + advice},
        {"old", {}, true, 4 * 86400, "This scan is from 4 days ago." + advice},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScanFreshness freshness(scanned, row.history, row.accessAtScan, true,
                                      scanned.addSecs(row.secondsLater));
        // A fresh scan gives an empty stale text, and the row's hint then falls back to its fixed
        // sentence; any stale reason gives both the same text.
        EXPECT_EQ(WritePlanCard::staleText(freshness), row.card);
        EXPECT_EQ(NextPlanRow::hint(freshness),
                  row.card.isEmpty() ? QStringLiteral("Scan again first if you've cleaned since, "
                                                      "so the plan sees what's there now.")
                                     : row.card);
    }
}

TEST(PlanHomeTexts, StartHereTexts) {
    // Sizes use decimal units in these texts: 2,340,000,000 bytes reads "2.34 GB" and 840,000,000
    // reads "840 MB"; a count of 1 takes the singular "item".
    EXPECT_EQ(PlanStartHere::tickedAnswer(0, 0), "Nothing yet.");
    EXPECT_EQ(PlanStartHere::tickedAnswer(1, 2'340'000'000), "2.34 GB in 1 item.");
    EXPECT_EQ(PlanStartHere::tickedAnswer(12, 840'000'000), "840 MB in 12 items.");
    EXPECT_EQ(PlanStartHere::droppedTitle(1), "1 suggestion left out by Quillmoor's checks");
    EXPECT_EQ(PlanStartHere::droppedTitle(2), "2 suggestions left out by Quillmoor's checks");
    // A dropped entry with an empty title is named by its id instead.
    EXPECT_EQ(PlanStartHere::droppedName({"odd-one", "", "No size."}), "odd-one");
    EXPECT_EQ(PlanStartHere::droppedName({"odd-one", "Old mail", "No size."}), "Old mail");
    EXPECT_EQ(WritePlanButton::writingText(0), "Writing your plan\u2026");
    EXPECT_EQ(WritePlanButton::writingText(1), "Writing: 1 so far");
    // With true as the second argument the error is held back. The card tests below show an
    // earlier error hidden while a plan is being written.
    EXPECT_EQ(WritePlanCard::shownError(QString("Failed."), false), QString("Failed."));
    EXPECT_EQ(WritePlanCard::shownError(QString("Failed."), true), std::nullopt);
    EXPECT_EQ(WritePlanCard::shownError(std::nullopt, false), std::nullopt);

    struct Row {
        const char* name;
        AIPlan plan;
        PlanGroup opens;
    };
    // The group to open is the first one with actions in the order Safe, Low, then High, as these
    // rows show. A plan with no actions opens Keep.
    const Row rows[] = {
        {"only high", planOf({action("h", PlanGroup::High)}), PlanGroup::High},
        {"no actions", planOf({}), PlanGroup::Keep},
        {"low before high", planOf({action("h", PlanGroup::High), action("l", PlanGroup::Low)}),
         PlanGroup::Low},
        {"safe first", planOf({action("m", PlanGroup::Medium), action("s", PlanGroup::Safe)}),
         PlanGroup::Safe},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlanStartHere::openGroup(row.plan), row.opens);
    }
}

// A scan held mid-way disables all three write buttons with the same tooltip, and they come back
// once it ends.
TEST(WritePlanButtons, AHeldScanDisablesEveryOneUntilItEnds) {
    ScannedHome f(true);
    AppModel& model = *f.model;
    WritePlanCard card(model);
    NextPlanRow row(model);
    PlanPreviewBox preview(model);
    // The preview box gets an item so that it has a write button to check.
    ASSERT_FALSE(model.plan().items.isEmpty());
    preview.setItem(model.plan().items.first());
    const QList<WritePlanButton*> buttons{card.writeButton(), row.writeButton(),
                                          preview.writeButton()};
    EXPECT_EQ(buttons[0]->startButton()->text(), "\u2726 Write my plan");
    EXPECT_EQ(buttons[1]->startButton()->text(), "\u2726 Write a new plan");
    for (WritePlanButton* button : buttons) {
        EXPECT_TRUE(button->startButton()->isEnabled());
        EXPECT_TRUE(button->startButton()->toolTip().isEmpty());
    }

    // The held scanner stops at "Measuring caches", so the wait ends with the scan still running.
    model.scanNow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.scanProgress() && model.scanProgress()->message == "Measuring caches"; },
        60000));
    settle(3);
    for (WritePlanButton* button : buttons) {
        EXPECT_FALSE(button->startButton()->isEnabled());
        EXPECT_EQ(button->startButton()->toolTip(), "You can write a plan once the scan is done.");
        EXPECT_FALSE(button->isShowingWriting());
    }

    // Once the held scan is let go, the scan runs to its end, and the wait below checks that
    // before the buttons are looked at again.
    f.scanner->release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanRunning(); }, 60000));
    settle(3);
    for (WritePlanButton* button : buttons) {
        EXPECT_TRUE(button->startButton()->isEnabled());
        EXPECT_TRUE(button->startButton()->toolTip().isEmpty());
    }
}

// With no plan server set, each button shows a plain-text notice in place of its start button.
// Tapping write then opens neither sheet and sends nothing to the still-listening server.
TEST(WritePlanButtons, WithoutAPlanServerEachSaysSoInsteadOfOffering) {
    ScannedHome f(false, false);
    AppModel& model = *f.model;
    WritePlanCard card(model);
    NextPlanRow row(model);
    PlanPreviewBox preview(model);
    ASSERT_FALSE(model.plan().items.isEmpty());
    preview.setItem(model.plan().items.first());
    card.show();
    settle(3);
    for (WritePlanButton* button : {card.writeButton(), row.writeButton(), preview.writeButton()}) {
        EXPECT_TRUE(button->isShowingNoServer());
        EXPECT_TRUE(button->startButton()->isHidden());
        EXPECT_FALSE(button->isShowingWriting());
        EXPECT_EQ(button->noServerLabel()->text(),
                  "Personal plans need a plan server, and this copy of Quillmoor has none set.");
        EXPECT_EQ(button->noServerLabel()->textFormat(), Qt::PlainText);
    }
    model.writePlanTapped();
    settle(3);
    EXPECT_FALSE(f.state().showingWhatsSent());
    EXPECT_FALSE(f.state().confirmingPlan());
    EXPECT_TRUE(f.server.requests().isEmpty());

    // A stale scan offers no scan for a plan that can't be written.
    row.show();
    // Moving the clock four days past the scan would make the scan stale; hiding and showing makes
    // the card and the row judge it again.
    f.fixture.clock().setNow(model.report()->scanDate()->addDays(4));
    card.hide();
    row.hide();
    card.show();
    row.show();
    settle(3);
    // Without a plan server, neither the stale sentence nor the scan button appears, and the card
    // keeps its no-server notice.
    EXPECT_FALSE(card.staleLabel()->isVisibleTo(&card));
    EXPECT_FALSE(card.scanButton()->isVisibleTo(&card));
    EXPECT_FALSE(row.hintLabel()->isVisibleTo(&row));
    EXPECT_FALSE(row.scanButton()->isVisibleTo(&row));
    EXPECT_TRUE(card.writeButton()->isShowingNoServer());
}

// While a plan is being written, every write button shows its progress and its button opens the
// writing sheet. No button click starts a second request.
TEST(WritePlanButtons, WhileWritingTheyCountOpenTheSheetAndSendNothing) {
    ScannedHome f;
    AppModel& model = *f.model;
    WritePlanCard card(model);
    NextPlanRow row(model);
    PlanPreviewBox preview(model);
    ASSERT_FALSE(model.plan().items.isEmpty());
    preview.setItem(model.plan().items.first());
    card.show();
    const QList<WritePlanButton*> buttons{card.writeButton(), row.writeButton(),
                                          preview.writeButton()};

    // Before the first plan the button asks for what is sent: nothing leaves.
    QTest::mouseClick(card.writeButton()->startButton(), Qt::LeftButton);
    EXPECT_TRUE(f.state().showingWhatsSent());
    EXPECT_FALSE(f.state().confirmingPlan());
    // Closed again so the later checks start with no sheet showing.
    f.state().setShowingWhatsSent(false);

    // The server reports 12 actions written and then hangs, so the plan task stays running for the
    // rest of the test.
    f.server.addStep(Step::running("writing", 12, false));
    f.server.addStep(Step::hang());
    // Called on the model directly, so the sheet shown above is not involved.
    model.writePlan(std::nullopt);
    settle(3);
    // Before the first progress report, every button shows the generic writing text.
    for (WritePlanButton* button : buttons) {
        ASSERT_TRUE(button->isShowingWriting());
        EXPECT_EQ(button->writingLabel()->text(), "Writing your plan\u2026");
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.state().writing() && f.state().writing()->actions == 12; }, 60000));
    settle(3);
    for (WritePlanButton* button : buttons) {
        EXPECT_TRUE(button->isShowingWriting());
        EXPECT_EQ(button->writingLabel()->text(), "Writing: 12 so far");
        EXPECT_TRUE(button->writingButton()->isEnabled());
    }

    // Exactly one POST started the plan; the count is kept to show that the clicks below add none.
    const int posts = f.requestsOf("POST");
    EXPECT_EQ(posts, 1);
    for (WritePlanButton* button : buttons) {
        // Reset before each click so that each of the three buttons is shown to open the sheet on
        // its own.
        f.state().setShowingWriting(false);
        QTest::mouseClick(button->writingButton(), Qt::LeftButton);
        EXPECT_TRUE(f.state().showingWriting());
        EXPECT_FALSE(f.state().showingWhatsSent());
        EXPECT_FALSE(f.state().confirmingPlan());
    }
    settle(3);
    EXPECT_EQ(f.requestsOf("POST"), posts);

    // An error from before stays hidden while a plan is being written.
    f.state().setPlanError(QStringLiteral("Old failure."));
    settle(3);
    EXPECT_FALSE(card.errorLabel()->isVisibleTo(&card));
}

// The server answers the start with a 400 and an error body, and the card shows its message only
// after the task is gone. The message keeps its angle brackets and ampersand as given.
TEST(WritePlanButtons, TheCardShowsAFailedPlanOnlyOnceTheWritingIsOver) {
    ScannedHome f;
    AppModel& model = *f.model;
    f.server.startAnswer =
        Step::answer(400, R"({"error":{"code":"bad_scan","message":"That <scan> & more."}})");
    WritePlanCard card(model);
    card.show();
    EXPECT_FALSE(card.errorLabel()->isVisibleTo(&card));
    model.writePlan(std::nullopt);
    // Waiting for planTask to empty is what makes the error eligible to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.state().planTask.has_value(); }, 60000));
    settle(3);
    ASSERT_EQ(f.state().planError(), QString("That <scan> & more."));
    EXPECT_TRUE(card.errorLabel()->isVisibleTo(&card));
    EXPECT_EQ(card.errorLabel()->text(), "That <scan> & more.");
    EXPECT_FALSE(card.writeButton()->isShowingWriting());

    // A new plan clears it; while that one is written nothing shows.
    f.server.startAnswer = Step::answer(202, R"({"status":"running"})");
    f.server.addStep(Step::hang());
    model.writePlan(std::nullopt);
    settle(3);
    EXPECT_FALSE(card.errorLabel()->isVisibleTo(&card));
    EXPECT_TRUE(card.writeButton()->isShowingWriting());
}

// A stale scan brings back the stale sentence and the scan button. Both the card and the row use
// the same sentence, which replaces the row's fixed hint.
TEST(WritePlanButtons, AStaleScanBringsTheScanButtonAndItsSentence) {
    ScannedHome f;
    AppModel& model = *f.model;
    WritePlanCard card(model);
    NextPlanRow row(model);
    card.show();
    row.show();
    EXPECT_FALSE(card.staleLabel()->isVisibleTo(&card));
    EXPECT_FALSE(card.scanButton()->isVisibleTo(&card));
    EXPECT_FALSE(row.scanButton()->isVisibleTo(&row));
    // While the scan is current, the row shows its fixed hint and no scan button.
    EXPECT_EQ(row.hintLabel()->text(),
              "Scan again first if you've cleaned since, so the plan sees what's there now.");

    // Four days on, the card and the row judge the scan again when drawn.
    f.fixture.clock().setNow(model.report()->scanDate()->addDays(4));
    card.hide();
    row.hide();
    card.show();
    row.show();
    const QString sentence =
        "This scan is from 4 days ago. Scan again first, so the plan sees what's there now.";
    EXPECT_TRUE(card.staleLabel()->isVisibleTo(&card));
    EXPECT_EQ(card.staleLabel()->text(), sentence);
    EXPECT_TRUE(card.scanButton()->isVisibleTo(&card));
    EXPECT_EQ(row.hintLabel()->text(), sentence);
    EXPECT_TRUE(row.scanButton()->isVisibleTo(&row));
}

// The item inspector shows a plan preview for its item only while no plan is shown. The preview
// follows each new item in place.
TEST(PlanPreview, InTheItemInspectorOnlyWhileThereIsNoPlan) {
    ScannedHome f;
    AppModel& model = *f.model;
    ASSERT_FALSE(model.plan().largeFiles.isEmpty());
    const CleanupItem large = model.plan().largeFiles.first();
    ItemInspector inspector(model);
    inspector.setItem(large);
    inspector.show();
    ASSERT_TRUE(inspector.previewPlace()->isVisibleTo(&inspector));
    // The first large file takes the large-file sentence, and its headings follow its own group.
    EXPECT_EQ(inspector.previewBox()->shownHeadings(), PlanPreviewBox::headings(large.group));
    EXPECT_EQ(inspector.previewBox()->messageLabel()->text(), PlanPreviewBox::message(large));
    EXPECT_TRUE(inspector.previewBox()->messageLabel()->text().startsWith(
        "AI works out what this file likely is"));

    // Another item: the box follows it in place.
    ASSERT_FALSE(model.plan().itemsIn(RiskGroup::UsuallySafe).isEmpty());
    const CleanupItem safe = model.plan().itemsIn(RiskGroup::UsuallySafe).first();
    inspector.setItem(safe);
    // A usually-safe item is not protected, so it gets the four headings.
    EXPECT_EQ(inspector.previewBox()->shownHeadings().size(), 4);
    EXPECT_EQ(inspector.previewBox()->messageLabel()->text(), PlanPreviewBox::message(safe));

    // Even an empty plan hides the preview; clearing the plan brings it back.
    model.showPlan(planOf({}), {}, false);
    settle(3);
    EXPECT_FALSE(inspector.previewPlace()->isVisibleTo(&inspector));
    model.clearPlan();
    settle(3);
    EXPECT_TRUE(inspector.previewPlace()->isVisibleTo(&inspector));
}

// Once a plan is shown, the summary and the plan column replace the write card, the risk block and
// the start-here column. Clearing the plan puts them back.
TEST(HomeWithAPlan, TheSummaryAndThePlanInspectorTakeOver) {
    ScannedHome f;
    AppModel& model = *f.model;
    HomeView home(model);
    home.resize(1280, 820);
    home.show();
    settle(3);
    EXPECT_TRUE(home.writePlanCard()->isVisibleTo(&home));
    EXPECT_TRUE(home.riskBlock()->isVisibleTo(&home));
    EXPECT_TRUE(home.startHere()->isVisibleTo(&home));
    EXPECT_FALSE(home.planSummary()->isVisibleTo(&home));
    EXPECT_FALSE(home.planStartHere()->isVisibleTo(&home));

    // Low holds 7000 + 3000 = 10000 bytes and is the largest group, so it sets the scale. High
    // holds 1000. Only old-cache is preselected, so it starts ticked.
    model.showPlan(planOf({f.deletion("old-cache", PlanGroup::Low, 7000, true),
                           f.deletion("builds", PlanGroup::Low, 3000, false),
                           action("photos", PlanGroup::High, 1000)}),
                   {}, false);
    settle(3);
    EXPECT_FALSE(home.writePlanCard()->isVisibleTo(&home));
    EXPECT_FALSE(home.riskBlock()->isVisibleTo(&home));
    EXPECT_FALSE(home.startHere()->isVisibleTo(&home));
    EXPECT_TRUE(home.planSummary()->isVisibleTo(&home));
    EXPECT_TRUE(home.planStartHere()->isVisibleTo(&home));
    for (ClickableRow* row : home.cardButtons())
        EXPECT_TRUE(row->isVisibleTo(&home));

    PlanSummary& summary = *home.planSummary();
    // The five rows run Safe, Low, Medium, High and Keep. Safe has no actions here, which gives
    // "Nothing left here."
    ASSERT_EQ(summary.rows().size(), 5);
    EXPECT_EQ(summary.lineLabels()[0]->text(), "Nothing left here.");
    EXPECT_EQ(summary.lineLabels()[1]->text(),
              "1 of 2 ticked, such as Title of old-cache and Title of builds");
    EXPECT_EQ(summary.lineLabels()[3]->text(), "1 to decide, such as Title of photos");
    EXPECT_EQ(summary.sizeLabels()[1]->text(), formatByteCount(10000));
    // Low's meter is 10000 / 10000 = 1.0, High's is 1000 / 10000 = 0.1, and Keep's is 0 because it
    // has no items.
    EXPECT_DOUBLE_EQ(summary.meters()[1]->fraction(), 1.0);
    EXPECT_DOUBLE_EQ(summary.meters()[3]->fraction(), 0.1);
    EXPECT_DOUBLE_EQ(summary.meters()[4]->fraction(), 0.0);
    EXPECT_EQ(home.planStartHere()->tickedBlock()->answerLabel()->text(),
              formatByteCount(7000) + " in 1 item.");

    // A tick made elsewhere shows in the line; a row opens its group.
    model.setTicked(*f.state().plan()->action("builds"), true);
    settle(3);
    EXPECT_EQ(summary.lineLabels()[1]->text(),
              "2 of 2 ticked, such as Title of old-cache and Title of builds");
    // Row 3 is High, and clicking it selects that plan group in the sidebar.
    QTest::mouseClick(summary.rows()[3], Qt::LeftButton);
    EXPECT_EQ(model.selection(), SidebarItem::planGroup(PlanGroup::High));

    model.clearPlan();
    settle(3);
    EXPECT_TRUE(home.writePlanCard()->isVisibleTo(&home));
    EXPECT_TRUE(home.riskBlock()->isVisibleTo(&home));
    EXPECT_TRUE(home.startHere()->isVisibleTo(&home));
    EXPECT_FALSE(home.planSummary()->isVisibleTo(&home));
}

// The dropped list stays open when a tick changes the column, and once closed it stays closed over
// the next change.
TEST(PlanStartHereView, TheDisclosureStaysOpenOverATick) {
    ScannedHome f;
    AppModel& model = *f.model;
    AIPlan plan = planOf({f.deletion("old-cache", PlanGroup::Safe, 7000, false)});
    // The first dropped entry has an empty title, so it is listed by its id "no-size".
    plan.dropped = {{"no-size", "", "The size is missing."},
                    {"outside", "System files", "It lies outside your home folder."}};
    // Two hours before the model's now gives "Written 2 hours ago".
    plan.generatedAt = model.now().addSecs(-2 * 3600);
    model.showPlan(plan, {}, false);
    PlanStartHere column(model);
    column.resize(300, 800);
    column.show();
    settle(3);

    EXPECT_EQ(column.writtenLabel()->text(), "Written 2 hours ago by AI, checked by Quillmoor.");
    EXPECT_EQ(column.tickedBlock()->answerLabel()->text(), "Nothing yet.");
    // The button that opens the ticked list appears only when something is ticked.
    EXPECT_FALSE(column.reviewButton()->isVisibleTo(&column));
    ASSERT_TRUE(column.droppedToggle()->isVisibleTo(&column));
    EXPECT_EQ(column.droppedTitleLabel()->text(), "2 suggestions left out by Quillmoor's checks");
    EXPECT_FALSE(column.droppedBody()->isVisibleTo(&column));

    QTest::mouseClick(column.droppedToggle(), Qt::LeftButton);
    ASSERT_TRUE(column.droppedBody()->isVisibleTo(&column));
    QStringList shown;
    for (const ElidedLabel* label : column.droppedBody()->findChildren<ElidedLabel*>())
        shown << label->text();
    // Each dropped entry shows its name, then its reason, in plan order.
    EXPECT_EQ(shown, (QStringList{"no-size", "The size is missing.", "System files",
                                  "It lies outside your home folder."}));

    model.setTicked(*f.state().plan()->action("old-cache"), true);
    settle(3);
    EXPECT_TRUE(column.droppedBody()->isVisibleTo(&column));
    EXPECT_TRUE(column.droppedToggle()->isChecked());
    EXPECT_EQ(column.tickedBlock()->answerLabel()->text(), formatByteCount(7000) + " in 1 item.");
    ASSERT_TRUE(column.reviewButton()->isVisibleTo(&column));
    // This button selects the ticked list in the sidebar.
    QTest::mouseClick(column.reviewButton(), Qt::LeftButton);
    EXPECT_EQ(model.selection(), SidebarItem::ticked());

    // Closed again, it stays closed over the next change.
    QTest::mouseClick(column.droppedToggle(), Qt::LeftButton);
    model.setTicked(*f.state().plan()->action("old-cache"), false);
    settle(3);
    EXPECT_FALSE(column.droppedBody()->isVisibleTo(&column));
    EXPECT_FALSE(column.reviewButton()->isVisibleTo(&column));
}

// The open button selects the first plan group with actions, and Keep when there are none. Each
// row uses a fresh started fixture without a scan.
TEST(PlanStartHereView, OpenYourPlanPicksTheFirstGroupWithActions) {
    struct Row {
        const char* name;
        QList<AIAction> actions;
        SidebarItem opens;
    };
    const Row rows[] = {
        {"only high", {action("h", PlanGroup::High)}, SidebarItem::planGroup(PlanGroup::High)},
        {"no actions", {}, SidebarItem::planGroup(PlanGroup::Keep)},
        {"medium before high",
         {action("h", PlanGroup::High), action("m", PlanGroup::Medium)},
         SidebarItem::planGroup(PlanGroup::Medium)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        AppModel& model = fixture.started();
        PlanStartHere column(model);
        // The column shows nothing until a plan exists.
        EXPECT_FALSE(column.content()->isVisibleTo(&column)); // nothing without a plan
        model.showPlan(planOf(row.actions), {}, false);
        settle(3);
        EXPECT_TRUE(column.content()->isVisibleTo(&column));
        // These plans have no generatedAt and no dropped entries, so the written line and the
        // dropped toggle stay hidden.
        EXPECT_FALSE(column.writtenLabel()->isVisibleTo(&column)); // no date, no line
        EXPECT_FALSE(column.droppedToggle()->isVisibleTo(&column));
        QTest::mouseClick(column.openButton(), Qt::LeftButton);
        EXPECT_EQ(model.selection(), row.opens);
    }
}

// Texts that come from the plan are shown exactly as given, with markup kept literally. Very long
// titles are elided to one line and do not widen the column or the summary.
TEST(PlanStartHereView, OutsideTextsStayPlain) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    const QString longTitle(10000, QLatin1Char('x'));
    AIPlan plan = planOf({action("a", PlanGroup::Medium, 0, "<i>A</i> & B"),
                          action("b", PlanGroup::Medium, 0, longTitle)});
    plan.headline = "<b>Tidy</b> & done";
    plan.warnings = {{"other", "<a href='x'>Docker</a> & friends"}};
    plan.dropped = {{"x", longTitle, "<b>why</b>"}};
    model.showPlan(plan, {}, false);

    PlanStartHere column(model);
    PlanSummary summary(model);
    column.resize(300, 800);
    summary.resize(700, 500);
    column.show();
    summary.show();
    settle(3);

    EXPECT_EQ(column.headlineLabel()->text(), "<b>Tidy</b> & done");
    EXPECT_EQ(column.warningTexts(), QStringList{"<a href='x'>Docker</a> & friends"});
    QTest::mouseClick(column.droppedToggle(), Qt::LeftButton);
    settle(3);
    // The column's content widget stays no wider than its viewport, even with the 10000-character
    // dropped title open.
    EXPECT_LE(column.widget()->width(), column.viewport()->width());
    ElidedLabel* medium = summary.lineLabels()[2];
    EXPECT_EQ(medium->text(), "2 to decide, such as <i>A</i> & B and " + longTitle);
    // The medium line fits on one line at its own width by being elided.
    EXPECT_EQ(medium->shownLines(medium->width()).size(), 1);
    EXPECT_TRUE(medium->isElided());
    // The summary's size hint stays at most 1280 pixels wide, the width the Home test uses.
    EXPECT_LE(summary.sizeHint().width(), 1280);
}
