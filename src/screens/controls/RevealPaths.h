#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The non-empty paths, each at its first occurrence, in input order; equal
// means the exact same text (no slash or case folding).
QStringList uniquePaths(const QStringList& paths);

// The path without its last component: "/a/b/c" and "/a/b/c/" give "/a/b",
// "/a" gives "/", a bare name gives "".
QString parentFolderText(const QString& path);

// Whether every path lies directly in the same folder; false for no paths,
// true for one.
bool sharesOneFolder(const QStringList& paths);

} // namespace qm
