#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// Whether `path` lies below `home` (the home itself does not count). Plain
// text comparison: callers pass paths the path rule has already judged.
bool insideHome(QStringView path, QStringView home);

// The "~" form of a path inside `home` ("~" for the home itself); any other
// path is returned as it stands.
QString homeRelative(QStringView path, QStringView home);

// The label and reason of an item outside the home folder, which only the
// administrator could remove.
extern const QString kNeedsAdmin;
extern const QString kOutsideHomeReason;

} // namespace qm
