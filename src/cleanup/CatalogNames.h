#pragma once

#include "scanning/ScanReport.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qm {

// What names the known entries of a report: per entry (in list order), the
// catalogue label of its id (null for an id not in the catalogue) and the
// suffix that tells it from the other entries of its id (none for an id with
// one entry). The suffix is the component where the id's paths first differ,
// else each path's last component (empty for a path without components),
// without its extension. Suffixes are views into the entries' paths.
struct CatalogNames {
    std::vector<const QString*> labels;
    std::vector<std::optional<QStringView>> suffixes;

    static CatalogNames of(const std::vector<ScanReport::KnownItem>& known);
};

} // namespace qm
