/*
 * Builds the plan that is shown from the plan server's suggestions JSON. build runs
 * SuggestionsValidator and keeps only its errors. An error tied to an action puts that action in
 * plan.dropped, and an error at a breakdown, keep or warning entry skips that entry. Any other
 * error throws Rejection before anything is built. Each list is then read with helpers that give
 * defaults for absent or mistyped fields, and cacheFolders attaches scan folders to cache-emptying
 * tool commands. uninstallItems turns an uninstall_app action into cleanup items through
 * AppUninstaller.
 */
#include "plan/PlanBuilder.h"

#include "cleanup/ToolCommand.h"
#include "plan/JSONReaders.h"
#include "plan/SuggestionsValidator.h"
#include "support/CanonicalText.h"
#include "support/IsoDate.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace qm::PlanBuilder {

namespace {

using Issue = SuggestionsValidator::Issue;
using Operation = AIAction::Operation;

// Falls back when textOf gives nothing, that is for an absent or non-text value.
QString textOr(const JSONValue* value, const QString& fallback) {
    return textOf(value).value_or(fallback);
}

// Falls back for a null pointer and for a value that boolValue cannot read.
bool boolOr(const JSONValue* value, bool fallback) {
    const std::optional<bool> flag = value ? value->boolValue() : std::nullopt;
    return flag.value_or(fallback);
}

// Example: ("keep", 3) gives "keep[3]", the form compared against the issue locations collected in
// build.
QString entryLocation(const char* list, std::size_t index) {
    return QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(index);
}

// An unknown op, or one missing its required text field, gives nothing, and readAction then drops
// the action. The paths are read through the lambda only by the ops that use them; delete's
// contents_only defaults to true.
std::optional<Operation> readOperation(const JSONValue& operation) {
    const std::optional<QString> op = textOf(operation.find(u"op"));
    if (!op)
        return std::nullopt;
    const auto paths = [&] { return textElements(operation.find(u"paths")); };
    if (*op == u"delete")
        return Operation::Delete{paths(), boolOr(operation.find(u"contents_only"), true)};
    if (*op == u"trash")
        return Operation::Trash{paths()};
    if (*op == u"review")
        return Operation::Review{paths(), textOr(operation.find(u"hint"), {})};
    if (*op == u"command") {
        const std::optional<QString> id = textOf(operation.find(u"command_id"));
        if (!id)
            return std::nullopt;
        return Operation::Command{
            *id, SuggestionsValidator::commandArguments(*id, operation.find(u"args"))};
    }
    if (*op == u"uninstall_app") {
        const std::optional<QString> appPath = textOf(operation.find(u"app_path"));
        if (!appPath)
            return std::nullopt;
        return Operation::UninstallApp{*appPath, textOf(operation.find(u"bundle_id")),
                                       textElements(operation.find(u"related_paths"))};
    }
    if (*op == u"open") {
        const std::optional<QString> target = textOf(operation.find(u"target"));
        if (!target)
            return std::nullopt;
        return Operation::Open{*target, textElements(operation.find(u"steps"))};
    }
    return std::nullopt;
}

// One action of the plan, or nothing when its id, risk or operation can't be read.
std::optional<AIAction> readAction(const JSONValue& element) {
    // A non-object element gives nothing.
    if (!element.objectValue())
        return std::nullopt;
    const std::optional<QString> id = textOf(element.find(u"id"));
    const std::optional<QString> risk = textOf(element.find(u"risk"));
    // fromRisk refuses "keep", so an action with that risk is dropped here.
    const std::optional<PlanGroup> group = risk ? PlanGroup::fromRisk(*risk) : std::nullopt;
    const JSONValue* operationValue = element.find(u"operation");
    if (!id || !group || !operationValue || !operationValue->objectValue())
        return std::nullopt;
    std::optional<Operation> operation = readOperation(*operationValue);
    if (!operation)
        return std::nullopt;

    AIAction action;
    action.id = *id;
    // The title defaults to the id, and the category defaults to "other".
    action.title = textOr(element.find(u"title"), *id);
    action.explanation = textOr(element.find(u"explanation"), {});
    action.riskExplanation = textOr(element.find(u"risk_explanation"), {});
    action.sideEffects = textOr(element.find(u"side_effects"), {});
    action.evidence = textOr(element.find(u"evidence"), {});
    action.group = *group;
    action.category = textOr(element.find(u"group"), QStringLiteral("other"));
    action.app = textOf(element.find(u"app"));
    action.bytes = diskSize(element.find(u"bytes"));
    action.preselected = boolOr(element.find(u"default_selected"), false);
    // Without a "requires" object, quitApps, runningApps and admin keep AIAction's defaults.
    if (const JSONValue* requires_ = element.find(u"requires")) {
        action.quitApps = textElements(requires_->find(u"quit_apps"));
        action.runningApps = textElements(requires_->find(u"running_apps"));
        action.admin = boolOr(requires_->find(u"admin"), false);
    }
    action.operation = std::move(*operation);
    return action;
}

// The scan's known items that a cache-emptying tool command also covers: named
// by the action's sources (a path or a catalogue id), catalogued for a command
// of the same tool, and a cache place inside the home folder.
QStringList cacheFolders(const AIAction& action, const JSONValue& element, const JSONValue& scan,
                         const QString& home, const Platform& platform) {
    // Only Command operations can cover cache folders.
    const Operation::Command* command = action.operation.as<Operation::Command>();
    if (!command)
        return {};
    const std::map<QString, ToolCommand>& allowList = ToolCommand::allowList();
    const auto own = allowList.find(command->id);
    // The command must be on the allow list and must be marked emptiesCacheWhenMissing.
    if (own == allowList.end() || !own->second.emptiesCacheWhenMissing)
        return {};
    // Without a home folder every absolute path would count as inside it.
    if (home.isEmpty())
        return {};

    // Where the file system takes canonically equal names as one, the plan and
    // the scan may spell one name differently; the folder taken is always the
    // scan's own path.
    const auto key = [&](const QString& text) { return nameKey(text, platform.canonicalNames); };
    // Sources are compared by nameKey, so spellings that the platform treats as one name match.
    QSet<QString> sources;
    for (const QString& source : textElements(element.find(u"source_ids")))
        sources.insert(key(source));

    QStringList folders;
    for (const JSONValue& known : listOrEmpty(scan.find(u"known"))) {
        const std::optional<QString> path =
            known.objectValue() ? textOf(known.find(u"path")) : std::nullopt;
        if (!path)
            continue;
        const QString catalogId = textOr(known.find(u"catalog_id"), {});
        // An item counts when either its path or its catalogue id is among the action's sources.
        if (!sources.contains(key(*path)) && !sources.contains(key(catalogId)))
            continue;
        const std::optional<QString> knownAction = textOf(known.find(u"action"));
        if (!knownAction || !knownAction->startsWith(u"command:"))
            continue;
        // mid(8) removes the eight-character "command:" prefix, leaving the catalogued command id.
        const auto catalogued = allowList.find(knownAction->mid(8));
        // The item's command must be catalogued and must belong to the same tool as this action's
        // command.
        if (catalogued == allowList.end() || catalogued->second.tool != own->second.tool)
            continue;
        // Only items that isCachePath accepts for this home and platform are taken, each under the
        // scan's own spelling.
        if (ToolCommand::isCachePath(*path, home, platform))
            folders << *path;
    }
    return folders;
}

} // namespace

