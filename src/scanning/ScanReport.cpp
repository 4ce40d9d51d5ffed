#include "scanning/ScanReport.h"

#include "support/Error.h"
#include "support/IsoDate.h"

namespace qm {

ScanReport ScanReport::decode(QByteArrayView) {
    throw Error(QStringLiteral("The scan report can't be read yet."));
}

std::optional<QDateTime> ScanReport::scanDate() const {
    if (!scanner || !scanner->startedAt)
        return std::nullopt;
    return parseIsoDate(*scanner->startedAt);
}

} // namespace qm
