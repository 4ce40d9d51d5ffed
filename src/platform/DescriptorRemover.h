#pragma once

#include "platform/FolderBeneath.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qm {

// What one removal did.
struct RemovalReport {
    // Entries removed, counted at every depth (files, links and folders).
    std::int64_t removed = 0;
    // The first failure: an errno value (0 when none) and the path it concerns.
    int firstError = 0;
    QByteArray firstErrorPath;
    // The target itself was not there (ENOENT or ENOTDIR on the way to it).
    bool alreadyGone = false;

    bool succeeded() const { return firstError == 0; }
    // Something was removed, but not everything.
    bool partial() const { return firstError != 0 && removed > 0; }
    // The first failure as a sentence a person may read; empty when none.
    QString errorText() const;
};

// Removes files and folder trees below one trusted base folder (the home, or
// the Trash's files/ folder, which may lie outside it), by descriptor: the
// parent of a target is reached from the base without following any link,
// every entry is removed with unlinkat on its parent's descriptor, links are
// removed as links, and a folder on another file system (a mount point, bind
// mounts included) is never entered. Only ENOENT and ENOTDIR count as already
// gone; every other failure is kept, and the removal goes on with the rest.
// Holds no state beyond its settings; safe to use from any thread.
class DescriptorRemover {
public:
    explicit DescriptorRemover(QByteArray base, Resolution resolution = Resolution::Automatic);
    explicit DescriptorRemover(const QString& base, Resolution resolution = Resolution::Automatic);

    // Removes the file, link or whole folder at `path`, an absolute path
    // strictly below the base, staying on the file system of its parent.
    RemovalReport remove(const QByteArray& path) const;
    RemovalReport remove(const QString& path) const;

    // Removes every entry of the folder at `path` (the base itself or a folder
    // below it); the folder stays. Entries on other file systems are left.
    // When the folder can't be opened or listed, `firstError` says why and
    // nothing is removed.
    RemovalReport empty(const QByteArray& path) const;
    RemovalReport empty(const QString& path) const;

    const QByteArray& base() const { return base_; }

private:
    QByteArray base_;
    Resolution resolution_;
};

} // namespace qm
