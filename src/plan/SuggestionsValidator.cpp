/*
 * Checks a cleanup plan, a parsed JSON document, against fixed word tables and, when a scan report
 * is given, against what the scan saw, and returns the issues it finds. validate builds a one-shot
 * Checker: its constructor turns every string in the scan into a comparison key, and run then
 * checks the top-level members, then each action in order, then the checks that span actions.
 * While the actions are checked, the Checker fills shared state: seen ids, the paths of
 * file-changing actions, and byte sums per risk level and for pre-selected actions. checkOverlaps
 * and checkTotals read that state, so they must run after every action. commandArguments and
 * checkCommandArguments expose the per-command argument rules on their own, and checkCommand also
 * calls the second.
 */
#include "plan/SuggestionsValidator.h"

#include "cleanup/AdminRunner.h"
#include "cleanup/ToolCommand.h"
#include "plan/JSONReaders.h"
#include "support/CanonicalText.h"
#include "support/Regex.h"
#include "support/Saturating.h"
#include "support/TextList.h"

#include <QSet>
#include <algorithm>

namespace qm::SuggestionsValidator {

namespace {

using Level = Issue::Level;

// Accepts whatever diskSize reads as a size; the error for "bytes" describes that as a
// non-negative integer no larger than a disk.
bool isDiskSize(const JSONValue* value) {
    return diskSize(value).has_value();
}

// A missing member counts as not filled; otherwise the value's own truthiness decides.
bool isFilled(const JSONValue* value) {
    return value && value->isTruthy();
}

bool isText(const JSONValue* value) {
    return value && value->stringValue();
}

bool isList(const JSONValue* value) {
    return value && value->arrayValue();
}

bool isObject(const JSONValue* value) {
    return value && value->objectValue();
}

// True for a boolean of either value, unlike isTrue below, which needs the value to be true;
// "default_selected": false passes here.
bool isBool(const JSONValue* value) {
    return value && value->boolValue();
}

bool isTrue(const JSONValue* value) {
    return value && value->boolValue() == true;
}

// A fixed table's word: compared exactly, never by canonical equivalence, so
// a word that passes here is the same word every later reader compares.
bool isTextAmong(const JSONValue* value, const QStringList& words) {
    // A missing member or a non-text value yields no text and so never matches.
    const std::optional<QString> text = textOf(value);
    return text && words.contains(*text);
}

// "('a', 'b')", as the format's messages list the allowed words.
QString tupleText(const QStringList& words) {
    // {"safe", "low"} gives "('safe', 'low')"; an empty list gives "()".
    QStringList quoted;
    for (const QString& word : words)
        quoted << u'\'' + word + u'\'';
    return u'(' + quoted.join(QStringLiteral(", ")) + u')';
}

// "["a", "b"]"
QString listNotation(const QStringList& words) {
    // {"names"} gives ["names"], as the args error shows the members a command needs; an empty
    // list gives [].
    QStringList quoted;
    for (const QString& word : words)
        quoted << u'"' + word + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// \A and \z anchor the whole text, so a trailing line feed cannot slip through. "clear-npm-cache"
// and "a1" match; "A", "-a", "a--b" and "a-" do not.
const QRegularExpression& idPattern() {
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[a-z0-9]+(-[a-z0-9]+)*\z)"));
    return pattern;
}

// Member names refused in any operation, whatever its op, so a plan can only run commands through
// command_id.
const QStringList& shellKeys() {
    static const QStringList keys{"command", "commands", "shell", "script", "command_template"};
    return keys;
}

// How one command takes its arguments from "args" and where the scan lists
// the values it may name.
struct ArgumentRule {
    // The member of "args" that holds the values, the same name allowedCommands lists for the
    // command.
    QString kind;
    // Whether that member is a list of texts or a single text.
    bool isList = false;
    // The form each value must match before it is looked up in the scan.
    const QRegularExpression* pattern = nullptr;
};

// Only these five commands take arguments; any other command id gets no argument check from
// checkCommandArguments.
const std::map<QString, ArgumentRule>& argumentRules() {
    static const std::map<QString, ArgumentRule> rules = {
        {"docker.volume_remove", {"names", true, &ToolCommand::namePattern()}},
        {"simctl.delete_device", {"udid", false, &ToolCommand::uuidPattern()}},
        {"simctl.runtime_delete", {"identifier", false, &ToolCommand::namePattern()}},
        {"ollama.rm", {"model", false, &ToolCommand::modelPattern()}},
        {"tmutil.delete_local_snapshots", {"dates", true, &AdminRunner::snapshotDatePattern()}},
    };
    return rules;
}

// The values the scan allows for a command, as keys of `nameKey`.
QSet<QString> allowedValues(const QString& commandId, const JSONValue& scan, bool canonical) {
    QSet<QString> values;
    // Non-text values are skipped, so a scan entry without the member adds nothing.
    const auto add = [&](const JSONValue* value) {
        if (const std::optional<QString> text = textOf(value))
            values.insert(nameKey(*text, canonical));
    };
    // The object elements of owner's list at key; a null owner, a missing member or a non-list
    // yields nothing, and non-object elements are skipped.
    const auto objects = [](const JSONValue* owner, QStringView key) {
        std::vector<const JSONValue*> found;
        const JSONValue* list = owner ? owner->find(key) : nullptr;
        for (const JSONValue& element : listOrEmpty(list)) {
            if (element.objectValue())
                found.push_back(&element);
        }
        return found;
    };
    if (commandId == u"docker.volume_remove") {
        for (const JSONValue* volume : objects(scan.find(u"docker"), u"volumes")) {
            // Only volumes whose "links" is present and reads as integer 0 may be removed; a
            // volume with "links": 2, or with no "links", is not allowed.
            const JSONValue* links = volume->find(u"links");
            if (links && links->intValue() == 0)
                add(volume->find(u"name"));
        }
    } else if (commandId == u"simctl.delete_device") {
        for (const JSONValue* device : objects(scan.find(u"developer"), u"simulator_devices"))
            add(device->find(u"udid"));
    } else if (commandId == u"simctl.runtime_delete") {
        for (const JSONValue* runtime : objects(scan.find(u"developer"), u"simulator_runtimes"))
            add(runtime->find(u"identifier"));
    } else if (commandId == u"ollama.rm") {
        // The model list sits at the top of the scan, not under a section.
        for (const JSONValue* model : objects(&scan, u"ollama_models")) {
            // "model" is preferred when it is text; otherwise "name" is tried.
            const JSONValue* name = model->find(u"model");
            add(isText(name) ? name : model->find(u"name"));
        }
    } else if (commandId == u"tmutil.delete_local_snapshots") {
        for (const JSONValue* snapshot : objects(scan.find(u"disk"), u"local_snapshots"))
            add(snapshot->find(u"date"));
    }
    return values;
}

// One path of a file-changing action, kept for the overlap check.
struct RecordedPath {
    QString key;  // compared and sorted (`nameKey`)
    QString path; // shown
    QString displayId;
};

// Holds references to the plan, the scan and the platform, so all three must outlive it; run is
// meant to be called once, as the sums only grow.
class Checker {
public:
    Checker(const JSONValue& plan, const JSONValue* scan, const Platform& platform)
        : plan_(plan), scan_(scan), platform_(platform) {
        // Every string anywhere in the scan becomes a key, so a path passes the scan check if it
        // equals any scanned text, not only a listed path.
        if (scan_) {
            for (const QString& text : scan_->allStrings())
                scanTexts_.insert(key(text));
        }
    }

