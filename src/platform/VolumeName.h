#pragma once

#include <QString>
#include <optional>

namespace qm {

// The name the system gives the volume that holds "/": on Linux the root file
// system's label. Nothing when the system has no name for it.
std::optional<QString> rootVolumeName();

} // namespace qm
