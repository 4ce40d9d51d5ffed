/*
 * Shortens paths to the "~" form against a home folder. The home text first loses its trailing
 * slashes. A plain text prefix test, which requires a slash right after the prefix, then decides
 * whether the path lies below the home.
 */
#include "cleanup/HomePaths.h"

namespace qm {

const QString kNeedsAdmin = QStringLiteral("Needs admin");
const QString kOutsideHomeReason = QStringLiteral(
    "This is outside your home folder. Quillmoor uses your administrator password only for a few "
    "known places, and this isn't one of them.");

bool insideHome(QStringView path, QStringView home) {
    // With home "/home/alice", the path "/home/alicex" fails the slash test at index 11.
    return path.size() > home.size() && path.startsWith(home) && path[home.size()] == u'/';
}

QString homeWithoutTrailingSlashes(QStringView home) {
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    return home.toString();
}

QString homeRelative(QStringView path, QStringView wholeHome) {
    const QString home = homeWithoutTrailingSlashes(wholeHome);
    // With no home known there is nothing to shorten against: "~" would
    // stand for a folder nobody named.
    if (home.isEmpty())
        return path.toString();
    if (path == home)
        return QStringLiteral("~");
    if (insideHome(path, home))
        return QStringLiteral("~") + path.mid(home.size()).toString();
    return path.toString();
}

} // namespace qm