    // Action checks must come before checkOverlaps and checkTotals, which read what the actions
    // recorded. Errors are returned before warnings, each group in the order it was added.
    QList<Issue> run() {
        checkSchema();
        checkTopLevelKeys();
        checkWarnings();
        checkBreakdown();
        checkActionCount();
        const JSONValue::Array& actions = listOrEmpty(plan_.find(u"actions"));
        for (std::size_t i = 0; i < actions.size(); ++i)
            checkAction(static_cast<int>(i), actions[i]);
        checkOverlaps();
        checkTotals();
        checkKeep();
        return errors_ + warnings_;
    }

private:
    // Issues of one action carry its index; plan-wide issues carry none.
    void add(Level level, const QString& location, const QString& message,
             std::optional<int> actionIndex = std::nullopt) {
        (level == Level::Error ? errors_ : warnings_)
            .append(Issue{level, location, message, actionIndex});
    }

    void checkSchema() {
        // A missing or non-text schema reads as no text, which never equals kSchema, so it is
        // reported too.
        if (textOf(plan_.find(u"schema")) != QLatin1String(kSchema))
            add(Level::Error, "schema", QStringLiteral("must be \"%1\"").arg(kSchema));
    }

    // Each listed member must exist with the given shape; members not listed are not checked. The
    // messages name the shapes "str", "dict" and "list".
    void checkTopLevelKeys() {
        enum class Shape { Text, Object, List };
        static const std::pair<const char16_t*, Shape> keys[] = {
            {u"scan_started_at", Shape::Text}, {u"generated_at", Shape::Text},
            {u"language", Shape::Text},        {u"disk", Shape::Object},
            {u"headline", Shape::Text},        {u"breakdown", Shape::List},
            {u"actions", Shape::List},         {u"keep", Shape::List},
            {u"warnings", Shape::List},        {u"totals", Shape::Object},
        };
        for (const auto& [key, shape] : keys) {
            const JSONValue* value = plan_.find(key);
            const bool right = shape == Shape::Text     ? isText(value)
                               : shape == Shape::Object ? isObject(value)
                                                        : isList(value);
            if (!right) {
                const char* word = shape == Shape::Text     ? "str"
                                   : shape == Shape::Object ? "dict"
                                                            : "list";
                add(Level::Error, QString::fromUtf16(key),
                    QStringLiteral("missing or not a ") + QLatin1String(word));
            }
        }
    }

