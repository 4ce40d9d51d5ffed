#pragma once

#include <QString>
#include <QStringList>

namespace qm::test {

// A test-written scanner script: it answers the walk-spec run with one root
// (the home it is given) and, on the report run, sets $out to the report file
// and $dir to `folder`, then runs `body`.
QString testScannerScript(const QString& folder, const QString& body);

// The environment a test's scanner child gets: this process's, with a home
// that doesn't exist and a fixed PATH, so nothing reaches the real user's
// Trash or data folder (the scan service sets XDG_DATA_HOME from its profile).
QStringList testScannerEnvironment();

} // namespace qm::test
