#pragma once

#include "FakeHome.h"

#include <QByteArray>
#include <QString>

namespace qm::test {

// What scanning a fake home gave.
struct FakeHomeScan {
    bool ok = false;
    QByteArray report; // the report as written to the file asked for
    QByteArray error;  // the scanner's standard error when it failed
};

// The real scanner's report of `home` as it is now ("scan.sh --out OUT --home
// HOME" with the fake system root), written to `out`.
//
// A scan takes seconds and most tests scan a home just as FakeHome made it.
// So a home identical to one scanned before gets that report, its folder's
// path replaced by this home's, instead of a scan of its own: identical means
// the same scanner files and the same home and system trees (names, kinds,
// sizes, blocks, modes, ages, link targets and contents, with the folder's own
// path taken out). A home a test changed differs and is scanned. Reports are
// kept for the process and, when $QM_SHARED_SCANS names a folder (the test
// run's, cleared as it starts), for every test process that shares it.
FakeHomeScan scanFakeHome(const FakeHome& home, const QString& out);

// Always runs the scanner, for a test that wants a report made now.
FakeHomeScan scanFakeHomeAfresh(const FakeHome& home, const QString& out);

} // namespace qm::test