// text_ keeps the bare location and message for text() and for comparison; the sentence wrapped
// around it is for people.
Rejection::Rejection(QString text)
    : Error(QStringLiteral("The plan didn't pass Quillmoor's checks (") + text +
            QStringLiteral("), so none of it is shown. Nothing was cleaned.")),
      text_(std::move(text)) {}

Rejection Rejection::notAPlan(const QString& text) {
    return Rejection(text);
}

AIPlan build(const JSONValue& suggestions, const JSONValue& scan, const Platform& platform,
             const QString& home) {
    QList<Issue> errors;
    // Warnings and other non-error issues are dropped here.
    for (const Issue& issue : SuggestionsValidator::validate(suggestions, &scan, platform)) {
        if (issue.level == Issue::Level::Error)
            errors << issue;
    }

    // Errors outside the actions: the first that is not about one entry of a
    // list refuses the whole plan; the others flag their entry.
    QSet<QString> flagged;
    QMap<int, QStringList> actionErrors;
    for (const Issue& issue : errors) {
        // An issue with an action index never refuses the plan; its message joins that action's
        // reasons.
        if (issue.actionIndex) {
            actionErrors[*issue.actionIndex] << issue.message;
            continue;
        }
        const QString& location = issue.location;
        // The first error outside these three lists throws, in the order the validator reported
        // it.
        if (!location.startsWith(u"breakdown[") && !location.startsWith(u"keep[") &&
            !location.startsWith(u"warnings["))
            throw Rejection::notAPlan(location + QStringLiteral(": ") + issue.message);
        // Entries are skipped later only when this exact string equals entryLocation's
        // "list[index]" form.
        flagged.insert(location);
    }

    AIPlan plan;

    const JSONValue::Array& actions = listOrEmpty(suggestions.find(u"actions"));
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const JSONValue& element = actions[i];
        // actionErrors is keyed by the action's position, the same index used here.
        if (const auto found = actionErrors.constFind(static_cast<int>(i));
            found != actionErrors.cend()) {
            const std::optional<QString> id =
                element.objectValue() ? textOf(element.find(u"id")) : std::nullopt;
            const std::optional<QString> title =
                element.objectValue() ? textOf(element.find(u"title")) : std::nullopt;
            // A dropped action is named by its id, or else by "action N" counting from 1; its
            // reasons are joined with "; ".
            plan.dropped << AIPlan::Dropped{id ? *id : QStringLiteral("action %1").arg(i + 1),
                                            title ? *title : QString(),
                                            found->join(QStringLiteral("; "))};
            continue;
        }
        std::optional<AIAction> action = readAction(element);
        // An action the validator let through but readAction cannot read is skipped without being
        // listed as dropped.
        if (!action)
            continue;
        action->cacheFolders = cacheFolders(*action, element, scan, home, platform);
        plan.actions << std::move(*action);
    }

    const JSONValue::Array& keep = listOrEmpty(suggestions.find(u"keep"));
    for (std::size_t k = 0; k < keep.size(); ++k) {
        const JSONValue& entry = keep[k];
        const std::optional<QString> label = textOf(entry.find(u"label"));
        const std::optional<QString> reason = textOf(entry.find(u"reason"));
        if (flagged.contains(entryLocation("keep", k)) || !label || !reason)
            continue;
        // Each keep entry's id is "keep-" followed by its 0-based index; a label and a reason are
        // both required.
        plan.keep << AIPlan::Keep{
            QStringLiteral("keep-%1").arg(k), *label,  textOf(entry.find(u"path")),
            diskSize(entry.find(u"bytes")),   *reason, textOf(entry.find(u"alternative"))};
    }

    const JSONValue::Array& breakdown = listOrEmpty(suggestions.find(u"breakdown"));
    for (std::size_t j = 0; j < breakdown.size(); ++j) {
        const JSONValue& entry = breakdown[j];
        const std::optional<QString> label = textOf(entry.find(u"label"));
        const std::optional<std::int64_t> bytes = diskSize(entry.find(u"bytes"));
        // A breakdown entry needs both a label and a readable size.
        if (flagged.contains(entryLocation("breakdown", j)) || !label || !bytes)
            continue;
        plan.breakdown << AIPlan::Breakdown{*label, *bytes,
                                            textOr(entry.find(u"settings_category"), {}),
                                            textOr(entry.find(u"explanation"), {})};
    }

    const JSONValue::Array& warnings = listOrEmpty(suggestions.find(u"warnings"));
    for (std::size_t j = 0; j < warnings.size(); ++j) {
        const JSONValue& entry = warnings[j];
        const std::optional<QString> message = textOf(entry.find(u"message"));
        if (flagged.contains(entryLocation("warnings", j)) || !message)
            continue;
        // The warning code defaults to "other".
        plan.warnings << AIPlan::Warning{textOr(entry.find(u"code"), QStringLiteral("other")),
                                         *message};
    }

    plan.headline = textOr(suggestions.find(u"headline"), {});
    // The language defaults to "en".
    plan.language = textOr(suggestions.find(u"language"), QStringLiteral("en"));
    plan.scanStartedAt = textOr(suggestions.find(u"scan_started_at"), {});
    // generatedAt is set only when the field is text.
    if (const std::optional<QString> generatedAt = textOf(suggestions.find(u"generated_at")))
        plan.generatedAt = parseIsoDate(*generatedAt, FractionalSeconds::Allowed);
    // The suggestions JSON is kept as received.
    plan.source = suggestions;
    return plan;
}

