/*
 * Tests the side parts of the plan screens: PlanInspector, KeepInspector, TickedFooter, and the
 * way OpenTarget classifies and opens a target. Most tests build a plan through PlanFixture, then
 * drive a widget and check its labels, visibility and the calls recorded by the fixture's desktop,
 * which keeps each request as a line of text. A change made through the model reaches a widget
 * only after the event loop has run. That is why tests wait or process events before they check.
 */
#include "screens/plan/PlanInspector.h"

#include "FixtureModel.h"
#include "app/AppModel.h"
#include "screens/components/QA.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/plan/KeepInspector.h"
#include "screens/plan/OpenTarget.h"
#include "screens/plan/TickedFooter.h"
#include "support/ByteCount.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

using Op = AIAction::Operation;

// Builds an action in the Safe group with the given id, operation and title. Every other field
// keeps its default, so callers set bytes, preselected or app themselves.
AIAction makeAction(QString id, Op operation, QString title = QStringLiteral("Title")) {
    AIAction a;
    a.id = std::move(id);
    a.title = std::move(title);
    a.group = PlanGroup::Safe;
    a.operation = std::move(operation);
    return a;
}

// A plan over real files in the fake home, shown through the model.
struct PlanFixture {
    FixtureModel fixture;
    // Points into the fixture, so it is valid only as long as that member lives.
    AppModel* model = nullptr;
    QString cacheFile;

    // Starts the model and writes a 4096-byte file under ~/.cache. Each delete action left without
    // paths is aimed at that file, so it targets something that exists when the plan is shown.
    explicit PlanFixture(QList<AIAction> actions) {
        model = &fixture.started();
        cacheFile = fixture.home().home() + QStringLiteral("/.cache/tool/blob.bin");
        QDir().mkpath(QFileInfo(cacheFile).path());
        FakeHome::writeFile(cacheFile, 4096);
        // Only a delete with an empty path list is rewritten. A delete given its own paths, such
        // as /etc/passwd, keeps them.
        for (AIAction& action : actions)
            if (const auto* del = action.operation.as<Op::Delete>(); del && del->paths.isEmpty())
                action.operation = Op::Delete{{cacheFile}, false};
        AIPlan plan;
        plan.actions = std::move(actions);
        model->showPlan(std::move(plan), {}, false);
    }
};

} // namespace

// The inspector shows an empty state until an id is set. It falls back to that state once the
// shown plan no longer holds the action.
TEST(PlanInspector, EmptyUntilSelectedAndWhenTheActionLeaves) {
    PlanFixture f({makeAction("a", Op::Delete{})});
    PlanInspector inspector(*f.model);
    EXPECT_FALSE(inspector.isShowingAction());
    EXPECT_EQ(inspector.emptyState()->title(), "Nothing selected");
    inspector.setActionID(QStringLiteral("a"));
    EXPECT_TRUE(inspector.isShowingAction());
    f.model->showPlan(AIPlan{}, {}, false);
    // Showing an empty plan replaces the one that held a. Waiting lets the posted updates run
    // before refresh reads the model again.
    QTest::qWait(0);
    inspector.refresh();
    EXPECT_FALSE(inspector.isShowingAction());
}

