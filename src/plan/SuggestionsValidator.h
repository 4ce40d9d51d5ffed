#pragma once

#include "plan/JSONValue.h"
#include "platform/Platform.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// The fixed rules of the plan format "macos-storage-suggestions/1". Nothing
// of a plan is shown before it has passed them: errors decide what is left
// out, warnings change nothing that is shown. The tables are built once, on
// first use, and read from any thread.
namespace SuggestionsValidator {

struct Issue {
    enum class Level { Error, Warning };

    Level level = Level::Error;
    // "schema", a top-level key, "breakdown[2]", "actions[3] clear-cache",
    // "actions a / b" for overlapping paths, "totals".
    QString location;
    QString message;
    // The 0-based index of the action for every issue raised checking one.
    std::optional<int> actionIndex;

    bool operator==(const Issue&) const = default;

    // "ERROR location: message" or "WARN  location: message".
    QString text() const;
};

inline constexpr char kSchema[] = "macos-storage-suggestions/1";

const QStringList& riskLevels();
const QStringList& operations();
const QStringList& contentGroups();
const QStringList& warningCodes();
// The 22 commands a plan may name, each with the argument kinds it needs.
const std::map<QString, QStringList>& allowedCommands();
const QStringList& neverPreselected();

struct ForbiddenTarget {
    QRegularExpression pattern;
    QString label;
};
const std::vector<ForbiddenTarget>& forbiddenTargets();
// Paths under which something must be reinstalled by hand once removed.
const QRegularExpression& reinstallByHand();

// Every issue of `plan`: the errors in the order found, then the warnings.
// `scan` is the scanner's report as written, when there is one: paths and
// command arguments must then be things it reported, spelled exactly as it
// spelled them unless `platform` takes canonically equal names as one. Never
// fails.
QList<Issue> validate(const JSONValue& plan, const JSONValue* scan, const Platform& platform);

// The argument list of a command from its "args" object (null: missing).
// Empty for commands that take no arguments.
QStringList commandArguments(const QString& commandId, const JSONValue* args);

// Nothing when the arguments of the command may be passed on, else why not.
// They must have the expected form and be things the scan itself reported.
std::optional<QString> checkCommandArguments(const QString& commandId, const JSONValue* args,
                                             const JSONValue& scan, const Platform& platform);

} // namespace SuggestionsValidator

} // namespace qm