std::optional<UninstallItems> uninstallItems(const AIAction& action, const ScanReport& report,
                                             const AppUninstaller& uninstaller) {
    const auto* uninstall = action.operation.as<Operation::UninstallApp>();
    // Gives nothing for an action that is not an uninstall, or for a report with no app list.
    if (!uninstall || !report.apps)
        return std::nullopt;
    // The app is found by exact equality of its path with the action's app path.
    const auto app = std::find_if(report.apps->begin(), report.apps->end(), [&](const auto& entry) {
        return entry.path == uninstall->appPath;
    });
    if (app == report.apps->end() || !uninstaller.canUninstall(*app))
        return std::nullopt;
    // The related paths go by the rules of the app's own leftovers.
    const QList<AppUninstaller::Leftover> judged = uninstaller.judged(*app, uninstall->related);
    UninstallItems result;
    result.items = uninstaller.items(*app, judged);
    for (const AppUninstaller::Leftover& leftover : judged)
        if (!leftover.keptBecause.isEmpty())
            result.kept << leftover;
    // front() relies on items() returning at least one item, with the app's own item first.
    CleanupItem& own = result.items.front();
    const QString ownId = own.id;
    own.id = QStringLiteral("ai:") + action.id;
    own.name = action.title;
    // Items that waited for the old id now wait for the new one, so the order between them
    // survives the rename.
    for (CleanupItem& item : result.items)
        if (item.onlyAfter == ownId)
            item.onlyAfter = own.id;
    return result;
}

} // namespace qm::PlanBuilder
