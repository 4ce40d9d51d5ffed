/*
 * Produces the user-visible texts of the plan screens from plain values: group names and
 * explanations, empty-group texts, row sizes, subtitles and footer summaries. It also describes
 * how an action is carried out and filters a group's actions by the search. Every function is
 * static and reads only its arguments, so PlanListView, PlanListModel and the inspectors can share
 * them. Translated strings go through the "PlanView" context, which PlanListModel also uses for
 * its row accessibility text.
 */
#include "screens/plan/PlanTexts.h"

#include "cleanup/HomePaths.h"
#include "cleanup/ToolCommand.h"
#include "screens/panes/SearchRule.h"
#include "support/ByteCount.h"
#include "support/Saturating.h"
#include "support/TextList.h"

#include <QCoreApplication>

namespace qm {

namespace {

// Gives these free functions the same translation context as the plan view widgets.
QString tr(const char* text) {
    return QCoreApplication::translate("PlanView", text);
}

} // namespace

QString PlanTexts::groupLabel(PlanGroup group) {
    switch (group) {
    case PlanGroup::Safe:
        return tr("Comes back on its own");
    case PlanGroup::Low:
        return tr("You'd re-download it");
    case PlanGroup::Medium:
        return tr("Your call");
    case PlanGroup::High:
        return tr("Personal: look first");
    case PlanGroup::Keep:
        return tr("Leave alone");
    }
    // Reached only for a value outside the listed cases; the caller gets an empty label.
    return {};
}

QString PlanTexts::groupExplanation(PlanGroup group, const Platform& platform) {
    switch (group) {
    case PlanGroup::Safe:
        return tr("Caches and build files. Apps recreate them; the cost is time or bandwidth.");
    case PlanGroup::Low:
        return tr("Nothing personal, but you'd download or reinstall it if you need it again.");
    case PlanGroup::Medium:
        return tr("Things you may care about, such as app data and old archives. Decide each one.");
    case PlanGroup::High:
        return tr("Could be the only copy of something. Nothing here is ticked for you; look at "
                  "each one first.");
    case PlanGroup::Keep:
        return tr("Needed by %1 or by you. Each comes with a safer way to save space.")
            .arg(platform.systemName);
    }
    return {};
}

PlanTexts::NothingLeft PlanTexts::nothingLeft(const std::optional<AIPlan>& plan, PlanGroup group,
                                              const QSet<QString>& cleaned) {
    // A group counts as having held something if it still has actions. Without a plan it never
    // does, and gets "Nothing here".
    bool held = plan && !plan->actionsIn(group).isEmpty();
    if (plan && !held) {
        // Cleaned and left-out actions are no longer in the plan's lists;
        // the plan as written still names their groups.
        QSet<QString> gone = cleaned;
        for (const AIPlan::Dropped& dropped : plan->dropped)
            gone.insert(dropped.id);
        // Scans the plan's original JSON. Say action "a1" was cleaned and its written risk maps to
        // this group: the group then shows "Nothing left here". An action lacking an id or risk
        // string, or whose id was neither cleaned nor dropped, doesn't count.
        const JSONValue* actions = plan->source.find(u"actions");
        if (actions && actions->arrayValue())
            for (const JSONValue& action : *actions->arrayValue()) {
                const JSONValue* id = action.find(u"id");
                const JSONValue* risk = action.find(u"risk");
                if (id && id->stringValue() && gone.contains(*id->stringValue()) && risk &&
                    risk->stringValue() && PlanGroup::fromRisk(*risk->stringValue()) == group) {
                    held = true;
                    break;
                }
            }
    }
    if (held)
        return {tr("Nothing left here"), tr("Everything in this group was cleaned or left out.")};
    return {tr("Nothing here"), tr("Your plan has nothing in this group.")};
}

QList<AIAction> PlanTexts::visibleActions(const std::optional<AIPlan>& plan, PlanGroup group,
                                          const QString& searchText) {
    // The keep group has no actions to list, and without a plan nothing is visible.
    if (!plan || group == PlanGroup::Keep)
        return {};
    QList<AIAction> base = plan->actionsIn(group);
    // The query is trimmed and folded once. A query that is empty after trimming shows every
    // action in the group.
    const QString query = SearchRule::fold(SearchRule::trimmedQuery(searchText));
    if (query.isEmpty())
        return base;
    QList<AIAction> shown;
    // An action stays if the query matches its title, its evidence or its app name. A missing app
    // counts as empty text.
    for (const AIAction& action : base) {
        if (SearchRule::matches(SearchRule::fold(action.title), query) ||
            SearchRule::matches(SearchRule::fold(action.evidence), query) ||
            SearchRule::matches(SearchRule::fold(action.app.value_or(QString())), query))
            shown.append(action);
    }
    return shown;
}

QString PlanTexts::planSubtitle(PlanGroup group, const QList<AIAction>& visible,
                                const QSet<QString>& ticks, const Platform& platform) {
    const QString explanation = groupExplanation(group, platform);
    // The keep group, or a group with no visible rows, gets only the explanation, so the tick
    // phrase never reads "All 0".
    if (group == PlanGroup::Keep || visible.isEmpty())
        return explanation;
    const auto total = visible.size();
    qsizetype ticked = 0;
    // Counts only ticks on visible rows. With 5 visible rows of which 3 are ticked, the subtitle
    // ends in "3 of 5 ticked."; ticks on rows filtered out by the search don't count.
    for (const AIAction& action : visible)
        ticked += ticks.contains(action.id) ? 1 : 0;
    QString phrase;
    if (ticked == total)
        phrase = QStringLiteral("All %1 are ticked.").arg(total);
    else if (ticked > 0)
        phrase = QStringLiteral("%1 of %2 ticked.").arg(ticked).arg(total);
    else
        phrase = tr("None ticked.");
    return explanation + u' ' + phrase;
}

QString PlanTexts::tickedSummary(int ticked, int appsToQuit, std::int64_t trashBytes) {
    // Always starts with the tick count. The app count appears only from 1 up, and the Trash size
    // only when at least one byte would go there; the pieces are joined with a middle dot.
    QStringList pieces{QStringLiteral("%1 ticked").arg(ticked)};
    if (appsToQuit == 1)
        pieces << tr("1 app quits first");
    else if (appsToQuit > 1)
        pieces << QStringLiteral("%1 apps quit first").arg(appsToQuit);
    if (trashBytes >= 1)
        pieces << formatByteCount(trashBytes) + QStringLiteral(" frees after you empty the Trash");
    return pieces.join(QStringLiteral(" \u00B7 "));
}

std::int64_t PlanTexts::trashBytes(const QList<AIAction>& ticked) {
    std::int64_t sum = 0;
    for (const AIAction& action : ticked) {
        const auto kind = action.operation.kind();
        // Only actions that move files to the Trash count, since only those free space later when
        // the Trash is emptied. A missing or negative size counts as zero, and the saturating sum
        // caps at the type's maximum instead of overflowing.
        if (kind == AIAction::Operation::Kind::Trash ||
            kind == AIAction::Operation::Kind::UninstallApp)
            sum = saturatingAdd(sum, std::max<std::int64_t>(action.bytes.value_or(0), 0));
    }
    return sum;
}

QString PlanTexts::beforeAndAfterText(const AIAction& action) {
    QStringList parts;
    // Pieces are joined with single spaces. An action that quits no apps, needs none running and
    // has no side effects gives an empty string.
    if (!action.quitApps.isEmpty())
        parts << listText(action.quitApps) + QStringLiteral(" will be asked to quit first.");
    if (!action.runningApps.isEmpty())
        parts << listText(action.runningApps) + QStringLiteral(" must be running.");
    parts << action.sideEffects;
    return parts.join(u' ');
}

std::optional<QString> PlanTexts::toolText(const CleanupItem::Disposal::RunTool& tool) {
    QStringList words;
    // With arguments, the command must be in the argument table with a pattern. Without them, it
    // must be in the plain allow-list. An unknown command gives no description either way.
    if (tool.arguments && !tool.arguments->isEmpty()) {
        const auto& commands = ToolCommand::argumentCommands();
        const auto entry = commands.find(tool.command);
        if (entry == commands.end() || !entry->second.pattern)
            return std::nullopt;
        // The same whole-text check the executor makes: a command it would
        // refuse is never described.
        for (const QString& argument : *tool.arguments)
            if (!entry->second.pattern->match(argument).hasMatch())
                return std::nullopt;
        // The sentence is the tool, its fixed arguments, then the action's own arguments,
        // separated by spaces.
        words << entry->second.tool << entry->second.fixedArguments << *tool.arguments;
    } else {
        const auto& commands = ToolCommand::allowList();
        const auto entry = commands.find(tool.command);
        if (entry == commands.end())
            return std::nullopt;
        words << entry->second.tool << entry->second.arguments;
    }
    return QStringLiteral("With its own tool: ") + words.join(u' ') + u'.';
}

QString PlanTexts::displayPath(const QString& path, const QString& home) {
    return homeRelative(path, home);
}

QString PlanTexts::operationSentence(const AIAction& action, const Platform& platform) {
    using Kind = AIAction::Operation::Kind;
    // Open and Review actions get no sentence; they are done by hand.
    switch (action.operation.kind()) {
    case Kind::Delete:
        return tr("Deleted for good, because it comes back by itself or downloads again.");
    case Kind::Trash:
        return tr("It goes to the Trash, so you can put it back until you empty it.");
    case Kind::UninstallApp:
        return tr("The app and the data listed go to the Trash, so you can put them back until "
                  "you empty it.");
    case Kind::Command:
        // One command id gets a sentence about the administrator password and the system's own
        // clean-up. Every other command gets the general tool sentence.
        if (action.operation.as<AIAction::Operation::Command>()->id ==
            QLatin1String("tmutil.delete_local_snapshots"))
            return tr("Deleted with your administrator password. %1 would remove them by itself "
                      "when space runs low.")
                .arg(platform.systemName);
        return tr("Cleaned by its own tool, which frees the space for good.");
    case Kind::Open:
    case Kind::Review:
        return {};
    }
    return {};
}

QString PlanTexts::adminNote(const Platform& platform) {
    return tr("This is outside your home folder, so %1 asks for your administrator password once "
              "when you clean.")
        .arg(platform.systemName);
}

QString PlanTexts::openSentence(const AIAction& action) {
    // An app that is missing or empty falls back to a generic phrase. The same holds for the
    // button title below.
    const QString app = action.app && !action.app->isEmpty() ? *action.app : tr("the app");
    return QStringLiteral("You do this one in ") + app +
           QStringLiteral(", so it stays consistent.");
}

QString PlanTexts::openButtonTitle(const AIAction& action) {
    const QString app = action.app && !action.app->isEmpty() ? *action.app : tr("it");
    return QStringLiteral("Open ") + app;
}

QString PlanTexts::rowSize(const std::optional<std::int64_t>& bytes) {
    // A present size of zero still goes through `formatByteCount`; only a missing size gets the
    // dash.
    return bytes ? formatByteCount(*bytes) : QStringLiteral("\u2013");
}

} // namespace qm
