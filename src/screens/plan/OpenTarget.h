#pragma once

#include <QString>

namespace qm {

class DesktopService;

// What the open-in-app button does with a plan's target. Plan targets come
// from outside, so nothing is ever run: a path opens only as a folder or a
// plain file (not executable, not a desktop entry), else it is revealed; a
// URL opens only for http and https; anything else does nothing.
struct OpenTarget {
    enum class Kind { OpenFile, Reveal, OpenUrl, Nothing };
    static Kind classify(const QString& target);
    static void open(const QString& target, DesktopService& desktop);
};

} // namespace qm
