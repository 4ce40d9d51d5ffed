#pragma once

#include "EventLoop.h"
#include "ModelFixture.h"
#include "plan/PlanBuilder.h"
#include "testkit/FakeHome.h"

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

inline Json planAction(const char* id, const char* risk, bool preselected, std::int64_t bytes,
                       const Json& operation, const Json& quitApps = Json::array()) {
    return Json::object({{"id", id},
                         {"title", std::string("Title of ") + id},
                         {"explanation", "Why."},
                         {"risk_explanation", "How safe."},
                         {"side_effects", "What changes."},
                         {"evidence", "What the scan saw."},
                         {"risk", risk},
                         {"group", "developer"},
                         {"default_selected", preselected},
                         {"bytes", bytes},
                         {"requires", Json::object({{"quit_apps", quitApps},
                                                    {"running_apps", Json::array()},
                                                    {"admin", false}})},
                         {"source_ids", Json::array()},
                         {"reversible", std::string(operation["op"]) == "trash"},
                         {"operation", operation}});
}

inline Json pathsOperation(const char* op, const QStringList& paths) {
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

inline Json planJson(const Json& actions) {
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

// A model whose data folder holds the real scanner's report of a fake home
// as its last scan.
struct PlanFixture : ModelFixture {
    FakeHome fake{dir.path(), FakeHome::Layout::Linux};
    JSONValue scanJson;

    PlanFixture() {
        // A server nothing listens on: the flows that only ask send nothing.
        environment.planServer = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        QDir().mkpath(dataFolder);
        environment.previewFolder = dir.path() + "/runtime/Quillmoor";
        rescan();
    }

    QString scanFile() const { return dataFolder + "/last-scan.json"; }
    QString lastPlanFile() const { return dataFolder + "/last-plan.json"; }

    // Scans the fake home again into the data folder's last scan.
    void rescan() {
        QFile::remove(scanFile());
        const auto run =
            runScanScript({"--out", scanFile(), "--home", fake.home()}, fake.sysroot());
        ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        QFile file(scanFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        scanJson = JSONValue::parse(file.readAll());
    }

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

    AIPlan build(const Json& plan) const {
        return PlanBuilder::build(JSONValue::fromJson(plan), scanJson, Platform::forLinux(), home);
    }
};

} // namespace test
} // namespace qm
