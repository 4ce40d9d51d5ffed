#pragma once

#include "FixtureModel.h"
#include "plan/AIPlan.h"
#include "plan/JSONValue.h"
#include "support/Json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace qm::test {

// Personal plans for the plan screens, written the way the plan server
// writes them and built by the real plan builder against the real scanner's
// report of a FixtureModel's fake home, so every action is one the program
// would accept. The scan becomes the data folder's last scan, which the
// model shows once started.
class ScannedPlan {
public:
    // Owns its fixture and starts its model on the scan.
    explicit ScannedPlan(const Platform& platform = Platform::forLinux());
    // Before `fixture`'s start(): scans its home; the fixture's model is
    // left to the caller. Fails the running test when the scan fails.
    explicit ScannedPlan(FixtureModel& fixture);

    FixtureModel& fixture() { return fixture_; }
    AppModel& model() { return fixture_.model(); }
    QString home() const { return fixture_.home().home(); }

    // The path of the known item the scanner found under `catalogId`.
    QString known(const QString& catalogId) const;

    // One plan action ("safe", "low", "medium", "high"; an operation below),
    // titled "Title of " + id unless `title` is given.
    static Json action(const QString& id, const char* risk, bool preselected,
                       std::optional<std::int64_t> bytes, const Json& operation,
                       const QString& title = {}, const QStringList& quitApps = {});
    static Json paths(const char* op, const QStringList& paths);
    static Json command(const char* commandId, const Json& args = Json::object());
    static Json open(const QString& target, const QStringList& steps);
    static Json keep(const QString& label, const QString& reason,
                     std::optional<QString> path = std::nullopt,
                     std::optional<std::int64_t> bytes = std::nullopt,
                     std::optional<QString> alternative = std::nullopt);

    // The plan document around `actions`, as the plan server sends it.
    static Json document(const Json& actions, const Json& keep = Json::array());
    // The plan, checked against the scan; every action the builder drops
    // fails the running test.
    AIPlan build(const Json& actions, const Json& keep = Json::array()) const;
    // Builds the plan and shows it through the model, the preselected
    // tickable actions ticked.
    const AIPlan& show(const Json& actions, const Json& keep = Json::array());

private:
    static JSONValue scanHome(FixtureModel& fixture);

    std::unique_ptr<FixtureModel> owned_;
    FixtureModel& fixture_;
    JSONValue scan_;
};

} // namespace qm::test
