#pragma once

#include "scanning/ScanReport.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm::test {

class FixtureModel;

// One catalogue entry of a hand-made report.
struct Known {
    QString risk;     // "safe", "low", "medium", "high"
    QString action;   // "delete", "trash", "open", "command:…"
    QString relative; // under the fixture's home; an absolute path stays as it is
    qint64 bytes = 0;
    std::optional<int> modifiedDaysAgo = std::nullopt;
    QString app = QStringLiteral("Test"); // the item's name is the app's, then the kind's
};

// A report whose host home is the fixture's own, holding `known` and, when
// given, app caches at `appCaches` (relative to the home, like `relative`).
ScanReport knownReport(FixtureModel& fixture, const QList<Known>& known,
                       const QList<std::pair<QString, qint64>>& appCaches = {});

} // namespace qm::test