    // entryLocation("keep", 2) gives "keep[2]".
    static QString entryLocation(const char* list, std::size_t index) {
        return QLatin1String(list) + u'[' + QString::number(index) + u']';
    }

    void checkWarnings() {
        const JSONValue::Array& entries = listOrEmpty(plan_.find(u"warnings"));
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const JSONValue& entry = entries[j];
            const QString location = entryLocation("warnings", j);
            // An entry that is not an object or lacks a filled message is an error, and its code
            // is then not looked at.
            if (!entry.objectValue() || !isFilled(entry.find(u"message"))) {
                add(Level::Error, location, QStringLiteral("needs code and message"));
                continue;
            }
            const JSONValue* code = entry.find(u"code");
            // An unknown code is only a warning; a missing or non-text code is shown as "None".
            if (!isTextAmong(code, warningCodes()))
                add(Level::Warning, location,
                    QStringLiteral("unknown code ") +
                        textOf(code).value_or(QStringLiteral("None")));
        }
    }

    void checkBreakdown() {
        const JSONValue::Array& entries = listOrEmpty(plan_.find(u"breakdown"));
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const JSONValue& entry = entries[j];
            // An entry needs a filled label and bytes that read as a disk size.
            if (!entry.objectValue() || !isFilled(entry.find(u"label")) ||
                !isDiskSize(entry.find(u"bytes")))
                add(Level::Error, entryLocation("breakdown", j),
                    QStringLiteral("needs label and integer bytes"));
        }
    }

    void checkActionCount() {
        const std::size_t count = listOrEmpty(plan_.find(u"actions")).size();
        // 41 actions or more warns; there is no check at the low end.
        if (count >= 41)
            add(Level::Warning, "actions",
                QString::number(count) +
                    QStringLiteral(" actions - merge items that are decided together (aim for "
                                   "15-40)"));
    }

    // Where an action's issues are reported: its location and index.
    struct ActionAt {
        // The Checker the issues are added to.
        Checker& checker;
        // Index in the actions list, attached to each issue.
        int index;
        // The action's id, or "?" when it is not text.
        QString displayId;
        // For example "actions[3] clear-npm-cache", or "actions[3] ?".
        QString location;

        void error(const QString& message) const {
            checker.add(Level::Error, location, message, index);
        }
        void warning(const QString& message) const {
            checker.add(Level::Warning, location, message, index);
        }
    };

    // What the field checks read of an action for the later steps.
    struct ActionFields {
        // The risk text as given, even when it is not a known level; empty when it is not text.
        QString risk;
        bool preselected = false;
        // Null when the action has no "bytes" member.
        const JSONValue* bytes = nullptr;
        // False unless "requires" is well formed and its admin is true.
        bool admin = false;
    };

    // What the operation check read: its kind, the paths it names and the
    // command it runs.
    struct ActionOperation {
        QString op;
        QStringList paths;
        std::optional<QString> commandId;
    };

    // One action, step by step; the issues come in the order of the steps.
    void checkAction(int index, const JSONValue& action) {
        const std::optional<QString> id = textOf(action.find(u"id"));
        const QString displayId = id.value_or(QStringLiteral("?"));
        // The location is built before the object test, so even a non-object action is reported
        // under its index.
        const ActionAt at{*this, index, displayId,
                          QStringLiteral("actions[") + QString::number(index) +
                              QStringLiteral("] ") + displayId};
        if (!action.objectValue()) {
            // A non-object has no fields to check, so every later step is skipped.
            at.error(QStringLiteral("not an object"));
            return;
        }
        const ActionFields fields = checkActionFields(at, action, id);
        const std::optional<ActionOperation> operation =
            checkActionOperation(at, action, fields.admin);
        // An unknown operation also skips the paths, disposal, pre-selection and sums, so that
        // action adds nothing to the totals.
        if (!operation)
            return;
        checkActionPaths(at, *operation, fields.admin);
        checkActionDisposal(at, action, *operation, fields.risk);
        if (fields.preselected)
            checkPreselection(at, *operation, fields);
        addToSums(fields);
    }

