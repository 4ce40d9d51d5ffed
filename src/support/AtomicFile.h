#pragma once

#include <QByteArrayView>
#include <QString>

namespace qm {

// Writes `data` to `path` so that a reader sees either the old file or the
// whole new one: a private temporary file in the same folder (O_EXCL, 0600),
// fsync, rename over the target, fsync of the folder. A missing folder is
// created 0700 (with its parents). Throws qm::Error when anything fails; the
// old file is then left as it was and no temporary file remains.
void writeFileAtomically(const QString& path, QByteArrayView data);

// Creates `folder` and its missing parents; the folders it creates get mode
// 0700. Throws qm::Error when the folder can't be made.
void makePrivateFolder(const QString& folder);

} // namespace qm
