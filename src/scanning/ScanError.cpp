/*
 * Builds the three ScanError kinds with the messages a person is shown. Only failed carries a
 * status and detail, so failed(9, "killed") reads "The scan stopped (code 9). killed".
 */
#include "scanning/ScanError.h"

namespace qm {

ScanError ScanError::failed(std::int32_t status, const QString& detail) {
    return {Kind::Failed, QStringLiteral("The scan stopped (code %1). %2").arg(status).arg(detail),
            status, detail};
}

ScanError ScanError::scannerMissing() {
    return {Kind::ScannerMissing,
            QStringLiteral("The scanner is missing from the app. Reinstall Quillmoor."),
            0,
            {}};
}

ScanError ScanError::scannerIncomplete() {
    return {Kind::ScannerIncomplete,
            QStringLiteral("Quillmoor's scanner is incomplete. Reinstall Quillmoor."),
            0,
            {}};
}

} // namespace qm