    // The id, the texts, the risk, the group, the preselection, the size, what
    // it requires and its sources.
    ActionFields checkActionFields(const ActionAt& at, const JSONValue& action,
                                   const std::optional<QString>& id) {
        // Only ids of the right form are recorded, so a bad id is reported once for its form and
        // never as a duplicate. The first of two equal ids passes; the second is the one reported.
        if (id && idPattern().match(*id).hasMatch()) {
            if (seenIds_.contains(*id))
                at.error(QStringLiteral("duplicate id"));
            seenIds_.insert(*id);
        } else {
            at.error(QStringLiteral("id must be kebab-case"));
        }

        for (const char16_t* key :
             {u"title", u"explanation", u"risk_explanation", u"side_effects", u"evidence"}) {
            // Missing, non-text and whitespace-only values all count as empty.
            if (textOf(action.find(key)).value_or(QString()).trimmed().isEmpty())
                at.error(QString::fromUtf16(key) + QStringLiteral(" missing or empty"));
        }

        ActionFields fields;
        const JSONValue* riskValue = action.find(u"risk");
        // Compared exactly; an unknown risk still goes into fields.risk, where it matches neither
        // "medium" nor "high" later and addToSums skips it.
        if (!isTextAmong(riskValue, riskLevels()))
            at.error(QStringLiteral("risk must be one of ") + tupleText(riskLevels()));
        fields.risk = textOf(riskValue).value_or(QString());

        const JSONValue* group = action.find(u"group");
        if (!isTextAmong(group, contentGroups()))
            at.error(QStringLiteral("unknown group ") +
                     textOf(group).value_or(QStringLiteral("None")));

        const JSONValue* defaultSelected = action.find(u"default_selected");
        if (!isBool(defaultSelected))
            at.error(QStringLiteral("default_selected must be true/false"));
        fields.preselected = isTrue(defaultSelected);

        fields.bytes = action.find(u"bytes");
        // A missing member and JSON null both mean unknown size; anything else must read as a disk
        // size.
        if (fields.bytes && !fields.bytes->isNull() && !isDiskSize(fields.bytes))
            at.error(QStringLiteral("bytes must be a non-negative integer no larger than a disk, "
                                    "or null"));

        const JSONValue* requires_ = action.find(u"requires");
        // All four parts must hold; when any fails, admin stays false, which later turns the
        // admin-related checks against the action.
        if (isObject(requires_) && isList(requires_->find(u"quit_apps")) &&
            isList(requires_->find(u"running_apps")) && isBool(requires_->find(u"admin")))
            fields.admin = isTrue(requires_->find(u"admin"));
        else
            at.error(QStringLiteral("requires needs quit_apps[], running_apps[] and admin (bool)"));

        if (!isList(action.find(u"source_ids")))
            at.error(QStringLiteral("source_ids must be a list"));
        return fields;
    }

    // The operation's kind and the members that kind needs; nothing when the
    // kind itself is unknown, which ends the action's checks. Free-form shell
    // members are refused whatever the kind.
    std::optional<ActionOperation> checkActionOperation(const ActionAt& at, const JSONValue& action,
                                                        bool admin) {
        const JSONValue* operation = action.find(u"operation");
        const JSONValue* opValue = operation ? operation->find(u"op") : nullptr;
        if (!isObject(operation) || !isTextAmong(opValue, operations())) {
            at.error(QStringLiteral("operation.op must be one of ") + tupleText(operations()));
            return std::nullopt;
        }
        ActionOperation read;
        // opValue is text here, as isTextAmong has just passed.
        read.op = *opValue->stringValue();
        const QString& op = read.op;
        if (op == u"open") {
            const JSONValue* target = operation->find(u"target");
            const JSONValue* steps = operation->find(u"steps");
            // open needs a filled target and at least one step. A target that does not start with
            // '/' is not path-checked.
            if (!isFilled(target) || !isList(steps) || steps->arrayValue()->empty())
                at.error(QStringLiteral("open needs target and steps[]"));
            else if (const auto text = textOf(target); text && text->startsWith(u'/'))
                read.paths << *text;
        } else if (op == u"uninstall_app") {
            const std::optional<QString> app = textOf(operation->find(u"app_path"));
            // On Linux the app must be one the scan listed; elsewhere only the ".app" ending is
            // checked here and the scan check comes in checkActionPaths.
            if (platform_.kind == Platform::Kind::Linux) {
                if (app && scannedUninstallableApp(*app))
                    read.paths << *app;
                else
                    at.error(QStringLiteral("uninstall_app needs app_path of an AppImage or a "
                                            "user Flatpak the scan listed"));
            } else if (app && app->endsWith(QStringLiteral(".app"))) {
                read.paths << *app;
            } else {
                at.error(QStringLiteral("uninstall_app needs app_path ending in .app"));
            }
            const JSONValue* related = operation->find(u"related_paths");
            // "related_paths" may be left out; when present it must be a list, and its texts are
            // checked as paths like app_path.
            if (isList(related))
                read.paths << textElements(related);
            else if (related)
                at.error(QStringLiteral("related_paths must be a list"));
        } else if (op == u"command") {
            // A missing or non-text command_id stays empty, and checkCommand reports it.
            read.commandId = textOf(operation->find(u"command_id"));
            checkCommand(read.commandId, operation, admin,
                         [&](const QString& message) { at.error(message); });
        } else {
            // The remaining ops, delete, trash and review, all need a non-empty list whose every
            // element is text; one non-text element refuses the whole list.
            const JSONValue* list = operation->find(u"paths");
            const bool allTexts =
                isList(list) && !list->arrayValue()->empty() &&
                std::all_of(list->arrayValue()->begin(), list->arrayValue()->end(),
                            [](const JSONValue& element) { return element.stringValue(); });
            if (allTexts)
                read.paths = textElements(list);
            else
                at.error(op + QStringLiteral(" needs a non-empty paths[] of strings"));
            if (op == u"delete" && !isBool(operation->find(u"contents_only")))
                at.error(QStringLiteral("delete needs contents_only (bool)"));
            // A review without a hint is only a warning.
            if (op == u"review" && !isFilled(operation->find(u"hint")))
                at.warning(QStringLiteral("review should have a hint"));
        }

        // Runs even when the op's own members failed above, so a plan gets every shell-member
        // error at once.
        for (const QString& key : shellKeys()) {
            if (operation->find(key))
                at.error(QStringLiteral("operation.") + key +
                         QStringLiteral(": free-form shell is not allowed - use command_id"));
        }
        return read;
    }

