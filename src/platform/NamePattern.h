#pragma once

#include <QStringView>

namespace qm {

// Whether `name` matches `pattern`, in which "*" stands for any text (none
// too) and everything else for itself: the one wildcard the program's tables
// of names use.
bool namePatternMatches(QStringView pattern, QStringView name,
                        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

} // namespace qm
