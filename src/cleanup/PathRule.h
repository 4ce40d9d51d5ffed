#pragma once

#include "platform/Platform.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace qm {

// Why a path may not be offered for cleaning or cleaned: a short title (the
// badge of a manual item) and the sentence that explains it.
struct Refusal {
    QString title;
    QString message;
    bool operator==(const Refusal&) const = default;
};

// The one rule that decides whether a path may be cleaned at all. Purely
// textual: it never touches the disk, resolves no links and does not compare
// with the current user's home (any home-shaped path counts as a home). Gives
// nothing when the path may be cleaned. Whether the path lies inside the home
// folder is a separate test of the callers.
std::optional<Refusal> refusalReason(QStringView path, const Platform& platform);

// The rule's refusal of a path that names no exact place (relative, with a
// wildcard, a NUL or a byte that wasn't UTF-8), whatever the profile.
Refusal inexactPathRefusal();

// Whether the path rule calls `path` too broad for anything the scanner can
// have found as one thing: the whole disk, a main folder of the disk or of
// /Library, a whole home folder. A main folder of a home folder does not
// count: catalogue places live there (a Trash, a tool's cache folder).
bool tooBroadForOneThing(QStringView path, const Platform& platform);
// The same, from the rule's verdict on the path (for callers that keep it).
bool tooBroadForOneThing(const std::optional<Refusal>& refusal);

} // namespace qm
