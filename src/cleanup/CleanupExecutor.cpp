/*
 * Carries out a cleanup. Every item becomes exactly one record entry: tools and permanent
 * deletions that wait for nothing go first, then the rest, then the items that wait for another
 * (onlyAfter), which are kept unless that one ended done or already gone. Each path is checked
 * against the path rule, the home and its type before it is trashed, emptied or removed, and what
 * only the administrator may do is gathered and run in one batch per round. The constructor fills
 * every hook Options left empty with a default, and paths inside the home are looked at through
 * folders opened beneath it without following links.
 */
#include "cleanup/CleanupExecutor.h"

#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "cleanup/SafeRemoval.h"
#include "platform/AppImageFile.h"
#include "platform/FolderBeneath.h"
#include "platform/TrashMover.h"
#include "support/ErrnoText.h"
#include "support/PathText.h"
#include "support/Saturating.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace qm {

namespace {

using Kind = CleanupItem::Disposal::Kind;
using Operation = AdminRunner::Operation;
using Outcome = CleanupRecord::Outcome;
using PathType = CleanupExecutor::PathType;

const QString kSnapshotText =
    QStringLiteral("These snapshot dates don't look right, so nothing was deleted.");
const QString kAdminLeftSomethingText =
    QStringLiteral("Some of it couldn't be removed, even with your password.");
const QString kSnapshotCommand = QStringLiteral("tmutil.delete_local_snapshots");
const QString kInexactHomeText =
    QStringLiteral("Your home folder\u2019s path isn\u2019t valid UTF-8, so Quillmoor won\u2019t "
                   "touch anything in it.");

// A replacement character stands for a byte that wasn't UTF-8: written back
// it is other bytes, and names another file.
bool inexact(const QString& path) {
    return path.contains(QChar::ReplacementCharacter);
}

// ENOTDIR also counts as gone: a component on the way is not a folder, so nothing can be at the
// path.
bool goneError(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// ELOOP comes from a link met where links aren't followed, so it reads as a link; any other error
// is unreadable, with the system's text for it.
PathType typeFromError(int error, const QString& path) {
    if (goneError(error))
        return {PathType::Kind::Gone, {}};
    if (error == ELOOP)
        return {PathType::Kind::Link, {}};
    return {PathType::Kind::Unreadable,
            QStringLiteral("\u201c%1\u201d couldn't be read: %2.")
                .arg(shortPathText(path), QString::fromStdString(errnoText(error)))};
}

PathType typeFromMode(mode_t mode) {
    if (S_ISLNK(mode))
        return {PathType::Kind::Link, {}};
    if (S_ISDIR(mode))
        return {PathType::Kind::Folder, {}};
    return {PathType::Kind::Other, {}};
}

// A tool item whose paths are measured around its command.
bool measuredTool(const CleanupItem& item) {
    // The snapshot command goes to the administrator instead, and a tool with no paths has nothing
    // to measure.
    const auto* tool = item.disposal.asRunTool();
    return tool && tool->command != kSnapshotCommand && !item.paths.isEmpty();
}

// For example, the items [trash A, tool B, C waiting for A] run as B, A, C.
bool runsFirst(const CleanupItem& item) {
    const Kind kind = item.disposal.kind();
    return !item.onlyAfter && (kind == Kind::RunTool || kind == Kind::DeleteForGood);
}

// What an item that waits for another is told when that one isn't done:
// the app it belongs to is still there, so it stays as it is.
CleanupRecord::Entry kept(const CleanupItem& item, const CleanupRecord::Entry* app) {
    // The outcome is a failure, so anything waiting on this item is kept in turn.
    const QString what = app && !app->name.isEmpty() ? app->name : QStringLiteral("the app");
    return {item.id,
            item.name,
            item.detail,
            item.bytes,
            item.disposal,
            Outcome::failed(QStringLiteral("Kept because ") + what +
                            QStringLiteral(" is still there."))};
}

const QString kNotTheAppText =
    QStringLiteral("This is no longer the app Quillmoor found, so it was left alone.");

// An AppImage's item still names the file it was made for, and that file is
// still an AppImage; one that is gone is left to the usual checks.
bool sameAppImage(const CleanupItem& item, const QString& home) {
    const CleanupItem::SameFile& want = *item.appImage;
    // An inode of 0 means no identity was recorded, and an item without exactly one path can't be
    // matched, so both are refused.
    if (item.paths.size() != 1 || want.inode == 0)
        return false;
    // When identity yields a file, both device and inode must match; otherwise the item goes on
    // only if nothing is at the path, and the path loop then counts it as gone.
    if (const auto file = AppImageFile::identity(home, item.paths.front()))
        return file->device == want.device && file->inode == want.inode;
    return CleanupExecutor::pathType(item.paths.front(), home).kind == PathType::Kind::Gone;
}

bool doneOrGone(const Outcome& outcome) {
    return outcome.kind == Outcome::Kind::Done || outcome.kind == Outcome::Kind::AlreadyGone;
}

} // namespace

const QString CleanupExecutor::kLinkText =
    QStringLiteral("It's a link to somewhere else, so it was left alone.");

CleanupExecutor::CleanupExecutor(QString home, const Platform& platform,
                                 std::shared_ptr<const Clock> clock, Options options)
    : home_(std::move(home)), platform_(&platform), trash_(std::move(options.trash)),
      moveToTrash_(std::move(options.moveToTrash)), runTool_(std::move(options.runTool)),
      runAdmin_(std::move(options.runAdmin)), facts_(std::move(options.facts)),
      clock_(std::move(clock)) {
    // The default hooks below capture the clock, so it must exist before they are built.
    if (!clock_)
        throw std::invalid_argument("CleanupExecutor needs a clock");
    // "/home/u/" becomes "/home/u" while "/" stays, so the Trash lookup and every hook get one
    // spelling of the home.
    while (home_.size() > 1 && home_.endsWith(u'/'))
        home_.chop(1);
    if (trash_.isEmpty())
        trash_ = platform.trashFolder(home_);
    // The defaults keep copies of home and Trash and a pointer to the platform, which must
    // therefore outlive the executor.
    if (!moveToTrash_)
        moveToTrash_ = [home = home_, trash = trash_, clock = clock_](const QString& path) {
            TrashMover(home, trash, *clock).moveToTrash(path);
        };
    if (!runTool_)
        runTool_ = [home = home_, profile = platform_](const ToolCommand& command) {
            return runToolCommand(command, home, *profile);
        };
    if (!runAdmin_)
        runAdmin_ = [profile = platform_, home = home_](const QList<Operation>& operations) {
            AdminRunner::RunSettings settings;
            settings.home = home;
            return AdminRunner::run(operations, *profile, settings);
        };
    if (!facts_.type)
        facts_.type = [home = home_](const QString& path) { return pathType(path, home); };
    if (!facts_.exists)
        facts_.exists = &somethingAt;
    if (!facts_.hasEntries)
        facts_.hasEntries = &folderHasEntries;
}

CleanupRecord CleanupExecutor::run(const QList<CleanupItem>& items,
                                   const Progress& progress) const {
    QList<const CleanupItem*> order;
    order.reserve(items.size());
    for (const CleanupItem& item : items)
        if (runsFirst(item))
            order << &item;
    for (const CleanupItem& item : items)
        if (!runsFirst(item) && !item.onlyAfter)
            order << &item;
    // After everything they could wait for.
    for (const CleanupItem& item : items)
        if (item.onlyAfter)
            order << &item;

    // One HeldPlace per path of the measured tools, built before any item runs; a path named by
    // two tools is held once.
    ToolCache cache;
    for (const CleanupItem* item : order)
        if (measuredTool(*item))
            for (const QString& path : item->paths)
                if (!cache.held.contains(path))
                    cache.held.emplace(path, HeldPlace(home_, path));
    QList<CleanupRecord::Entry> entries;
    // Pairs an entry's index with the administrator operations its item left, so the batch's
    // result can be laid back on each entry.
    QList<std::pair<qsizetype, QList<Operation>>> pending;
    // Items whose prerequisite waits for the administrator: decided after it.
    QList<std::pair<qsizetype, const CleanupItem*>> waiting;
    // Returns the first entry with that id, or -1 when no item with it has run yet.
    const auto entryOf = [&](const QString& id) -> qsizetype {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].itemID == id)
                return i;
        return -1;
    };
    const auto isPending = [&](qsizetype index) {
        return std::any_of(pending.begin(), pending.end(),
                           [&](const auto& entry) { return entry.first == index; });
    };
    for (const CleanupItem* item : order) {
        const qsizetype before = item->onlyAfter ? entryOf(*item->onlyAfter) : -1;
        // A prerequisite still waiting on the administrator gets this item a placeholder "kept"
        // entry that holds its slot; a missing prerequisite, or one not done or gone, keeps the
        // item; otherwise it is cleaned now.
        if (item->onlyAfter && before >= 0 && isPending(before)) {
            waiting.append({entries.size(), item});
            entries.append(kept(*item, &entries[before]));
        } else if (item->onlyAfter && (before < 0 || !doneOrGone(entries[before].outcome))) {
            entries.append(kept(*item, before >= 0 ? &entries[before] : nullptr));
        } else {
            Cleaned cleaned = clean(*item, cache);
            // Operations are only collected here; they all go to runAdmin_ in one call after the
            // loop.
            if (!cleaned.operations.isEmpty())
                pending.append({entries.size(), std::move(cleaned.operations)});
            entries.append(std::move(cleaned.entry));
        }
        // The count includes kept entries, so progress grows by one per item.
        if (progress)
            progress(static_cast<int>(entries.size()));
    }

    if (!pending.isEmpty()) {
        QList<Operation> all;
        for (const auto& [index, operations] : pending)
            all += operations;
        // The result speaks for the batch as a whole, so adminOutcome checks each entry's own
        // operations to tell which left something behind.
        const std::optional<AdminRunner::Failure> result = runAdmin_(all);
        for (const auto& [index, operations] : pending)
            entries[index].outcome = adminOutcome(entries[index].outcome, result, operations);
    }
    // Now that the administrator's part is known, the items that waited for it.
    QList<std::pair<qsizetype, QList<Operation>>> later;
    // An item whose prerequisite didn't end done or gone keeps its placeholder; the others are
    // cleaned now into the slot reserved for them.
    for (const auto& [index, item] : waiting) {
        const qsizetype before = entryOf(*item->onlyAfter);
        if (!doneOrGone(entries[before].outcome))
            continue;
        Cleaned cleaned = clean(*item, cache);
        if (!cleaned.operations.isEmpty())
            later.append({index, std::move(cleaned.operations)});
        entries[index] = std::move(cleaned.entry);
    }
    // Operations of the items that waited need a second call, as they could only be gathered once
    // the first call had finished.
    if (!later.isEmpty()) {
        QList<Operation> all;
        for (const auto& [index, operations] : later)
            all += operations;
        const std::optional<AdminRunner::Failure> result = runAdmin_(all);
        for (const auto& [index, operations] : later)
            entries[index].outcome = adminOutcome(entries[index].outcome, result, operations);
    }
    return CleanupRecord::make(clock_->now(), std::move(entries));
}

