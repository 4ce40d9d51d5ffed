#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// Whether `path` lies below `home` (the home itself does not count). Plain
// text comparison: callers pass paths the path rule has already judged.
bool insideHome(QStringView path, QStringView home);

// A home folder as one text, whatever slashes it was written with at its
// end ("/home/alice/" is "/home/alice"; "/" stays "/").
QString homeWithoutTrailingSlashes(QStringView home);

// The "~" form of a path, the one way every screen and item shortens a path:
// "~" for the home itself, "~/rest" below it, any other path as it stands.
// Slashes at the end of `home` don't count; an empty `home` (none known)
// shortens nothing, so the path is shown whole.
QString homeRelative(QStringView path, QStringView home);

// The label and reason of an item outside the home folder, which only the
// administrator could remove.
extern const QString kNeedsAdmin;
extern const QString kOutsideHomeReason;

} // namespace qm