    // Each path the operation names: its form, that the scan saw it, and, for
    // an operation that changes files, the forbidden targets and the places
    // that need the administrator. Those paths are kept for the overlap check.
    void checkActionPaths(const ActionAt& at, const ActionOperation& operation, bool admin) {
        const QString& op = operation.op;
        // Paths of open and review are checked for form and presence in the scan only; command
        // operations name no paths.
        const bool changesFiles = op == u"delete" || op == u"trash" || op == u"uninstall_app";
        for (const QString& path : operation.paths) {
            if (!path.startsWith(u'/') || path.contains(u'~') || path.contains(u'*'))
                at.error(QStringLiteral("path must be absolute with no ~ or wildcards: ") + path);
            // Without a scan this check is skipped; the key applies the platform's name comparison
            // to both sides.
            if (scan_ && !scanTexts_.contains(key(path)))
                at.error(QStringLiteral("path not found in the scan: ") + path);
            if (!changesFiles)
                continue;
            // An app under /Applications/ being uninstalled is not tested against the forbidden
            // table at all.
            const bool appInApplications =
                op == u"uninstall_app" && path.startsWith(QStringLiteral("/Applications/"));
            if (!appInApplications) {
                for (const ForbiddenTarget& target : forbiddenTargets()) {
                    // Every matching row is reported, so one path can yield several errors.
                    if (target.pattern.match(path).hasMatch())
                        at.error(QStringLiteral("forbidden target (") + target.label +
                                 QStringLiteral("): ") + path);
                }
            }
            // Only a warning, and none for paths under /Users/ or /Applications/ or when admin is
            // already true.
            if (!path.startsWith(QStringLiteral("/Users/")) &&
                !path.startsWith(QStringLiteral("/Applications/")) && !admin)
                at.warning(QStringLiteral("path outside the home folder probably needs "
                                          "requires.admin = true: ") +
                           path);
            // One trailing slash is dropped, so "/Users/a/Caches/" and "/Users/a/Caches" record
            // the same key.
            const QString recorded = path.endsWith(u'/') ? path.chopped(1) : path;
            recorded_.push_back({key(recorded), recorded, at.displayId});
        }
    }

    // How the operation disposes of things must fit the risk and the
    // "reversible" flag.
    void checkActionDisposal(const ActionAt& at, const JSONValue& action,
                             const ActionOperation& operation, const QString& risk) {
        const QString& op = operation.op;
        // An unknown risk is not reported here; its own error came from the field check.
        if (op == u"delete" && (risk == u"medium" || risk == u"high"))
            at.error(QStringLiteral("delete is only for safe or low-risk data; personal files go "
                                    "to the Trash or to review"));

        // The flag must be filled exactly for trash and uninstall_app: delete with "reversible":
        // true is an error, and so is trash without the flag.
        const bool reversible = isFilled(action.find(u"reversible"));
        if (reversible != (op == u"trash" || op == u"uninstall_app"))
            at.error(QStringLiteral("reversible must be true exactly for trash and uninstall_app"));
    }

    // What a pre-selected action may not be, and what it had better not be.
    void checkPreselection(const ActionAt& at, const ActionOperation& operation,
                           const ActionFields& fields) {
        // Only called when default_selected is true.
        const QString& op = operation.op;
        const QString& risk = fields.risk;
        if (risk == u"medium" || risk == u"high")
            at.error(QStringLiteral("medium/high actions must not be pre-selected"));
        if (op == u"open" || op == u"review" || op == u"uninstall_app")
            at.error(op + QStringLiteral(" actions must not be pre-selected"));
        // A command without an id has already been reported by checkCommand, so nothing is added
        // here.
        if (op == u"command" && operation.commandId &&
            neverPreselected().contains(*operation.commandId))
            at.error(*operation.commandId + QStringLiteral(" must not be pre-selected"));
        // A missing or null size only warns.
        if (!fields.bytes || fields.bytes->isNull())
            at.warning(QStringLiteral("pre-selected action with unknown size"));
        // One matching path is enough for the warning.
        const bool reinstall =
            std::any_of(operation.paths.begin(), operation.paths.end(),
                        [](const QString& p) { return reinstallByHand().match(p).hasMatch(); });
        if (reinstall)
            at.warning(QStringLiteral("removes something the person must reinstall by hand - "
                                      "usually not pre-selected"));
    }

