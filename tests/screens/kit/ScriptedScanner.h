#pragma once

#include <QString>

namespace qm::test {

class FixtureModel;

// Gives the fixture (before model()) a scanner script written by the test:
// the walk spec walks the home, then `reportBody` runs with $out (the report
// file) and $dir (the script's folder, which holds the typical report as
// report.json).
void useScannerScript(FixtureModel& fixture, const QString& reportBody);

} // namespace qm::test
