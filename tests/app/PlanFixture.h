#pragma once

#include "EventLoop.h"
#include "ModelFixture.h"
#include "plan/PlanBuilder.h"
#include "testkit/FakeHome.h"
#include "testkit/PlanJson.h"
#include "testkit/SharedScan.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qm {

// Puts a stored scan on screen the way a finished scan does, for the plan
// flows' tests.
struct PlanFlowAccess {
    static void applyStoredScan(AppModel& model, ScanReport report) {
        model.setScanURL(model.files().lastScanFile());
        model.applyReport(std::move(report));
    }
    static void forgetScan(AppModel& model) { model.setScanURL(std::nullopt); }
    // Lets every background build end and its result reach the model.
    static void finishBackgroundWork(AppModel& model) {
        model.background_.waitForDone();
        test::drainEvents();
    }
};

namespace test {

// The plan JSON of the test kit (PlanJson.h), with the fake home's quit
// apps given as JSON.
inline Json planAction(const char* id, const char* risk, bool preselected, std::int64_t bytes,
                       const Json& operation, const Json& quitApps = Json::array()) {
    QStringList quit;
    for (const Json& app : quitApps)
        quit << QString::fromStdString(app.get<std::string>());
    return planjson::action(id, risk, preselected, bytes, operation, {}, quit);
}

inline Json pathsOperation(const char* op, const QStringList& paths) {
    return planjson::paths(op, paths);
}

inline Json planJson(const Json& actions) {
    return planjson::document(actions);
}

// A model whose data folder holds the real scanner's report of a fake home
// as its last scan. The fake home is this fixture's own; its first report is
// shared with the alike homes of other fixtures (SharedScan.h).
struct PlanFixture : ModelFixture {
    FakeHome fake{dir.path(), FakeHome::Layout::Linux};
    JSONValue scanJson;

    PlanFixture() {
        // A server nothing listens on: the flows that only ask send nothing.
        environment.planServer = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        QDir().mkpath(dataFolder);
        environment.previewFolder = dir.path() + "/runtime/Quillmoor";
        keepScan(scanFakeHome(fake, scanFile()));
    }

    QString scanFile() const { return dataFolder + "/last-scan.json"; }
    QString lastPlanFile() const { return dataFolder + "/last-plan.json"; }

    // Scans the fake home again, as the test changed it, into the data
    // folder's last scan.
    void rescan() { keepScan(scanFakeHomeAfresh(fake, scanFile())); }

    // Shows the stored scan as a finished scan does.
    void applyScan() {
        std::optional<ScanReport> report = model().files().readLastScan();
        ASSERT_TRUE(report);
        PlanFlowAccess::applyStoredScan(model(), std::move(*report));
    }

    // The path of the known item the scanner found under that catalog id.
    QString known(const QString& catalogId) const {
        for (const JSONValue& item : *scanJson.find(u"known")->arrayValue())
            if (item.find(u"catalog_id") && *item.find(u"catalog_id") == JSONValue(catalogId))
                return *item.find(u"path")->stringValue();
        ADD_FAILURE() << "the scan found no " << catalogId.toStdString();
        return {};
    }

    void keepScan(const FakeHomeScan& scan) {
        ASSERT_TRUE(scan.ok) << scan.error.constData();
        scanJson = JSONValue::parse(scan.report);
    }

    AIPlan build(const Json& plan) const {
        // In the home the scan is about, as the model builds it.
        return PlanBuilder::build(JSONValue::fromJson(plan), scanJson, Platform::forLinux(),
                                  fake.home());
    }
};

} // namespace test
} // namespace qm
