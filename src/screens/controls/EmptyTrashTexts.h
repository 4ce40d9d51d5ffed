#pragma once

#include "cleanup/TrashService.h"

#include <QString>
#include <optional>

namespace qm {

// What the empty-Trash button shows, from the model's figures.
struct EmptyTrashTexts {
    // "Emptying the Trash…" while emptying, else "Empty the Trash…".
    static QString label(bool emptying);
    // Off while emptying and when the Trash was measured with no items; an
    // unmeasured Trash leaves it on.
    static bool enabled(bool emptying, const std::optional<TrashService::Contents>& contents);
    static QString alertTitle();
    // "3 items, 1.2 GB, will be deleted for good. You can't put them back.",
    // or the fixed sentence for an unmeasured Trash.
    static QString message(const std::optional<TrashService::Contents>& contents);
    static QString confirmTitle();
};

} // namespace qm
