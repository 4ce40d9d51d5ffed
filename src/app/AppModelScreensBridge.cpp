// What the screens read that the model works out.
#include "app/AppModel.h"

namespace qm {

DiskSummary AppModel::diskSummary() const {
    return DiskSummary::make(report_ ? &*report_ : nullptr, *environment_.platform,
                             environment_.volumeName, planHome_);
}

} // namespace qm
