// The home folder the screens show paths under.
#include "app/AppModel.h"

namespace qm {

QString AppModel::screensHome() const {
    // The plan flows' rule: one home for what the screens show and act on.
    return planHome();
}

} // namespace qm
