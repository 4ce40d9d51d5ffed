#pragma once

#include "support/Error.h"

#include <QString>

namespace qm {

// Why a walk ended without result files.
class WalkError : public Error {
public:
    enum class Kind {
        Cancelled,   // the scan was cancelled
        CannotWrite, // the walk folder or one of its files could not be written
        Stalled,     // no folder finished within the stall limit
        TooBig,      // more folders than one pass measures
        BadSpec,     // the walk spec holds a directive that can't be used
    };

    static WalkError cancelled();
    static WalkError cannotWrite(const QString& walkFolder);
    static WalkError stalled();
    static WalkError tooBig();
    static WalkError badSpec(const QString& problem);

    Kind kind() const noexcept { return kind_; }

private:
    WalkError(Kind kind, const QString& message) : Error(message), kind_(kind) {}

    Kind kind_;
};

} // namespace qm
