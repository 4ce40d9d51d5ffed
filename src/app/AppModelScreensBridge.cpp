// The home folder the screens show paths under.
#include "app/AppModel.h"

namespace qm {

QString AppModel::screensHome() const {
    // The plan flows' rule: one home for what the screens show and act on.
    return planHome();
}

DiskSummary AppModel::diskSummary() const {
    return DiskSummary::make(report_ ? &*report_ : nullptr, *environment_.platform, volumeName(),
                             environment_.home);
}

} // namespace qm
