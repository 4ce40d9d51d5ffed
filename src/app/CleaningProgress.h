#pragma once

namespace qm {

// How far the running cleanup has come: items finished and items handed over.
struct CleaningProgress {
    int done = 0;
    int total = 0;
    bool operator==(const CleaningProgress&) const = default;
};

} // namespace qm
