#pragma once

#include "FixtureModel.h"
#include "plan/AIPlan.h"
#include "plan/JSONValue.h"
#include "support/Json.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qm::test {

// A fixture model that shows the real scanner's report of its own fake home
// (as a finished scan does), with plans built and checked against that
// report and shown through the model, so every action is one the program
// would accept.
class ScannedPlan {
public:
    explicit ScannedPlan(const Platform& platform = Platform::forLinux());

    FixtureModel& fixture() { return fixture_; }
    AppModel& model() { return *model_; }
    const QString& home() const { return home_; }

    // The path of the known item the scanner found under `catalogId`.
    QString known(const QString& catalogId) const;

    // One plan action ("safe", "low", "medium", "high"; an operation below).
    static Json action(const QString& id, const char* risk, bool preselected,
                       std::optional<std::int64_t> bytes, const Json& operation,
                       const QString& title = {});
    static Json paths(const char* op, const QStringList& paths);
    static Json command(const char* commandId, const Json& args = Json::object());
    static Json open(const QString& target, const QStringList& steps);
    static Json keep(const QString& label, const QString& reason,
                     std::optional<QString> path = std::nullopt,
                     std::optional<std::int64_t> bytes = std::nullopt,
                     std::optional<QString> alternative = std::nullopt);

    // Builds the plan against the scan (actions that break the rules are
    // dropped) and shows it, the preselected tickable actions ticked.
    const AIPlan& show(const Json& actions, const Json& keep = Json::array());

private:
    FixtureModel fixture_;
    AppModel* model_;
    JSONValue scan_;
    QString home_;
};

} // namespace qm::test
