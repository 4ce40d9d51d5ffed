#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qm {

// Writes `data` to `path` so that a reader sees either the old file or the
// whole new one: a private temporary file in the same folder (O_EXCL, 0600),
// fsync, rename over the target, fsync of the folder. A missing folder is
// created 0700 (with its parents). Throws qm::Error when anything fails; the
// old file is then left as it was and no temporary file remains.
void writeFileAtomically(const QString& path, QByteArrayView data);

// The same inside the open folder `folderFd`, for a plain `name`: the folder
// is never looked up by path again, so a folder swapped meanwhile doesn't
// count. `shownPath` names the file in the error text.
void writeFileAtomicallyIn(int folderFd, const QByteArray& name, QByteArrayView data,
                           const QString& shownPath);

// Creates `folder` and its missing parents; the folders it creates get mode
// 0700. Throws qm::Error when the folder can't be made.
void makePrivateFolder(const QString& folder);

} // namespace qm