    // The action's size into its risk level's sum and, when pre-selected,
    // the selected sum, for the totals check.
    void addToSums(const ActionFields& fields) {
        // The position in riskLevels indexes levelSums_: "low" is 1, "high" is 3. An unknown risk
        // gives -1 and adds nothing.
        const qsizetype level = riskLevels().indexOf(fields.risk);
        // A missing, null or invalid size also adds nothing, to either sum.
        if (level >= 0 && isDiskSize(fields.bytes)) {
            const std::int64_t size = *fields.bytes->intValue();
            levelSums_[level] = saturatingAdd(levelSums_[level], size);
            if (fields.preselected)
                selectedSum_ = saturatingAdd(selectedSum_, size);
        }
    }

    // Every message goes through `error`, which the caller binds to its action.
    template <typename Report>
    void checkCommand(const std::optional<QString>& commandId, const JSONValue* operation,
                      bool admin, const Report& error) {
        static const JSONValue emptyObject = JSONValue::Object{};
        const JSONValue* given = operation->find(u"args");
        // A missing "args" is read as an empty object, so a command that needs no values passes
        // without it.
        const JSONValue* args = given ? given : &emptyObject;
        if (!commandId) {
            // A missing or non-text command_id is reported as "None", and the snapshot check below
            // is not reached.
            error(QStringLiteral("command_id None is not in the allowlist"));
            return;
        }
        const auto allowed = allowedCommands().find(*commandId);
        if (allowed == allowedCommands().end()) {
            error(QStringLiteral("command_id '") + *commandId +
                  QStringLiteral("' is not in the allowlist"));
        } else {
            const QStringList& kinds = allowed->second;
            // "args" must be an object even for a command that needs no values: "args": 5 on
            // brew.cleanup gives "brew.cleanup needs args []".
            const bool complete = args->objectValue() &&
                                  std::all_of(kinds.begin(), kinds.end(), [&](const QString& kind) {
                                      return isFilled(args->find(kind));
                                  });
            if (!complete) {
                error(*commandId + QStringLiteral(" needs args ") + listNotation(kinds));
            } else if (scan_) {
                if (const auto message = checkCommandArguments(*commandId, args, *scan_, platform_))
                    error(*message);
            }
        }
        // Runs whether or not the arguments passed.
        if (*commandId == u"tmutil.delete_local_snapshots" && !admin)
            error(QStringLiteral("deleting snapshots needs requires.admin = true"));
    }

    void checkOverlaps() {
        // Sorting by key puts equal paths, and a folder before its contents, next to each other;
        // the id breaks ties so the order does not depend on input order.
        std::sort(recorded_.begin(), recorded_.end(),
                  [](const RecordedPath& a, const RecordedPath& b) {
                      if (a.key != b.key)
                          return scalarLess(a.key, b.key);
                      return scalarLess(a.displayId, b.displayId);
                  });
        // Only neighbours in the sorted list are compared.
        for (std::size_t k = 0; k + 1 < recorded_.size(); ++k) {
            const RecordedPath& first = recorded_[k];
            const RecordedPath& second = recorded_[k + 1];
            // Paths of the same action are never reported against each other.
            if (first.displayId == second.displayId)
                continue;
            // The '/' keeps "/a/bc" from counting as inside "/a/b"; "/a/b/c" under action x next
            // to "/a/b" under action y warns.
            const bool inside = second.key == first.key || second.key.startsWith(first.key + u'/');
            if (inside)
                add(Level::Warning,
                    QStringLiteral("actions ") + first.displayId + QStringLiteral(" / ") +
                        second.displayId,
                    QStringLiteral("overlapping paths, bytes may be counted twice: ") +
                        second.path);
        }
    }

    // Each stated total is compared with the sums the actions built; a mismatch only warns.
    void checkTotals() {
        const JSONValue* totals = plan_.find(u"totals");
        const auto check = [&](const QString& key, std::int64_t sum) {
            const JSONValue* value = isObject(totals) ? totals->find(key) : nullptr;
            // When totals is not an object or a member is missing or not an integer, the stated
            // value reads as "None", which never equals a sum, not even 0.
            const std::optional<std::int64_t> given = value ? value->intValue() : std::nullopt;
            if (given != sum)
                add(Level::Warning, "totals",
                    key + QStringLiteral(" is ") +
                        (given ? QString::number(*given) : QStringLiteral("None")) +
                        QStringLiteral(", actions add up to ") + QString::number(sum));
        };
        // Two pre-selected safe actions of 100 and 50 bytes make selected_bytes and safe_bytes
        // both 150.
        check(QStringLiteral("selected_bytes"), selectedSum_);
        // Checks safe_bytes, low_bytes, medium_bytes and high_bytes, in riskLevels order.
        for (qsizetype level = 0; level < riskLevels().size(); ++level)
            check(riskLevels()[level] + QStringLiteral("_bytes"), levelSums_[level]);
    }

