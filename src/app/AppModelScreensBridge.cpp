// The home folder the screens show paths under.
#include "app/AppModel.h"

namespace qm {

QString AppModel::screensHome() const {
    if (report_ && report_->host && report_->host->home && !report_->host->home->isEmpty())
        return *report_->host->home;
    return environment_.home;
}

} // namespace qm
