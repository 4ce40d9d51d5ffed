#pragma once

#include "platform/FolderBeneath.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

// What one removal did.
struct RemovalReport {
    // Entries removed, counted at every depth (files, links and folders).
    std::int64_t removed = 0;
    // The first failure: an errno value (0 when none) and the path it concerns.
    // ESTALE says a folder changed while it was being removed.
    int firstError = 0;
    QByteArray firstErrorPath;
    // The target itself was not there: ENOENT or ENOTDIR on the way to it,
    // with no link passed.
    bool alreadyGone = false;
    // The entries kept on purpose (see DescriptorRemover::setKeep), with the
    // reason the keep gave; the folders that hold them stay too, and are
    // neither listed here nor failures.
    struct Kept {
        QByteArray path;
        QString why;
    };
    std::vector<Kept> kept;

    bool succeeded() const { return firstError == 0; }
    // Something was removed, but not everything.
    bool partial() const { return firstError != 0 && removed > 0; }
    // The first failure as a sentence a person may read (a long path keeps
    // its first and last 200 characters); empty when none.
    QString errorText() const;
};

// Removes files and folder trees below one trusted base folder (the home, or
// the Trash's files/ folder, which may lie outside it), by descriptor: the
// parent of a target is reached from the base without following any link,
// every entry is removed with unlinkat on its parent's descriptor, links are
// removed as links, and a folder on another file system (a mount point, bind
// mounts included) is never entered. Only ENOENT and ENOTDIR with no link on
// the way count as already gone; every other failure is kept, and the removal
// goes on with the rest.
//
// A tree of any depth is removed with at most `descriptorBudget` folders held
// open: past it, a folder is opened again by name from the nearest one held,
// and must be the very folder it was (same device and inode), else the rest
// of that tree is left. Holds no state beyond its settings; safe to use from
// any thread.
class DescriptorRemover {
public:
    static constexpr int kDescriptorBudget = 64;

    // Asked about each name a removal meets, the target's own included,
    // before the entry is touched: a non-empty answer (why) keeps the entry
    // and everything in it, and the folders that hold it up to the target.
    // Asked as the walk goes, so an entry that appeared since any earlier
    // look is asked about too.
    using Keep = std::function<QString(const QByteArray& name)>;

    explicit DescriptorRemover(QByteArray base, Resolution resolution = Resolution::Automatic);
    // A path holding U+FFFD (a byte that wasn't UTF-8) names another file: it
    // is refused with EINVAL, the base as well.
    explicit DescriptorRemover(const QString& base, Resolution resolution = Resolution::Automatic);

    // Folders held open at most while removing one tree (2 at the least).
    void setDescriptorBudget(int budget) { budget_ = budget < 2 ? 2 : budget; }
    // What the removals keep; none by default.
    void setKeep(Keep keep) { keep_ = std::move(keep); }

    // Removes the file, link or whole folder at `path`, an absolute path
    // strictly below the base, staying on the file system of its parent.
    RemovalReport remove(const QByteArray& path) const;
    RemovalReport remove(const QString& path) const;

    // Removes the entry `name` (one plain component) of the folder open at
    // `folderFd`, whose path `folderPath` only names it in the report; the
    // base plays no part. For callers that hold the folder open already.
    RemovalReport removeAt(int folderFd, const QByteArray& folderPath,
                           const QByteArray& name) const;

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
    int budget_ = kDescriptorBudget;
    Keep keep_;
    bool inexact_ = false; // the base came as text holding U+FFFD
};

} // namespace qm