    void checkKeep() {
        const JSONValue::Array& entries = listOrEmpty(plan_.find(u"keep"));
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const JSONValue& entry = entries[j];
            // An entry needs a filled label and a filled reason.
            if (!entry.objectValue() || !isFilled(entry.find(u"label")) ||
                !isFilled(entry.find(u"reason")))
                add(Level::Error, entryLocation("keep", j),
                    QStringLiteral("needs label and reason"));
        }
    }

    // Linux has no app bundles: an app the user may uninstall is one the
    // scan listed as an AppImage or as a Flatpak of the user's installation,
    // named exactly as the scan named it.
    bool scannedUninstallableApp(const QString& path) const {
        // Without a scan no Linux app can be uninstalled.
        if (!scan_)
            return false;
        for (const JSONValue& app : listOrEmpty(scan_->find(u"apps"))) {
            // The path is compared exactly, not through key.
            if (!app.objectValue() || textOf(app.find(u"path")) != path)
                continue;
            const std::optional<QString> kind = textOf(app.find(u"kind"));
            // An AppImage passes from any place; a Flatpak only when its installation is "user".
            if (kind == u"appimage" ||
                (kind == u"flatpak" && textOf(app.find(u"installation")) == u"user"))
                return true;
        }
        return false;
    }

    // How the plan's names compare with the scan's and with each other.
    QString key(const QString& text) const { return nameKey(text, platform_.canonicalNames); }

    // The plan being checked.
    const JSONValue& plan_;
    // May be null; every check against the scan is then skipped.
    const JSONValue* scan_;
    const Platform& platform_;
    // Keys of every text in the scan, for the path check.
    QSet<QString> scanTexts_;
    QList<Issue> errors_;
    QList<Issue> warnings_;
    QSet<QString> seenIds_;
    // Filled by checkActionPaths and sorted by checkOverlaps.
    std::vector<RecordedPath> recorded_;
    // One sum per entry of riskLevels, in that order.
    std::int64_t levelSums_[4] = {0, 0, 0, 0};
    // The sum of the known sizes of pre-selected actions with a known risk.
    std::int64_t selectedSum_ = 0;
};

} // namespace

QString Issue::text() const {
    // "WARN  " has two spaces so both prefixes are six characters wide: "ERROR actions[0] x:
    // duplicate id".
    return (level == Level::Error ? QStringLiteral("ERROR ") : QStringLiteral("WARN  ")) +
           location + QStringLiteral(": ") + message;
}

const QStringList& riskLevels() {
    // The order matters: it indexes the Checker's sums and names the *_bytes totals.
    static const QStringList words{"safe", "low", "medium", "high"};
    return words;
}

const QStringList& operations() {
    // Compared exactly; an unknown op ends an action's checks.
    static const QStringList words{"delete", "trash", "command", "uninstall_app", "open", "review"};
    return words;
}

const QStringList& contentGroups() {
    // Compared exactly; an unknown group is an error.
    static const QStringList words{"developer",
                                   "package_managers",
                                   "containers_vms",
                                   "ai_models",
                                   "video",
                                   "audio",
                                   "photo_design",
                                   "browsers",
                                   "communication",
                                   "cloud_sync",
                                   "office_productivity",
                                   "media_apple",
                                   "media",
                                   "games",
                                   "downloads_installers",
                                   "apps",
                                   "system",
                                   "other"};
    return words;
}

const QStringList& warningCodes() {
    // An unknown code in a warning entry is only a warning itself.
    static const QStringList words{"no_full_disk_access", "permission_errors",  "quick_scan_only",
                                   "docker_not_running",  "large_unattributed", "other"};
    return words;
}

const std::map<QString, QStringList>& allowedCommands() {
    // Each allowed command id with the "args" members it needs, each of which must be filled; an
    // empty list means none. The five commands with members are the ones argumentRules describes.
    static const std::map<QString, QStringList> table = {
        {"docker.builder_prune", {}},
        {"docker.image_prune_dangling", {}},
        {"docker.image_prune_unused", {}},
        {"docker.container_prune", {}},
        {"docker.volume_remove", {"names"}},
        {"docker.system_prune", {}},
        {"simctl.delete_unavailable", {}},
        {"simctl.delete_device", {"udid"}},
        {"simctl.runtime_delete", {"identifier"}},
        {"brew.cleanup", {}},
        {"brew.cleanup_prune_all", {}},
        {"npm.cache_clean", {}},
        {"yarn.cache_clean", {}},
        {"pnpm.store_prune", {}},
        {"pip.cache_purge", {}},
        {"uv.cache_clean", {}},
        {"conda.clean_all", {}},
        {"pod.cache_clean", {}},
        {"go.clean_modcache", {}},
        {"ollama.rm", {"model"}},
        {"tmutil.delete_local_snapshots", {"dates"}},
        {"finder.empty_trash", {}},
    };
    return table;
}

const QStringList& neverPreselected() {
    // A pre-selected action running one of these commands is an error.
    static const QStringList ids{"docker.volume_remove",
                                 "docker.container_prune",
                                 "simctl.delete_device",
                                 "simctl.runtime_delete",
                                 "ollama.rm",
                                 "tmutil.delete_local_snapshots",
                                 "finder.empty_trash"};
    return ids;
}