CleanupExecutor::Cleaned CleanupExecutor::clean(const CleanupItem& item, ToolCache& cache) const {
    // Every path's failure message is kept, but the outcome shows only the first; removed and gone
    // count paths.
    QStringList failures;
    int removed = 0;
    int gone = 0;
    QList<Operation> operations;
    // What the removals here freed, or what the items moved to the Trash
    // hold there, measured: the scan's figure may be old, an emptied folder
    // kept in place frees nothing of its own, and a file with a name left
    // outside frees nothing.
    qint64 freed = 0;

    if (inexact(home_)) {
        // Tools are looked for in the home too: with the wrong one, another
        // account's programs would run.
        failures << kInexactHomeText;
    } else if (item.appImage && !sameAppImage(item, home_)) {
        failures << kNotTheAppText;
    } else if (const auto* tool = item.disposal.asRunTool()) {
        // Every other tool is run and measured by cleanWithTool and has no administrator part.
        if (tool->command != kSnapshotCommand)
            return {cleanWithTool(item, cache), {}};
        for (const QString& name : tool->arguments.value_or(QStringList()))
            operations << Operation::deleteLocalSnapshot(name);
        // With no snapshot names, or with any operation the runner disallows, no operation is kept
        // and the whole item fails.
        const bool allowed =
            !operations.isEmpty() &&
            std::all_of(operations.begin(), operations.end(), [&](const Operation& operation) {
                return AdminRunner::isAllowed(operation, *platform_, home_);
            });
        if (!allowed) {
            operations.clear();
            failures << kSnapshotText;
        }
    } else {
        const Kind kind = item.disposal.kind();
        for (const QString& path : item.paths) {
            // Each path is judged on its own: a refused or failed path adds its message and the
            // loop moves on to the next.
            if (const std::optional<Refusal> refusal = refusalReason(path, *platform_)) {
                failures << refusal->message;
                continue;
            }
            std::optional<Operation> pendingOperation;
            // Outside the home, only a non-manual item on a platform with administrator operations
            // gets one: DeleteForGood empties the folder, anything else moves it to a destination
            // freeDestination picks in the platform's Trash folder.
            if (!insideHome(path, home_)) {
                // Only the administrator could clean it, and only in a few known places.
                if (kind != Kind::Manual && platform_->hasAdminOperations) {
                    pendingOperation = kind == Kind::DeleteForGood
                                           ? Operation::emptyFolder(path)
                                           : Operation::moveToTrash(
                                                 path, AdminRunner::freeDestination(
                                                           path, platform_->trashFolder(home_)));
                }
                if (!pendingOperation ||
                    !AdminRunner::isAllowed(*pendingOperation, *platform_, home_)) {
                    failures << kOutsideHomeReason;
                    continue;
                }
            }
            const PathType type = facts_.type(path);
            if (type.kind == PathType::Kind::Gone) {
                ++gone;
                continue;
            }
            if (type.kind == PathType::Kind::Unreadable) {
                failures << type.error;
                continue;
            }
            if (type.kind == PathType::Kind::Link) {
                failures << kLinkText;
                continue;
            }
            if (const auto* manual = item.disposal.asManual()) {
                failures << manual->reason;
                continue;
            }
            // The move is first tried by this process; only when it throws does a path outside the
            // home fall back to the administrator's move.
            if (kind == Kind::MoveToTrash) {
                // Measured where it went: what emptying the Trash would free.
                const HeldPlace place = HeldPlace::unmeasured(home_, path);
                try {
                    moveToTrash_(path);
                    ++removed;
                    freed = saturatingAdd(freed, place.bytesHeld());
                } catch (const Error& error) {
                    if (pendingOperation)
                        operations << *pendingOperation;
                    else
                        failures << error.message();
                }
                continue;
            }
            // Other kinds outside the home go to the administrator without being tried here.
            if (pendingOperation) {
                operations << *pendingOperation;
                continue;
            }
            const HeldPlace place(home_, path);
            try {
                // A folder is emptied and stays in place; anything else is removed.
                if (type.kind == PathType::Kind::Folder) {
                    emptyFolder(path);
                    ++removed;
                } else if (removeItem(home_, path, *platform_)) {
                    ++removed;
                } else {
                    ++gone; // went between the look and the removal
                }
            } catch (const PartialDeletion& partial) {
                // Something went, so the item can end partly cleaned instead of failed.
                ++removed;
                failures << partial.firstError().message();
            } catch (const Error& error) {
                failures << error.message();
            }
            freed = saturatingAdd(freed, place.bytesFreed());
        }
    }

    // Any failure gives partly when a path was removed, else failed, with the first message; with
    // no failure and nothing removed or pending, a gone path gives already gone. For example 0
    // removed and 2 gone is already gone, while 1 removed and 1 gone is done.
    Outcome outcome = Outcome::done();
    if (!failures.isEmpty())
        outcome =
            removed > 0 ? Outcome::partly(failures.first()) : Outcome::failed(failures.first());
    else if (removed == 0 && operations.isEmpty() && gone > 0)
        outcome = Outcome::alreadyGone();
    // Only where every path was handled here: the administrator's
    // operations are not measured.
    const Kind kind = item.disposal.kind();
    const bool measured = (kind == Kind::DeleteForGood || kind == Kind::MoveToTrash) &&
                          removed > 0 && operations.isEmpty() && !inexact(home_);

    return {
        {item.id, item.name, item.detail, measured ? freed : item.bytes, item.disposal, outcome},
        operations};
}

