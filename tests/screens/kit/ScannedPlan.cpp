#include "ScannedPlan.h"

#include "plan/PlanBuilder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {

ScannedPlan::ScannedPlan(const Platform& platform)
    : owned_(std::make_unique<FixtureModel>(platform)), fixture_(*owned_),
      scan_(scanHome(fixture_)) {
    fixture_.started();
}

ScannedPlan::ScannedPlan(FixtureModel& fixture) : fixture_(fixture), scan_(scanHome(fixture)) {}

JSONValue ScannedPlan::scanHome(FixtureModel& fixture) {
    const QString out = AppFiles(fixture.dataFolder()).lastScanFile();
    QDir().mkpath(fixture.dataFolder());
    QFile::remove(out);
    const auto run = runScanScript(
        {QStringLiteral("--out"), out, QStringLiteral("--home"), fixture.home().home()},
        fixture.home().sysroot());
    if (!run.exit || !run.exit->succeeded()) {
        ADD_FAILURE() << "the scan failed: " << run.error.constData();
        return {};
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no scan report at " << out.toStdString();
        return {};
    }
    return JSONValue::parse(file.readAll());
}

QString ScannedPlan::known(const QString& catalogId) const {
    if (const JSONValue* known = scan_.find(u"known"); known && known->arrayValue())
        for (const JSONValue& item : *known->arrayValue())
            if (item.find(u"catalog_id") && *item.find(u"catalog_id") == JSONValue(catalogId))
                return *item.find(u"path")->stringValue();
    ADD_FAILURE() << "the scan found no " << catalogId.toStdString();
    return {};
}

Json ScannedPlan::action(const QString& id, const char* risk, bool preselected,
                         std::optional<std::int64_t> bytes, const Json& operation,
                         const QString& title, const QStringList& quitApps) {
    Json quit = Json::array();
    for (const QString& app : quitApps)
        quit.push_back(app.toStdString());
    const std::string op = operation["op"];
    return Json::object({
        {"id", id.toStdString()},
        {"title", (title.isEmpty() ? QStringLiteral("Title of ") + id : title).toStdString()},
        {"explanation", "What it is."},
        {"risk_explanation", "What you'd lose."},
        {"side_effects", "What changes."},
        {"evidence", "What the scan saw."},
        {"risk", risk},
        {"group", "developer"},
        {"default_selected", preselected},
        {"bytes", bytes ? Json(*bytes) : Json(nullptr)},
        {"requires",
         Json::object({{"quit_apps", quit},
                       {"running_apps", Json::array()},
                       {"admin", op == "command" &&
                                     operation["command_id"] == "tmutil.delete_local_snapshots"}})},
        {"source_ids", Json::array()},
        {"reversible", op == "trash" || op == "uninstall_app"},
        {"operation", operation},
    });
}

Json ScannedPlan::paths(const char* op, const QStringList& paths) {
    Json list = Json::array();
    for (const QString& path : paths)
        list.push_back(path.toStdString());
    Json operation = Json::object({{"op", op}, {"paths", list}});
    if (std::string(op) == "delete")
        operation["contents_only"] = false;
    if (std::string(op) == "review")
        operation["hint"] = "Old recordings.";
    return operation;
}

Json ScannedPlan::command(const char* commandId, const Json& args) {
    Json operation = Json::object({{"op", "command"}, {"command_id", commandId}});
    if (!args.empty())
        operation["args"] = args;
    return operation;
}

Json ScannedPlan::open(const QString& target, const QStringList& steps) {
    Json list = Json::array();
    for (const QString& step : steps)
        list.push_back(step.toStdString());
    return Json::object({{"op", "open"}, {"target", target.toStdString()}, {"steps", list}});
}

Json ScannedPlan::keep(const QString& label, const QString& reason, std::optional<QString> path,
                       std::optional<std::int64_t> bytes, std::optional<QString> alternative) {
    Json entry = Json::object({{"label", label.toStdString()}, {"reason", reason.toStdString()}});
    if (path)
        entry["path"] = path->toStdString();
    if (bytes)
        entry["bytes"] = *bytes;
    if (alternative)
        entry["alternative"] = alternative->toStdString();
    return entry;
}

Json ScannedPlan::document(const Json& actions, const Json& keep) {
    return Json::object({
        {"schema", "macos-storage-suggestions/1"},
        {"scan_started_at", "2025-03-01T09:30:00Z"},
        {"generated_at", "2025-03-01T09:41:12Z"},
        {"language", "en"},
        {"disk", Json::object()},
        {"headline", "Some space can go."},
        {"breakdown", Json::array()},
        {"keep", keep},
        {"warnings", Json::array()},
        {"totals", Json::object()},
        {"actions", actions},
    });
}

AIPlan ScannedPlan::build(const Json& actions, const Json& keep) const {
    try {
        AIPlan built = PlanBuilder::build(JSONValue::fromJson(document(actions, keep)), scan_,
                                          fixture_.platform(), home());
        for (const AIPlan::Dropped& dropped : built.dropped)
            ADD_FAILURE() << "the plan builder dropped " << dropped.id.toStdString() << ": "
                          << dropped.reason.toStdString();
        return built;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the plan was rejected: " << error.what();
        return {};
    }
}

const AIPlan& ScannedPlan::show(const Json& actions, const Json& keep) {
    model().showPlan(build(actions, keep), {}, false);
    return *model().tessary().plan();
}

} // namespace qm::test