// The deny tables keep "$" as written: it also matches before a final line
// feed, so "/usr" followed by a line feed is still a system location.
const std::vector<ForbiddenTarget>& forbiddenTargets() {
    static const std::vector<ForbiddenTarget> table = [] {
        // Rows without "^" match anywhere in a path: "\.photoslibrary(/|$)" hits a library at any
        // depth. "/" alone matches the top-level row, as its group is optional;
        // "/Users/a/Documents" hits the row for folders directly in a home folder, but
        // "/Users/a/Documents/old" does not.
        const std::pair<const char*, const char*> rows[] = {
            {R"(^/(System|usr|bin|sbin|private/var|private/etc|cores)(/|$))", "system location"},
            {R"(\.photoslibrary(/|$))", "Photos library"},
            {R"(^/Users/[^/]+/Library/(Keychains|Mail|Messages|Mobile Documents|CloudStorage)(/|$))",
             "personal or synced data"},
            {R"(Docker\.raw$|/com\.docker\.docker/Data/vms(/|$))",
             "Docker disk image (use the docker.* commands)"},
            {R"(^/(Users|Applications|Library|opt|private|Volumes)?/?$)", "top-level folder"},
            {R"(^/Users/[^/]+/?$)", "a home folder"},
            {R"(^/Users/[^/]+/[^/]+/?$)",
             "a folder directly inside a home folder - target a subfolder"},
            {R"(^/Library/[^/]+/?$)", "a folder directly inside /Library - target a subfolder"},
        };
        std::vector<ForbiddenTarget> targets;
        // The label goes into the error text after "forbidden target".
        for (const auto& [pattern, label] : rows)
            targets.push_back(
                {makeFixedRegex(QString::fromUtf8(pattern)), QString::fromUtf8(label)});
        return targets;
    }();
    return table;
}

const QRegularExpression& reinstallByHand() {
    static const QRegularExpression pattern = [] {
        // The alternatives are joined into one unanchored pattern, so each may match anywhere in a
        // path: "/Users/a/.rustup/toolchains/stable" matches, and "/envs/[^/]+$" matches an
        // environment folder itself but not a file inside it.
        const QStringList alternatives{R"(/Library/Android/sdk)",
                                       R"(/\.android/avd)",
                                       R"(/Library/Application Support/(Logic|GarageBand)(/|$))",
                                       R"(/Library/Audio/Apple Loops)",
                                       R"(/steamapps)",
                                       R"(\.pvm$)",
                                       R"(\.utm$)",
                                       R"(\.vmwarevm$)",
                                       R"(/envs/[^/]+$)",
                                       R"(/\.nvm/versions)",
                                       R"(/\.pyenv/versions)",
                                       R"(/\.rustup/toolchains)",
                                       R"(/\.lmstudio/models)",
                                       R"(/\.ollama/)",
                                       R"(/Xcode/Archives)"};
        return makeFixedRegex(alternatives.join(u'|'));
    }();
    return pattern;
}

QList<Issue> validate(const JSONValue& plan, const JSONValue* scan, const Platform& platform) {
    // scan may be null, in which case the checks that need it are skipped.
    return Checker(plan, scan, platform).run();
}

QStringList commandArguments(const QString& commandId, const JSONValue* args) {
    // A command without a rule, or args that are not an object, gives no arguments.
    const auto rule = argumentRules().find(commandId);
    if (rule == argumentRules().end() || !isObject(args))
        return {};
    const JSONValue* value = args->find(rule->second.kind);
    // A list member gives its texts; a single member gives one text, or nothing when it is not
    // text.
    if (rule->second.isList)
        return textElements(value);
    if (const std::optional<QString> text = textOf(value))
        return {*text};
    return {};
}

std::optional<QString> checkCommandArguments(const QString& commandId, const JSONValue* args,
                                             const JSONValue& scan, const Platform& platform) {
    // Commands without a rule always pass, with no value to report.
    const auto rule = argumentRules().find(commandId);
    if (rule == argumentRules().end())
        return std::nullopt;
    const QStringList arguments = commandArguments(commandId, args);
    // A rule's command with nothing named is refused rather than passed.
    if (arguments.isEmpty())
        return commandId + QStringLiteral(" has nothing to act on");
    // Every argument's form is tested before any is looked up.
    for (const QString& argument : arguments) {
        // Only the first argument of the wrong form is reported.
        if (!rule->second.pattern->match(argument).hasMatch())
            return commandId + QStringLiteral(" argument isn't one Quillmoor can pass on: ") +
                   argument;
    }
    // The allowed set is built once per call; an argument passes only when its key is among the
    // scan's keys, so a docker volume the scan lists with 2 links fails here.
    const QSet<QString> allowed = allowedValues(commandId, scan, platform.canonicalNames);
    for (const QString& argument : arguments) {
        if (!allowed.contains(nameKey(argument, platform.canonicalNames)))
            return commandId + QStringLiteral(" argument isn't in the scan: ") + argument;
    }
    return std::nullopt;
}

} // namespace qm::SuggestionsValidator
