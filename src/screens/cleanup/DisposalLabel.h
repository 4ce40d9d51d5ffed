#pragma once

#include "cleanup/CleanupItem.h"

#include <QString>

namespace qm {

// The short row label that says how an item will be cleaned, with
// " · Password" when cleaning it asks for the administrator's password.
QString disposalLabel(const CleanupItem& item);

} // namespace qm
