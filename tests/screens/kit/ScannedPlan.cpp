/*
 * Scans a fixture's fake home with scanFakeHome into the data folder's last-scan file and keeps
 * the parsed report, which PlanBuilder checks plans against. The plans themselves come from the
 * planjson helpers. The owning constructor makes its own fixture and starts the model after
 * scanning, so the model reads the fresh report; the borrowing constructor only scans. build turns
 * dropped actions and rejections into test failures, and show returns the plan the model then
 * holds.
 */
#include "ScannedPlan.h"

#include "plan/PlanBuilder.h"
#include "testkit/PlanJson.h"
#include "testkit/SharedScan.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {

// owned_ is declared before fixture_ and scan_, so the fixture exists before the reference binds
// to it and before the scan runs over it.
ScannedPlan::ScannedPlan(const Platform& platform)
    : owned_(std::make_unique<FixtureModel>(platform)), fixture_(*owned_),
      scan_(scanHome(fixture_)) {
    // The model starts only after the scan, so it loads the last scan just written.
    fixture_.started();
}

// Only a reference is kept, so the caller's fixture must outlive this object.
ScannedPlan::ScannedPlan(FixtureModel& fixture) : fixture_(fixture), scan_(scanHome(fixture)) {}

// Static so it can run in the initialiser list. A failed scan fails the test and yields a default
// JSONValue.
JSONValue ScannedPlan::scanHome(FixtureModel& fixture) {
    const QString out = AppFiles(fixture.dataFolder()).lastScanFile();
    QDir().mkpath(fixture.dataFolder());
    const FakeHomeScan scan = scanFakeHome(fixture.home(), out);
    if (!scan.ok) {
        ADD_FAILURE() << "the scan failed: " << scan.error.constData();
        return {};
    }
    return JSONValue::parse(scan.report);
}

// Returns the string path of the first item with a matching catalog_id. When none matches, the
// test fails and an empty string comes back.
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
    // Unlike PlanForFixture::action, bytes can be left out here and a title can be given.
    return planjson::action(id, risk, preselected, bytes, operation, title, quitApps);
}

Json ScannedPlan::paths(const char* op, const QStringList& paths) {
    return planjson::paths(op, paths);
}

Json ScannedPlan::command(const char* commandId, const Json& args) {
    return planjson::command(commandId, args);
}

Json ScannedPlan::open(const QString& target, const QStringList& steps) {
    return planjson::open(target, steps);
}

Json ScannedPlan::keep(const QString& label, const QString& reason, std::optional<QString> path,
                       std::optional<std::int64_t> bytes, std::optional<QString> alternative) {
    return planjson::keep(label, reason, std::move(path), bytes, std::move(alternative));
}

Json ScannedPlan::document(const Json& actions, const Json& keep) {
    return planjson::document(actions, keep);
}

AIPlan ScannedPlan::build(const Json& actions, const Json& keep) const {
    try {
        // Both actions and keep go into the document. A throw from the builder becomes a test
        // failure and an empty plan.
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
    // The returned reference points into the model's own state, read through tessary().plan()
    // after showPlan.
    return *model().tessary().plan();
}

} // namespace qm::test
