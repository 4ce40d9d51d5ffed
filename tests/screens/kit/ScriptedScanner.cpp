/*
 * Points a fixture's scanner at a shell script written by the test. The script goes into a script
 * folder under the fake home's root, with the typical report fixture copied beside it as
 * report.json. A ScanService built from those settings then replaces the environment's scanner.
 */
#include "ScriptedScanner.h"

#include "FixtureModel.h"
#include "Fixtures.h"
#include "scanning/ScanService.h"
#include "testkit/standins/TestScanner.h"

#include <QDir>

namespace qm::test {

void useScannerScript(FixtureModel& fixture, const QString& reportBody) {
    const QString folder = fixture.home().root() + QStringLiteral("/script");
    QDir().mkpath(folder);
    FakeHome::writeText(folder + QStringLiteral("/scan.sh"),
                        testScannerScript(folder, reportBody).toUtf8());
    FakeHome::writeText(folder + QStringLiteral("/report.json"),
                        readFixture(QStringLiteral("report-typical.json")));
    ScanService::Settings settings(fixture.home().home(), Platform::forLinux());
    settings.scriptPath = folder + QStringLiteral("/scan.sh");
    settings.temporaryFolder = fixture.home().outFolder();
    settings.environment = testScannerEnvironment();
    settings.terminationGrace = std::chrono::seconds(2);
    // This overwrites whatever scanner the environment held, so it only takes effect if it runs
    // before the fixture builds its model.
    fixture.environment().scanner = std::make_shared<ScanService>(settings);
}

} // namespace qm::test
