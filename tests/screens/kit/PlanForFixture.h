#pragma once

#include "plan/AIPlan.h"
#include "plan/JSONValue.h"
#include "support/Json.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qm::test {

class FixtureModel;

// Personal plans for the plan screens, written the way the plan server
// writes them and built by the real plan builder against the real scanner's
// report of a FixtureModel's fake home.
class PlanForFixture {
public:
    // Before the fixture's start(): scans its home with the real scanner
    // into the data folder's last scan, which start() then shows. Fails the
    // running test when the scan fails.
    explicit PlanForFixture(FixtureModel& fixture);

    // The scan as the plan checks read it.
    const JSONValue& scan() const { return scan_; }
    // The path of the known item the scanner found under that catalog id.
    QString known(const QString& catalogId) const;
    QString home() const;

    // One action: its title is "Title of " + id unless set afterwards.
    static Json action(const QString& id, const char* risk, bool preselected, std::int64_t bytes,
                       const Json& operation, const QStringList& quitApps = {});
    static Json paths(const char* op, const QStringList& paths);
    static Json command(const char* id);

    // The plan document around `actions`, as the plan server sends it.
    static Json document(const Json& actions);
    // The plan of `actions`, checked against the scan; every action the
    // builder drops fails the running test.
    AIPlan build(const Json& actions) const;
    // Builds it and shows it through the model, ticking its preselected actions.
    void show(const Json& actions) const;

private:
    FixtureModel& fixture_;
    JSONValue scan_;
};

} // namespace qm::test
