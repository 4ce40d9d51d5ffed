#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class DesktopService;

// What the open-in-app button does with a plan's target. Plan targets come
// from outside, so nothing a plan names is ever run: a path opens only as a
// folder or a plain file (not executable, not a desktop entry), else it is
// revealed; a URL opens only for http and https; a plain name opens the
// desktop entry of that id when one of `applicationFolders` has it;
// anything else does nothing.
struct OpenTarget {
    enum class Kind { OpenFile, Reveal, OpenUrl, LaunchEntry, Nothing };
    static Kind classify(const QString& target, const QStringList& applicationFolders);
    static void open(const QString& target, DesktopService& desktop,
                     const QStringList& applicationFolders);
};

} // namespace qm
