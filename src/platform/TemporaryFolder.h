#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The folder for temporary files: $TMPDIR when it names an absolute, existing
// folder this process may write into, else "/tmp". Never empty: a relative or
// missing $TMPDIR would otherwise make paths relative to the working folder
// or, as an empty text, to "/".
QString temporaryFolder();
// The same for a given $TMPDIR value (empty when unset).
QString temporaryFolderFor(const QString& tmpdir);
// The same for the TMPDIR of an environment ("NAME=value" entries).
QString temporaryFolderIn(const QStringList& environment);

// Whether `path` is an absolute, existing folder this process may write into
// and enter.
bool isUsableFolder(const QString& path);

} // namespace qm
