/*
 * Builds each kind of WalkError with the message shown to the user; cannotWrite and badSpec put
 * the folder or the problem text into the %1 slot.
 */
#include "scanning/WalkError.h"

namespace qm {

WalkError WalkError::cancelled() {
    return {Kind::Cancelled, QStringLiteral("The scan was cancelled.")};
}

// WalkResults::write passes the folder it failed to create or write into.
WalkError WalkError::cannotWrite(const QString& walkFolder) {
    return {Kind::CannotWrite,
            QStringLiteral("Couldn't save the measurements in %1.").arg(walkFolder)};
}

WalkError WalkError::stalled() {
    return {Kind::Stalled, QStringLiteral("Measuring the disk stopped making progress.")};
}

WalkError WalkError::tooBig() {
    return {Kind::TooBig,
            QStringLiteral("The disk has more folders than Quillmoor measures in one pass.")};
}

WalkError WalkError::badSpec(const QString& problem) {
    return {Kind::BadSpec,
            QStringLiteral("The scanner asked the disk walker for something it can't do (%1).")
                .arg(problem)};
}

} // namespace qm
