/*
 * Sorts a plan target into one kind of action, then carries it out through DesktopService.
 * classify decides from the target's form and what is on disk alone, and open only dispatches on
 * its answer.
 */
#include "screens/plan/OpenTarget.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/DesktopService.h"

#include <QFileInfo>
#include <QUrl>

namespace qm {

OpenTarget::Kind OpenTarget::classify(const QString& target,
                                      const QStringList& applicationFolders) {
    // For an absolute path, a folder opens. A regular file opens only when it is not executable
    // and neither its name nor its resolved name ends in ".desktop", in any case. Any other
    // existing path is revealed, and a missing one does nothing.
    if (target.startsWith(u'/')) {
        const QFileInfo info(target);
        if (info.isDir())
            return Kind::OpenFile;
        // A link counts as what it leads to: a link to a desktop entry is one.
        const auto isEntry = [](const QString& path) {
            return path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
        };
        if (info.isFile() && !info.isExecutable() && !isEntry(target) &&
            !isEntry(info.canonicalFilePath()))
            return Kind::OpenFile;
        return info.exists() ? Kind::Reveal : Kind::Nothing;
    }
    if (target.contains(u':')) {
        const QUrl url(target, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return Kind::OpenUrl;
        return Kind::Nothing;
    }
    // A bare name is launched only if an entry with that id exists in the given folders.
    if (DesktopEntryIndex::entryPathForId(target, applicationFolders))
        return Kind::LaunchEntry;
    return Kind::Nothing;
}

void OpenTarget::open(const QString& target, DesktopService& desktop,
                      const QStringList& applicationFolders) {
    switch (classify(target, applicationFolders)) {
    case Kind::OpenFile:
        desktop.openFile(target);
        break;
    case Kind::Reveal:
        // No callback is given, so the outcome of the reveal goes unreported.
        desktop.reveal({target}, {});
        break;
    case Kind::OpenUrl:
        desktop.openUrl(QUrl(target, QUrl::StrictMode));
        break;
    case Kind::LaunchEntry:
        desktop.launchDesktopEntry(target);
        break;
    case Kind::Nothing:
        break;
    }
}

} // namespace qm
