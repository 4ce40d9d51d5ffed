#pragma once

#include <QString>

namespace qm {

// Texts from different sources may spell one character differently (a
// precomposed "é" or "e" followed by a combining accent). Where such texts
// are compared, they compare in their composed form (NFC). The texts
// themselves are never rewritten: a path acted on keeps its exact bytes.

// The composed form, for keys of sets and maps of such texts.
QString canonicalText(const QString& text);

// Whether two texts are the same once composed.
bool canonicallyEqual(const QString& a, const QString& b);

// The key under which names compare: composed where the file system takes
// canonically equal names as one (`canonical`), else the exact text.
QString nameKey(const QString& text, bool canonical);

} // namespace qm
