#include "platform/VolumeName.h"

#include <QStorageInfo>

namespace qm {

std::optional<QString> rootVolumeName() {
    // name() is the label; displayName() would fall back to the mount path "/".
    const QStorageInfo root(QStringLiteral("/"));
    if (!root.isValid() || root.name().isEmpty())
        return std::nullopt;
    return root.name();
}

} // namespace qm