TEST(PlanInspector, TickBoxTicksAndTheLineFollows) {
    // The title holds markup and an ampersand, to check that both the label and the box's
    // accessible name show it as plain text.
    AIAction a = makeAction("a", Op::Delete{}, QStringLiteral("<b>Cache</b> & more"));
    a.preselected = false;
    PlanFixture f({a});
    // Clears every tick, so the box starts unchecked.
    f.model->tessary().setTicks({});
    PlanInspector inspector(*f.model);
    inspector.setActionID(QStringLiteral("a"));
    ASSERT_TRUE(inspector.tickRow()->isVisibleTo(&inspector));
    EXPECT_FALSE(inspector.tickBox()->isChecked());
    EXPECT_EQ(inspector.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(inspector.titleLabel()->text(), "<b>Cache</b> & more");
    EXPECT_EQ(inspector.tickBox()->accessibleName(), "Tick <b>Cache</b> & more");
    // Clicking the box writes the tick into the model, and the line below switches to the ticked
    // wording.
    inspector.tickBox()->click();
    EXPECT_TRUE(f.model->tessary().ticks().contains("a"));
    EXPECT_TRUE(inspector.tickText()->text().startsWith("<b>Ticked.</b> Deleted for good"));
    // A tick made elsewhere shows once the refresh runs.
    f.model->setTicked(*f.model->tessary().plan()->action("a"), false);
    // The untick arrives as a posted update. The test checks the box and the line only after both
    // the wait and an extra pass of the loop.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(inspector.tickBox()->isChecked());
    EXPECT_TRUE(inspector.tickText()->text().startsWith("<b>Not ticked.</b>"));
}

// Each operation kind shows only its own box. Open shows the open box, Review shows the review
// box, the empty-trash command shows its box, and a delete of /etc/passwd shows only the reason
// row. None of the four is tickable or has a size, and the how-cleaned text stays hidden.
TEST(PlanInspector, BoxesPerOperation) {
    AIAction open = makeAction("open", Op::Open{"https://example.org/help", {"First", "Second"}});
    // The ampersand must come out doubled in the button text, because a single & in a QPushButton
    // text marks a mnemonic.
    open.app = QStringLiteral("Tom & Jerry");
    AIAction review = makeAction("review", Op::Review{{"/home/x"}, QString()});
    AIAction trash = makeAction("trash", Op::Command{"finder.empty_trash", {}});
    AIAction blocked = makeAction("blocked", Op::Delete{{"/etc/passwd"}, false});
    PlanFixture f({open, review, trash, blocked});
    PlanInspector inspector(*f.model);

    struct Row {
        const char* id;
        bool tick, reason, trashBox, reviewBox, openBox;
    };
    const Row rows[] = {
        {"open", false, false, false, false, true},
        {"review", false, false, false, true, false},
        {"trash", false, false, true, false, false},
        {"blocked", false, true, false, false, false},
    };
    for (const Row& row : rows) {
        inspector.setActionID(QString::fromLatin1(row.id));
        EXPECT_EQ(inspector.tickRow()->isVisibleTo(&inspector), row.tick) << row.id;
        EXPECT_EQ(inspector.reasonRow()->isVisibleTo(&inspector), row.reason) << row.id;
        EXPECT_EQ(inspector.emptyTrashBox()->isVisibleTo(&inspector), row.trashBox) << row.id;
        EXPECT_EQ(inspector.reviewBox()->isVisibleTo(&inspector), row.reviewBox) << row.id;
        EXPECT_EQ(inspector.openBox()->isVisibleTo(&inspector), row.openBox) << row.id;
        EXPECT_EQ(inspector.sizeLabel()->text(), "Size unknown") << row.id;
        EXPECT_FALSE(inspector.howCleaned()->isVisibleTo(&inspector)) << row.id;
    }
    inspector.setActionID(QStringLiteral("open"));
    EXPECT_EQ(inspector.openButton()->text(), "Open Tom && Jerry");
    inspector.openButton()->click();
    // The first recorded desktop call is a URL open, so the target was opened as a URL and not
    // run.
    EXPECT_EQ(f.fixture.desktop().calls.value(0), "open url https://example.org/help");
}

// Checks the kind classify reports for each target and the one call open makes. An existing file
// or folder opens. An executable, a desktop entry and a link to one are only revealed. URLs open
// only for http or https with a host, with the scheme lowercased. A desktop id launches only if a
// matching .desktop file lies in the given folders and the id has no separators or spaces. Every
// other target asks nothing.
TEST(OpenTarget, NeverRunsWhatAPlanNames) {
    FixtureModel fixture;
    const QString home = fixture.home().home();
    const QString text = home + "/notes.txt";
    FakeHome::writeFile(text, 10);
    const QString tool = home + "/run.sh";
    FakeHome::writeFile(tool, 10);
    // The owner may execute it, so it counts as a program and is only revealed.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = home + "/evil.desktop";
    FakeHome::writeFile(entry, 10);
    const QString entryLink = home + "/notes-link";
    // A link to the desktop entry must be treated like the entry itself.
    ASSERT_TRUE(QFile::link(entry, entryLink));
    // The application folders a desktop id is looked up in: the test's own.
    const QString apps = fixture.home().root() + "/applications";
    FakeHome::writeText(apps + "/org.example.Notes.desktop",
                        "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    // This file sits outside the application folders, so ../secret must not resolve to it.
    FakeHome::writeText(fixture.home().root() + "/secret.desktop", "[Desktop Entry]\n");
    const QStringList folders{apps};
    using K = OpenTarget::Kind;
    struct Row {
        QString target;
        K expected;
        QString call; // what the desktop is asked, or nothing
    };
    const Row rows[] = {
        {home, K::OpenFile, "open file " + home},
        {text, K::OpenFile, "open file " + text},
        {tool, K::Reveal, "reveal " + tool},
        {entry, K::Reveal, "reveal " + entry},
        {entryLink, K::Reveal, "reveal " + entryLink},
        {home + "/missing", K::Nothing, {}},
        {"https://example.org/a", K::OpenUrl, "open url https://example.org/a"},
        {"HTTP://example.org", K::OpenUrl, "open url http://example.org"},
        {"file:///etc/passwd", K::Nothing, {}},
        {"javascript:alert(1)", K::Nothing, {}},
        {"x-odd-scheme:org.example.Notes", K::Nothing, {}},
        {"https://", K::Nothing, {}},
        {"org.example.Notes", K::LaunchEntry, "launch org.example.Notes"},
        {"org.example.Unknown", K::Nothing, {}},
        {"../secret", K::Nothing, {}},
        {"org.example.Notes;reboot", K::Nothing, {}},
        {"org.example Notes", K::Nothing, {}},
        {".", K::Nothing, {}},
        {"", K::Nothing, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OpenTarget::classify(row.target, folders), row.expected)
            << row.target.toStdString();
        // The calls are cleared before each open, so every row's expected list stands on its own.
        fixture.desktop().calls.clear();
        OpenTarget::open(row.target, fixture.desktop(), folders);
        EXPECT_EQ(fixture.desktop().calls,
                  row.call.isEmpty() ? QStringList() : QStringList{row.call})
            << row.target.toStdString();
    }
}

// Checks the keep inspector. A path under the home shows with ~, and the size and the alternative
// show only when given; an empty alternative counts as none. The label shows markup literally, and
// the button reveals the stored full path, not the shortened one.
TEST(KeepInspector, ShowsTheKeepItemAndRevealsTheStoredPath) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    const QString home = fixture.home().home();
    AIPlan plan;
    plan.keep = {
        {"keep-0", "<i>Photos</i> & more", home + "/Pictures", std::nullopt, "Only copy",
         QString()},
        {"keep-1", "System", QStringLiteral("/usr/lib"), 2048, "Needed", QStringLiteral("Trim it")},
        {"keep-2", "Home", home, std::nullopt, "All of it", std::nullopt},
    };
    model.showPlan(std::move(plan), {}, false);
    KeepInspector inspector(model);
    EXPECT_FALSE(inspector.isShowingItem());
    EXPECT_EQ(inspector.emptyState()->description(),
              "Select a row to see why it's best left alone.");

    struct Row {
        const char* id;
        QString path;
        bool size;
        bool alternative;
    };
    const Row rows[] = {
        {"keep-0", "~/Pictures", false, false},
        {"keep-1", "/usr/lib", true, true},
        {"keep-2", "~", false, false},
    };
    for (const Row& row : rows) {
        inspector.setItemID(QString::fromLatin1(row.id));
        ASSERT_TRUE(inspector.isShowingItem()) << row.id;
        EXPECT_EQ(inspector.pathLabel()->text(), row.path) << row.id;
        EXPECT_EQ(inspector.sizeLabel()->isVisibleTo(&inspector), row.size) << row.id;
        EXPECT_EQ(inspector.alternative()->isVisibleTo(&inspector), row.alternative) << row.id;
    }
    inspector.setItemID(QStringLiteral("keep-0"));
    EXPECT_EQ(inspector.labelText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(inspector.labelText()->text(), "<i>Photos</i> & more");
    EXPECT_EQ(inspector.showButton()->text(), "Show in File Manager");
    inspector.showButton()->click();
    EXPECT_EQ(fixture.desktop().calls.value(0), "reveal " + home + "/Pictures");
}

// The footer starts at zero bytes with its review button disabled. After the event loop runs it
// follows a tick made through the model, and its button moves the sidebar to the Ticked screen.
TEST(TickedFooter, FollowsTheTicksAndOpensTheReview) {
    AIAction a = makeAction("a", Op::Delete{});
    a.bytes = 4096;
    PlanFixture f({a});
    f.model->tessary().setTicks({});
    TickedFooter footer(*f.model);
    EXPECT_EQ(footer.bytesLabel()->text(), formatByteCount(0));
    EXPECT_EQ(footer.summaryLabel()->text(), "0 ticked");
    EXPECT_FALSE(footer.reviewButton()->isEnabled());

    f.model->setTicked(*f.model->tessary().plan()->action("a"), true);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(footer.bytesLabel()->text(), formatByteCount(4096));
    EXPECT_EQ(footer.summaryLabel()->text(), "1 ticked");
    ASSERT_TRUE(footer.reviewButton()->isEnabled());
    footer.reviewButton()->click();
    EXPECT_EQ(f.model->selection(), SidebarItem::ticked());
}
