/*
 * Runs the real scan script over the fixture's fake home into the data folder's last-scan file and
 * keeps the parsed report. PlanBuilder checks plans against that report. The static helpers only
 * assemble JSON. build wraps the actions in a fixed document and turns any dropped action or
 * thrown rejection into a test failure; show passes the result to the model. A failed scan returns
 * before scan_ is filled.
 */
#include "PlanForFixture.h"

#include "FixtureModel.h"
#include "plan/PlanBuilder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {

PlanForFixture::PlanForFixture(FixtureModel& fixture) : fixture_(fixture) {
    const QString out = AppFiles(fixture.dataFolder()).lastScanFile();
    QDir().mkpath(fixture.dataFolder());
    // The old report is removed first, so a failed scan cannot leave it behind to be read back.
    QFile::remove(out);
    const auto run = runScanScript(
        {QStringLiteral("--out"), out, QStringLiteral("--home"), fixture.home().home()},
        fixture.home().sysroot());
    // A run with no exit status fails the same way as a non-zero exit.
    if (!run.exit || !run.exit->succeeded()) {
        ADD_FAILURE() << "the scan failed: " << run.error.constData();
        return;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no scan report at " << out.toStdString();
        return;
    }
    scan_ = JSONValue::parse(file.readAll());
}

QString PlanForFixture::home() const {
    return fixture_.home().home();
}

QString PlanForFixture::known(const QString& catalogId) const {
    // Returns the first item whose catalog_id matches. A matching item must carry a string path,
    // because it is read directly.
    if (const JSONValue* known = scan_.find(u"known"); known && known->arrayValue())
        for (const JSONValue& item : *known->arrayValue())
            if (item.find(u"catalog_id") && *item.find(u"catalog_id") == JSONValue(catalogId))
                return *item.find(u"path")->stringValue();
    // An unknown id fails the test and returns an empty path, so the test keeps running.
    ADD_FAILURE() << "the scan found no " << catalogId.toStdString();
    return {};
}

Json PlanForFixture::action(const QString& id, const char* risk, bool preselected,
                            std::int64_t bytes, const Json& operation,
                            const QStringList& quitApps) {
    Json quit = Json::array();
    for (const QString& app : quitApps)
        quit.push_back(app.toStdString());
    // The operation must carry a string op. It decides reversible, which is true only for trash
    // and uninstall_app.
    const std::string op = operation["op"];
    // All text fields are fixed filler, and group is always developer. Nothing is required beyond
    // the apps to quit: running_apps is empty and admin is false.
    return Json::object(
        {{"id", id.toStdString()},
         {"title", "Title of " + id.toStdString()},
         {"explanation", "Why."},
         {"risk_explanation", "How safe."},
         {"side_effects", "What changes."},
         {"evidence", "What the scan saw."},
         {"risk", risk},
         {"group", "developer"},
         {"default_selected", preselected},
         {"bytes", bytes},
         {"requires",
          Json::object({{"quit_apps", quit}, {"running_apps", Json::array()}, {"admin", false}})},
         {"source_ids", Json::array()},
         {"reversible", op == "trash" || op == "uninstall_app"},
         {"operation", operation}});
}

Json PlanForFixture::paths(const char* op, const QStringList& paths) {
    Json list = Json::array();
    for (const QString& path : paths)
        list.push_back(path.toStdString());
    Json operation = Json::object({{"op", op}, {"paths", list}});
    // delete gets contents_only false and review gets a hint; any other op carries only its paths.
    if (std::string(op) == "delete")
        operation["contents_only"] = false;
    if (std::string(op) == "review")
        operation["hint"] = "Look at them first.";
    return operation;
}

Json PlanForFixture::command(const char* id) {
    return Json::object({{"op", "command"}, {"command_id", id}});
}

Json PlanForFixture::document(const Json& actions) {
    // Every field except actions is fixed, including language en and empty disk, totals, keep,
    // breakdown and warnings.
    return Json::object({
        {"schema", "macos-storage-suggestions/1"},
        {"scan_started_at", "2025-03-01T09:30:00Z"},
        {"generated_at", "2025-03-01T09:41:12Z"},
        {"language", "en"},
        {"disk", Json::object()},
        {"headline", "Some space can go."},
        {"breakdown", Json::array()},
        {"keep", Json::array()},
        {"warnings", Json::array()},
        {"totals", Json::object()},
        {"actions", actions},
    });
}

AIPlan PlanForFixture::build(const Json& actions) const {
    const Json plan = document(actions);
    // The builder may throw on a plan it rejects; that becomes a test failure and an empty plan.
    try {
        AIPlan built =
            PlanBuilder::build(JSONValue::fromJson(plan), scan_, fixture_.platform(), home());
        // Each dropped action fails the test, but the plan with the remaining actions is still
        // returned.
        for (const AIPlan::Dropped& dropped : built.dropped)
            ADD_FAILURE() << "the plan builder dropped " << dropped.id.toStdString() << ": "
                          << dropped.reason.toStdString();
        return built;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the plan was rejected: " << error.what();
        return {};
    }
}

void PlanForFixture::show(const Json& actions) const {
    // Calls model(), so the model is made here if it was not made before, and the plan is rebuilt
    // on every call.
    fixture_.model().showPlan(build(actions), {}, false);
}

} // namespace qm::test
