/*
 * Checks the text helpers of PlanTexts: which message an empty group shows, which actions a search
 * keeps, the subtitle and footer counts, trash bytes, before-and-after text, tool text,
 * home-relative paths and operation sentences. Each test builds a table of rows with inputs and
 * the expected result, loops over them and compares. A trace or a streamed row name makes a
 * failing row name itself. Three local helpers build actions and plans and list action ids, so
 * expectations check order as well as membership.
 */
#include "screens/plan/PlanTexts.h"

#include "support/ByteCount.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Builds an action with the given id, group, title and optional evidence and app. Its operation is
// always a Delete of one cache path, so a test that needs another operation replaces it after the
// call.
AIAction action(QString id, PlanGroup group, QString title, QString evidence = {},
                std::optional<QString> app = std::nullopt) {
    AIAction a;
    a.id = std::move(id);
    a.group = group;
    a.title = std::move(title);
    a.evidence = std::move(evidence);
    a.app = std::move(app);
    // Because this Delete default stays in place, the "deleted" action in the trash test is a
    // Delete and adds none of its 5000 bytes to trashBytes.
    a.operation = AIAction::Operation::Delete{{QStringLiteral("/home/u/.cache/x")}, false};
    return a;
}

AIPlan planOf(QList<AIAction> actions) {
    AIPlan plan;
    plan.actions = std::move(actions);
    return plan;
}

// Keeps the order visibleActions returns, so a row's expected list also fixes the order of the
// actions.
QStringList ids(const QList<AIAction>& actions) {
    QStringList out;
    for (const AIAction& a : actions)
        out << a.id;
    return out;
}

} // namespace

// "Nothing left here" only for a group that held something: an action still
// in it, one cleaned since, or one the checks left out.
TEST(PlanTextsTest, NothingLeftOnlyWhereThePlanHeldSomething) {
    // Only "a" is a live Safe action. The source JSON also lists "gone" as high risk and "refused"
    // as medium risk, and the dropped list names "refused". So High counts only once "gone" is
    // cleaned, and Medium counts through the dropped entry. Low held nothing, even with "gone"
    // cleaned, because "gone" belongs to High.
    AIPlan plan = planOf({action("a", PlanGroup::Safe, "Browser cache")});
    plan.source = JSONValue::parse(R"({"actions": [
        {"id": "a", "risk": "safe"}, {"id": "gone", "risk": "high"},
        {"id": "refused", "risk": "medium"}]})");
    plan.dropped = {AIPlan::Dropped{QStringLiteral("refused"), QStringLiteral("Refused"),
                                    QStringLiteral("a forbidden path")}};
    // The two message pairs: the "left" texts for a group that once held something, and the "none"
    // texts for a group that never did.
    const QString left = QStringLiteral("Nothing left here");
    const QString leftText = QStringLiteral("Everything in this group was cleaned or left out.");
    const QString none = QStringLiteral("Nothing here");
    const QString noneText = QStringLiteral("Your plan has nothing in this group.");
    // Each row gives the plan or none, the group asked about, the set of cleaned ids, and the
    // title and text expected back.
    const struct {
        const char* name;
        std::optional<AIPlan> plan;
        PlanGroup group;
        QSet<QString> cleaned;
        QString title;
        QString text;
    } rows[] = {
        {"no plan", std::nullopt, PlanGroup::Safe, {}, none, noneText},
        {"an action still in it", plan, PlanGroup::Safe, {}, left, leftText},
        {"one cleaned since", plan, PlanGroup::High, {QStringLiteral("gone")}, left, leftText},
        {"nothing cleaned there", plan, PlanGroup::High, {}, none, noneText},
        {"one left out by the checks", plan, PlanGroup::Medium, {}, left, leftText},
        {"never anything", plan, PlanGroup::Low, {QStringLiteral("gone")}, none, noneText},
    };
    // SCOPED_TRACE tags any failing EXPECT with the row's name, because all rows share one loop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // With no plan at all the result is the "Nothing here" pair, whatever group or cleaned set
        // is passed.
        const PlanTexts::NothingLeft nothing =
            PlanTexts::nothingLeft(row.plan, row.group, row.cleaned);
        EXPECT_EQ(nothing.title, row.title);
        EXPECT_EQ(nothing.text, row.text);
    }
}