void CleanupExecutor::emptyFolder(const QString& folder) const {
    qm::emptyFolder(home_, folder, *platform_);
}

CleanupRecord::Outcome
CleanupExecutor::adminOutcome(const Outcome& outcome,
                              const std::optional<AdminRunner::Failure>& result,
                              const QList<Operation>& operations) const {
    std::optional<QString> text;
    if (!result) {
        // Even without a batch failure, each operation is checked: an emptied folder must have no
        // entries left, and a moved path must be gone with something at its destination. Snapshot
        // deletions aren't checked.
        for (const Operation& operation : operations) {
            bool left = false;
            switch (operation.kind) {
            case Operation::Kind::EmptyFolder:
                left = facts_.hasEntries(operation.path);
                break;
            case Operation::Kind::MoveToTrash:
                // The move also fails quietly when a folder appeared at the
                // destination: the item then went into that folder.
                left = facts_.type(operation.path).kind != PathType::Kind::Gone ||
                       !facts_.exists(operation.destination);
                break;
            case Operation::Kind::DeleteLocalSnapshot:
                break;
            }
            if (left) {
                text = kAdminLeftSomethingText;
                break;
            }
        }
    } else {
        switch (result->kind) {
        case AdminRunner::Failure::Kind::NotAllowed:
            text = QStringLiteral("Quillmoor doesn't use your password for ") + result->text + u'.';
            break;
        case AdminRunner::Failure::Kind::Failed:
            text = QStringLiteral("It couldn't be cleaned with your password. ") + result->text;
            break;
        case AdminRunner::Failure::Kind::Cancelled:
            text = QStringLiteral("You cancelled the password prompt, so this wasn't cleaned.");
            break;
        }
    }
    // The administrator's text turns only a done or already gone entry into a failure; an entry
    // that was already partly cleaned or failed keeps its own message.
    if (text && (outcome.kind == Outcome::Kind::Done || outcome.kind == Outcome::Kind::AlreadyGone))
        return Outcome::failed(*text);
    return outcome;
}

