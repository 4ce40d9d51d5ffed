/*
 * Works on path text alone, never the file system. uniquePaths drops empty and repeated entries
 * and keeps first order, and sharesOneFolder groups paths by the string parent that
 * parentFolderText gives.
 */
#include "screens/controls/RevealPaths.h"

#include <QSet>

namespace qm {

QStringList uniquePaths(const QStringList& paths) {
    QStringList unique;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        unique << path;
    }
    return unique;
}

namespace {

// Trailing slashes off, the root itself kept.
QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString parentFolderText(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QStringLiteral("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    // Trimmed again because in "a//b" the last slash is at 2, which leaves "a/", and that becomes
    // "a".
    return withoutTrailingSlashes(trimmed.left(slash));
}

bool sharesOneFolder(const QStringList& paths) {
    QSet<QString> parents;
    for (const QString& path : paths)
        parents.insert(parentFolderText(path));
    // Bare names all map to "", so a list of bare names counts as one folder.
    return parents.size() == 1;
}

} // namespace qm
