// Forwarding members for the screens; see the block in AppModel.h.
#include "app/AppModel.h"

namespace qm {

QString AppModel::screensHome() const {
    if (report_ && report_->host && report_->host->home && !report_->host->home->isEmpty())
        return *report_->host->home;
    return environment_.home;
}

void AppModel::applyReport(ScanReport report) {
    setReport(std::move(report));
    rebuildPlan();
}

} // namespace qm
