#pragma once

#include "scanning/ScanProgress.h"

#include <QString>

namespace qm {

// One element of a scan's event stream: progress, or the finished report.
struct ScanEvent {
    enum class Kind { Progress, Finished };

    Kind kind = Kind::Progress;
    ScanProgress progress; // for Progress
    QString reportPath;    // for Finished: the report file the scanner wrote

    static ScanEvent makeProgress(ScanProgress progress) {
        return {Kind::Progress, std::move(progress), {}};
    }
    static ScanEvent finished(QString reportPath) {
        return {Kind::Finished, {}, std::move(reportPath)};
    }

    bool operator==(const ScanEvent&) const = default;
};

} // namespace qm
