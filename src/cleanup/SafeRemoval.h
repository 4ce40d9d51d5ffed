#pragma once

#include "platform/Platform.h"

#include <QString>

namespace qm {

// Removal helpers for the cleanup, on the descriptor remover: every path is
// reached from the trusted `base` (the home folder, or the Trash) without
// following a link, and removal never leaves the file system it starts on. A
// base or path holding U+FFFD (a byte that wasn't UTF-8) is refused, as the
// path rule refuses it.
//
// Each name the removal meets, the target's own included, is tested as the
// walk reaches it against `platform`'s store file names and names of the
// user's own work: a match stays, with the folders that hold it up to the
// target, and the removal is partial (PartialDeletion, whose message says
// what stayed and why). A store saved into a cache after the scan is kept so.

// Removes every entry of `folder` (the base or a folder below it); the folder
// itself stays. Throws qm::Error when the folder can't be opened or listed,
// PartialDeletion when some entries went and some didn't or some were kept,
// and the first removal's qm::Error when nothing could be removed. An empty
// folder returns at once; a missing one is a listing error.
void emptyFolder(const QString& base, const QString& folder, const Platform& platform);

// Removes the file, link or whole folder at `path`, strictly below `base`.
// Returns false when nothing was there (already gone); throws like
// emptyFolder otherwise.
bool removeItem(const QString& base, const QString& path, const Platform& platform);

} // namespace qm