TEST(PlanTextsTest, VisibleActionsFollowTheSearchRule) {
    // Three Safe actions and one Low one. The Low action has "Cache" in its title, but it never
    // matches because the search only looks inside the group asked for.
    const AIPlan plan = planOf({
        action("a", PlanGroup::Safe, "Browser cache", "2 GB unused", QStringLiteral("Firefox")),
        action("b", PlanGroup::Safe, "Build files", "Old CACHE of builds"),
        action("c", PlanGroup::Low, "Cache elsewhere"),
        action("d", PlanGroup::Safe, "Downloads", "old", QStringLiteral("Zed")),
    });
    struct Row {
        const char* name;
        QString search;
        QStringList expected;
    };
    // The search is trimmed and compared in any case against title, evidence and app. "cache"
    // matches a by its title and b by its evidence "Old CACHE", which gives a and b. "zed" matches
    // only d's app, and blanks or tabs alone behave like an empty search.
    const Row rows[] = {
        {"empty search shows all", "", {"a", "b", "d"}},
        {"blanks and tabs only show all", " \t ", {"a", "b", "d"}},
        {"title, any case", "BROWSER", {"a"}},
        {"evidence matches", "cache", {"a", "b"}},
        {"app matches", "zed", {"d"}},
        {"trimmed before matching", "\tzed  ", {"d"}},
        {"nothing matches", "nothing", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ids(PlanTexts::visibleActions(plan, PlanGroup::Safe, row.search)), row.expected)
            << row.name;
    // No plan, or a group with no actions, gives an empty list rather than an error.
    EXPECT_TRUE(PlanTexts::visibleActions(std::nullopt, PlanGroup::Safe, {}).isEmpty());
    EXPECT_TRUE(PlanTexts::visibleActions(plan, PlanGroup::Keep, {}).isEmpty());
}

TEST(PlanTextsTest, SubtitleCountsTheVisibleTicks) {
    // The Safe explanation is the prefix of every Safe subtitle; the tick count follows it after
    // one blank.
    const QString safe = PlanTexts::groupExplanation(PlanGroup::Safe, Platform::forLinux());
    const QList<AIAction> three = {action("a", PlanGroup::Safe, "A"),
                                   action("b", PlanGroup::Safe, "B"),
                                   action("c", PlanGroup::Safe, "C")};
    struct Row {
        const char* name;
        PlanGroup group;
        QList<AIAction> visible;
        QSet<QString> ticks;
        QString expected;
    };
    // Only ticks on visible rows count. In "some", "zz" is not a row, so the result is 2 of 3.
    // After a search only b shows, so the tick on a is ignored and the result is "None ticked".
    // With no rows the explanation stands alone, and the Keep group never gets a count.
    const Row rows[] = {
        {"one of one", PlanGroup::Safe, {three[0]}, {"a"}, safe + " All 1 are ticked."},
        {"some", PlanGroup::Safe, three, {"a", "c", "zz"}, safe + " 2 of 3 ticked."},
        {"none", PlanGroup::Safe, three, {}, safe + " None ticked."},
        {"after a search, hidden ticks don't count",
         PlanGroup::Safe,
         {three[1]},
         {"a"},
         safe + " None ticked."},
        {"no rows: the explanation alone", PlanGroup::Safe, {}, {"a"}, safe},
        {"keep never counts",
         PlanGroup::Keep,
         three,
         {"a"},
         "Needed by Linux or by you. Each comes with a safer way to save space."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlanTexts::planSubtitle(row.group, row.visible, row.ticks, Platform::forLinux()),
                  row.expected)
            << row.name;
    // The Keep explanation names the platform passed in, so the same group reads differently on
    // macOS and on Linux.
    EXPECT_EQ(PlanTexts::groupExplanation(PlanGroup::Keep, Platform::forMacOS()),
              "Needed by macOS or by you. Each comes with a safer way to save space.");
}

TEST(PlanTextsTest, FooterSummaryPieces) {
    struct Row {
        const char* name;
        int ticked;
        int apps;
        std::int64_t trash;
        QString expected;
    };
    // The summary pieces are joined by a blank, a middle dot and a blank.
    const QString dot = QStringLiteral(" \u00B7 ");
    // "N ticked" always appears, even for 0. The apps piece appears only when apps is above 0, and
    // 1 takes the singular "app quits". The trash piece appears only when bytes are above 0 and
    // uses formatByteCount, so even 1 byte adds it.
    const Row rows[] = {
        {"nothing ticked", 0, 0, 0, "0 ticked"},
        {"one app", 2, 1, 0, "2 ticked" + dot + "1 app quits first"},
        {"several apps", 3, 2, 0, "3 ticked" + dot + "2 apps quit first"},
        {"trash bytes", 1, 0, 2048,
         "1 ticked" + dot + formatByteCount(2048) + " frees after you empty the Trash"},
        {"all pieces", 4, 3, 1,
         "4 ticked" + dot + "3 apps quit first" + dot + formatByteCount(1) +
             " frees after you empty the Trash"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlanTexts::tickedSummary(row.ticked, row.apps, row.trash), row.expected)
            << row.name;

    // trashBytes adds the bytes of Trash and UninstallApp operations: 100 from trash plus 23 from
    // uninstall gives 123. The copy with its size reset adds nothing, and the Delete's 5000 is
    // left out.
    AIAction trash = action("t", PlanGroup::Low, "T");
    trash.operation = AIAction::Operation::Trash{{"/x"}};
    trash.bytes = 100;
    AIAction uninstall = action("u", PlanGroup::Low, "U");
    uninstall.operation = AIAction::Operation::UninstallApp{"/A.app", std::nullopt, {}};
    // The copy keeps the Trash operation, so only its missing byte count decides that it adds
    // nothing.
    AIAction unsized = trash;
    unsized.bytes.reset();
    AIAction deleted = action("d", PlanGroup::Low, "D");
    deleted.bytes = 5000;
    uninstall.bytes = 23;
    EXPECT_EQ(PlanTexts::trashBytes({trash, uninstall, unsized, deleted}), 123);
}

TEST(PlanTextsTest, BeforeAndAfter) {
    struct Row {
        const char* name;
        QStringList quit;
        QStringList running;
        QString sideEffects;
        QString expected;
    };
    // Quit apps are joined with commas and a final "and". Each app sentence ends in a blank, so
    // with no side effects the text keeps a trailing blank; with nothing at all it is empty.
    const Row rows[] = {
        {"nothing: empty", {}, {}, "", ""},
        {"side effects alone", {}, {}, "Next start is slower.", "Next start is slower."},
        {"quit and run, no side effects: trailing blank",
         {"Mail", "Notes"},
         {"Docker"},
         "",
         "Mail and Notes will be asked to quit first. Docker must be running. "},
        {"three apps", {"A", "B", "C"}, {}, "x", "A, B and C will be asked to quit first. x"},
    };
    for (const Row& row : rows) {
        // A fresh action per row, so the quit, running and side-effect lists of one row never leak
        // into the next.
        AIAction a = action("a", PlanGroup::Safe, "A");
        a.quitApps = row.quit;
        a.runningApps = row.running;
        a.sideEffects = row.sideEffects;
        EXPECT_EQ(PlanTexts::beforeAndAfterText(a), row.expected) << row.name;
    }
}

TEST(PlanTextsTest, ToolTextOnlyForCommandsTheExecutorRuns) {
    using RunTool = CleanupItem::Disposal::RunTool;
    struct Row {
        const char* name;
        RunTool tool;
        std::optional<QString> expected;
    };
    // Text comes back only for commands in a known table. Each argument must match its pattern as
    // a whole, so an embedded match or a trailing line feed is refused. An empty argument list
    // counts as none, a command that takes no arguments refuses any, and the snapshot command gets
    // no text.
    const Row rows[] = {
        {"allow-listed",
         {"yarn.cache_clean", std::nullopt},
         "With its own tool: yarn cache clean."},
        {"empty arguments count as none",
         {"yarn.cache_clean", QStringList{}},
         "With its own tool: yarn cache clean."},
        {"argument command",
         {"docker.volume_remove", QStringList{"old_data", "b-2"}},
         "With its own tool: docker volume rm old_data b-2."},
        {"unknown command", {"rm.everything", std::nullopt}, std::nullopt},
        {"snapshot deletion is in neither table",
         {"tmutil.delete_local_snapshots", std::nullopt},
         std::nullopt},
        {"argument failing its pattern",
         {"docker.volume_remove", QStringList{"ok", "-rf"}},
         std::nullopt},
        {"a match inside the argument is not enough",
         {"docker.volume_remove", QStringList{"good; rm -rf ~"}},
         std::nullopt},
        {"a final line feed is refused",
         {"docker.volume_remove", QStringList{"name\n"}},
         std::nullopt},
        {"arguments for a command without any",
         {"npm.cache_clean", QStringList{"x"}},
         std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlanTexts::toolText(row.tool), row.expected) << row.name;
}

TEST(PlanTextsTest, DisplayPath) {
    struct Row {
        QString path;
        QString home;
        QString expected;
    };
    // The home folder becomes "~" only at a path boundary, so "/home/anna" is kept as it is. A
    // trailing slash on home is ignored, and an empty home leaves every path unchanged.
    const Row rows[] = {
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/Videos/a.mov", "/home/ann", "~/Videos/a.mov"},
        {"/home/anna/x", "/home/ann", "/home/anna/x"},
        {"/opt/x", "/home/ann", "/opt/x"},
        {"/home/ann/x", "/home/ann/", "~/x"},
        {"/home/ann/x", "", "/home/ann/x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlanTexts::displayPath(row.path, row.home), row.expected)
            << row.path.toStdString();
}

TEST(PlanTextsTest, OperationSentencesAndOpenTexts) {
    // The snapshot sentence names the platform passed in, while the npm tool sentence below is the
    // same on every platform.
    AIAction snapshot = action("s", PlanGroup::Low, "S");
    snapshot.operation = AIAction::Operation::Command{"tmutil.delete_local_snapshots", {}};
    EXPECT_EQ(PlanTexts::operationSentence(snapshot, Platform::forMacOS()),
              "Deleted with your administrator password. macOS would remove them by itself when "
              "space runs low.");
    EXPECT_EQ(PlanTexts::operationSentence(snapshot, Platform::forLinux()),
              "Deleted with your administrator password. Linux would remove them by itself when "
              "space runs low.");
    AIAction tool = action("t", PlanGroup::Safe, "T");
    tool.operation = AIAction::Operation::Command{"npm.cache_clean", {}};
    EXPECT_EQ(PlanTexts::operationSentence(tool, Platform::forLinux()),
              "Cleaned by its own tool, which frees the space for good.");
    EXPECT_EQ(PlanTexts::adminNote(Platform::forLinux()),
              "This is outside your home folder, so Linux asks for your administrator password "
              "once when you clean.");

    // For an Open operation without an app, the sentence and the button use generic words. Once
    // app is set, both name it exactly as given, with the ampersand kept as text.
    AIAction open = action("o", PlanGroup::Medium, "O");
    open.operation = AIAction::Operation::Open{"https://example.org", {"One", "Two"}};
    EXPECT_EQ(PlanTexts::openSentence(open), "You do this one in the app, so it stays consistent.");
    EXPECT_EQ(PlanTexts::openButtonTitle(open), "Open it");
    open.app = QStringLiteral("Tom & Jerry");
    EXPECT_EQ(PlanTexts::openSentence(open),
              "You do this one in Tom & Jerry, so it stays consistent.");
    EXPECT_EQ(PlanTexts::openButtonTitle(open), "Open Tom & Jerry");
    // An unknown size shows an en dash, while zero is still formatted as a byte count.
    EXPECT_EQ(PlanTexts::rowSize(std::nullopt), QStringLiteral("\u2013"));
    EXPECT_EQ(PlanTexts::rowSize(0), formatByteCount(0));
}
