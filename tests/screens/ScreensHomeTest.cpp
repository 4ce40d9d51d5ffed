#include "FixtureModel.h"
#include "app/AppModel.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The screens show paths under the home the report measured; a report
// without one, or with an empty one, leaves the model's own home.
TEST(AppModel, PlanHomeIsTheReportsHostHomeElseTheEnvironments) {
    struct Row {
        const char* name;
        bool hasReport;
        bool hasHost;
        std::optional<QString> hostHome;
        bool expectHostHome;
    };
    const Row rows[] = {
        {"no report", false, false, std::nullopt, false},
        {"a host home", true, true, QStringLiteral("/home/ana"), true},
        {"an empty host home", true, true, QString(), false},
        {"a host record without a home", true, true, std::nullopt, false},
        {"no host record", true, false, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        AppModel& model = fixture.started();
        if (row.hasReport) {
            ScanReport report;
            if (row.hasHost) {
                report.host = ScanReport::HostInfo{};
                report.host->home = row.hostHome;
            }
            model.applyReport(std::move(report));
        }
        EXPECT_EQ(model.planHome(), row.expectHostHome ? *row.hostHome : fixture.home().home());
    }
}

// The same rule holds for a report read back at start-up.
TEST(AppModel, PlanHomeOfAStoredReport) {
    struct Row {
        const char* fixture;
        const char* home; // empty: the environment's
    };
    const Row rows[] = {
        {"report-typical.json", "/home/ana"}, {"report-edge-fractional.json", ""}, // "home": ""
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        FixtureModel fixture;
        fixture.storeLastScan(QString::fromUtf8(row.fixture));
        AppModel& model = fixture.started();
        ASSERT_TRUE(model.report().has_value());
        const QString expected = *row.home ? QString::fromUtf8(row.home) : fixture.home().home();
        EXPECT_EQ(model.planHome(), expected);
    }
}

} // namespace
