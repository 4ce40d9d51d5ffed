#pragma once

#include <QString>

namespace qm {

// `text` as shown: the blank between a figure and its unit ("168.9 MB",
// "Zero KB", "12 bytes") becomes a no-break space, so that wrapping never
// leaves a number at the end of one line and its unit at the start of the
// next. Same length as `text`, character for character.
QString keepFiguresWhole(const QString& text);

} // namespace qm
