#pragma once

#include "support/Error.h"

namespace qm {

// Some but not all entries of a folder could be removed. Its message is the
// first removal error's, so a caller that only reads messages shows the cause.
class PartialDeletion : public Error {
public:
    explicit PartialDeletion(const Error& firstError)
        : Error(firstError.message()), firstError_(firstError) {}

    const Error& firstError() const noexcept { return firstError_; }

private:
    Error firstError_;
};

} // namespace qm
