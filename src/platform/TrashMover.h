#pragma once

#include "platform/FolderBeneath.h"
#include "support/Clock.h"

#include <QDateTime>
#include <QString>

namespace qm {

// Moves files and folders into a Trash folder laid out as desktops share it:
// the item goes to files/NAME and its record to info/NAME.trashinfo, holding
// the original path (percent-encoded) and the deletion time in local time
// without a zone. A taken name gets a free one ("stem 2.ext", from 2; a
// dangling link counts as taken): the record is created with O_EXCL first and
// the item is moved with RENAME_NOREPLACE, so nothing already there is ever
// replaced. The item's parent is reached from `home` without following links.
// Nothing is ever copied: a move to another file system is refused. Only
// absolute paths are used, so the working directory never plays a part.
class TrashMover {
public:
    // `home`: the trusted folder the items lie in. `trash`: the Trash folder
    // (files/ and info/ are made inside it when missing, 0700). `clock` dates
    // the records (written in local time); it must outlive the mover.
    TrashMover(QString home, QString trash, const Clock& clock,
               Resolution resolution = Resolution::Automatic);

    // Moves the file, link or folder at `path` (strictly inside `home`) into
    // the Trash and returns the name it got in files/. Throws qm::Error with
    // a sentence a person may read; on failure the item stays where it was
    // and no record is left behind.
    QString moveToTrash(const QString& path) const;

    // The contents of a record for `path` deleted at `deletedAt`.
    static QByteArray trashInfo(const QString& path, const QDateTime& deletedAt);

private:
    QString home_;
    QString trash_;
    Resolution resolution_;
    const Clock& clock_;
};

} // namespace qm
