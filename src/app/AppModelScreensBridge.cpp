// Forwarding members for the screens; see the block in AppModel.h.
#include "app/AppModel.h"

namespace qm {

QString AppModel::screensHome() const {
    if (report_ && report_->host && report_->host->home && !report_->host->home->isEmpty())
        return *report_->host->home;
    return environment_.home;
}

} // namespace qm