void CleanupExecutor::trashItem(const QString& path) const {
    TrashMover(home_, trash_, *clock_).moveToTrash(path);
}

PathType CleanupExecutor::pathType(const QString& path, const QString& home) {
    if (inexact(home))
        return {PathType::Kind::Unreadable, kInexactHomeText};
    if (inexact(path))
        return {PathType::Kind::Unreadable, inexactPathRefusal().message};
    struct stat info {};
    if (!insideHome(path, home)) {
        // Only reached for the administrator's few places, which its script
        // names by path anyway.
        if (::fstatat(AT_FDCWD, QFile::encodeName(path).constData(), &info, AT_SYMLINK_NOFOLLOW) !=
            0)
            return typeFromError(errno, path);
        return typeFromMode(info.st_mode);
    }
    QByteArray relative;
    // A path that can't be made relative to the home reads as unreadable, with the system's text
    // for EINVAL.
    if (!relativeBeneath(QFile::encodeName(home), QFile::encodeName(path), &relative))
        return typeFromError(EINVAL, path);
    // A final slash names a folder: anything else there counts as gone, as
    // the system would say.
    const bool folderOnly = relative.endsWith('/');
    while (relative.endsWith('/'))
        relative.chop(1);
    // "a/b/c" splits into parent "a/b" and name "c"; a bare "c" gives an empty parent.
    const qsizetype slash = relative.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray() : relative.left(slash);
    const QByteArray name = relative.mid(slash + 1);
    const OpenedFolder base = openBaseFolder(QFile::encodeName(home));
    if (base.error != 0)
        return typeFromError(base.error, path);
    // A link anywhere on the way counts as a link: following it could lead
    // out of the home folder.
    const OpenedFolder folder = openFolderBeneath(base.fd.get(), parent);
    if (folder.error != 0)
        return typeFromError(folder.error, path);
    // The last component isn't followed either, so a link there is reported as a link, not as its
    // target.
    if (::fstatat(folder.fd.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return typeFromError(errno, path);
    const PathType type = typeFromMode(info.st_mode);
    // For example "notes.txt/" naming a file reads as gone, since ENOTDIR maps to Gone.
    if (folderOnly && type.kind == PathType::Kind::Other)
        return typeFromError(ENOTDIR, path);
    return type;
}

bool CleanupExecutor::somethingAt(const QString& path) {
    struct stat info {};
    // lstat doesn't follow links, so a dangling link at the destination still counts as something
    // there.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool CleanupExecutor::folderHasEntries(const QString& folder) {
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    // A folder that can't be opened counts as empty, so adminOutcome then sees nothing left in it.
    if (!listing)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        // Only "." and ".." are skipped: a hidden file counts as an entry.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        found = true;
        break;
    }
    ::closedir(listing);
    return found;
}

} // namespace qm
