#pragma once

#include "cleanup/AdminRunner.h"
#include "cleanup/CleanupItem.h"
#include "cleanup/CleanupRecord.h"
#include "cleanup/HeldPlace.h"
#include "cleanup/PartialDeletion.h"
#include "cleanup/ToolCommand.h"
#include "platform/Platform.h"
#include "support/Clock.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qm {

// Carries out picked cleanup items: the only place that deletes, moves to the
// Trash, runs tool commands or asks for the administrator password. Every path
// is judged again before it is touched (the path rule, the home folder, what
// is there now), because the disk may have changed since the scan and items
// may come from a plan. Nothing is thrown to the caller: each item ends with
// an outcome, whose text the user reads in the history.
//
// Inside the home folder nothing is reached through a symbolic link: the
// parent of a path is opened from the home folder without following links,
// and removal works on descriptors below it, never leaving the file system.
//
// A value made for one cleanup; its fields never change, so run() may be
// called on any thread (and must not be on the main one: it blocks while
// tools and the administrator script run).
class CleanupExecutor {
public:
    // What running one tool command gave.
    struct ToolOutcome {
        enum class Kind { Ran, NotInstalled, Failed };

        Kind kind = Kind::Ran;
        QString message; // why it failed; empty for the other cases

        static ToolOutcome ran() { return {Kind::Ran, {}}; }
        static ToolOutcome notInstalled() { return {Kind::NotInstalled, {}}; }
        static ToolOutcome failed(QString message) { return {Kind::Failed, std::move(message)}; }

        bool operator==(const ToolOutcome&) const = default;
    };

    // Some but not all entries of a folder could be removed.
    using PartialDeletion = qm::PartialDeletion;

    // Finds the executable of a tool by its file name; nothing when the tool
    // isn't installed.
    using Locator = std::function<std::optional<QString>(const QString& tool)>;

    // The three actions; each may be called from any thread.
    // Moves the file or folder at a path to the user's Trash; throws qm::Error.
    using MoveToTrash = std::function<void(const QString& path)>;
    using RunTool = std::function<ToolOutcome(const ToolCommand& command)>;
    // Nothing on success.
    using RunAdmin = std::function<std::optional<AdminRunner::Failure>(
        const QList<AdminRunner::Operation>& operations)>;

    // Called after each item with the number of items handled so far, on the
    // thread of run(), which does not wait for anything it starts.
    using Progress = std::function<void(int handled)>;

    // What is at a path now, read without following a link.
    struct PathType {
        enum class Kind {
            Gone,       // nothing there (the path or a folder on the way is missing)
            Link,       // a symbolic link, or a link on the way inside the home folder
            Folder,     // a real folder
            Other,      // a file or another kind of entry
            Unreadable, // it can't be told; `error` says why
        };
        Kind kind = Kind::Gone;
        QString error;
        bool operator==(const PathType&) const = default;
    };

    // The executor's reads of the disk, apart from removing and moving. Empty
    // members mean the real reads; tests fake them for places this machine
    // doesn't have.
    struct FileFacts {
        // What is at the path (inside the home folder: reached from it
        // without following links).
        std::function<PathType(const QString& path)> type;
        // Something (a dangling link included) is at exactly this path.
        std::function<bool(const QString& path)> exists;
        // The folder can be listed and holds at least one entry.
        std::function<bool(const QString& folder)> hasEntries;
    };

    struct Options {
        // The Trash folder the default move uses; empty means the profile's
        // Trash of the home folder.
        QString trash;
        // Empty actions mean the program's own: trashItem, runToolCommand
        // (tools found in the home folder) and AdminRunner::run.
        MoveToTrash moveToTrash;
        RunTool runTool;
        RunAdmin runAdmin;
        FileFacts facts;
    };

    // `home`: the user's home folder (the program passes the real one); a
    // path lies inside it when it begins with `home` and "/". `clock` dates
    // the record and the Trash's records of the default move (the program
    // passes the model's clock); null is refused with std::invalid_argument.
    CleanupExecutor(QString home, const Platform& platform, std::shared_ptr<const Clock> clock,
                    Options options = {});

    // Cleans `items`: first those run by a tool or deleted for good, then
    // those moved to the Trash or left to the user, then those that wait for
    // another item (`onlyAfter`), each part in the given order; every
    // distinct tool command line runs at most once; the operations that need
    // the administrator are run together at the end, behind one password
    // prompt, and an item waiting for one of them is cleaned after it. An
    // item whose awaited item isn't done (or already gone) is kept, with an
    // outcome that says so. The record's entries are in that order and its
    // date is taken when all is done.
    CleanupRecord run(const QList<CleanupItem>& items, const Progress& progress = {}) const;

    // An entry's outcome after the administrator run: `result` of the run
    // and the entry's own operations, tested again where they can be.
    CleanupRecord::Outcome adminOutcome(const CleanupRecord::Outcome& outcome,
                                        const std::optional<AdminRunner::Failure>& result,
                                        const QList<AdminRunner::Operation>& operations) const;

    // The default move: into the Trash folder, with its record. Throws qm::Error.
    void trashItem(const QString& path) const;

    // The default way of running one tool command: find the tool (through
    // `locate`, by default ToolCommand::locate in `home`), check that the
    // Docker engine answers when the command needs it, run it and read the
    // outcome from its status and output. The tool runs in `home`, whatever
    // folder this program was started from. Blocks for up to the command's
    // limit plus the grace.
    static ToolOutcome runToolCommand(const ToolCommand& command, const QString& home,
                                      const Platform& platform, const Locator& locate = {},
                                      const QString& logFolder = temporaryFolder());

    // The real reads of FileFacts for paths inside `home`.
    static PathType pathType(const QString& path, const QString& home);
    static bool somethingAt(const QString& path);
    static bool folderHasEntries(const QString& folder);

    const QString& home() const { return home_; }
    const Platform& platform() const { return *platform_; }

private:
    // ---- the steps of a run (tool items in CleanupExecutorTools.cpp) ----

    // What one run knows of its tool commands.
    struct ToolCache {
        // Outcomes by command line (the id and the arguments joined with NUL).
        std::map<QString, ToolOutcome> outcomes;
        // The tool items' paths, held and measured before any command ran,
        // so an item whose command already ran for another item still
        // counts what that run freed, and a cache the command only moved
        // (elsewhere, or behind a link) counts as still there.
        std::map<QString, HeldPlace> held;
    };

    struct Cleaned {
        CleanupRecord::Entry entry;
        QList<AdminRunner::Operation> operations; // left for the administrator run
    };

    // One item: its entry and the administrator operations it needs.
    Cleaned clean(const CleanupItem& item, ToolCache& cache) const;

    // A tool item's entry. Its outcome and bytes come from measuring its
    // paths before and after the command, not from the command's status:
    // nothing freed is a failure of a command meant to remove all of it, and
    // done for a prune that found nothing unused; some freed is done with the
    // bytes that went, or partly done when a command that empties its whole
    // cache left some (what a prune keeps is kept on purpose). An item
    // without paths keeps the command's own word and the item's figure; one
    // whose paths held nothing keeps the command's word. A Flatpak's
    // uninstall counts what left its whole installation.
    CleanupRecord::Entry cleanWithTool(const CleanupItem& item, ToolCache& cache) const;

    // The tool part of an item: nothing when it succeeded, else its outcome
    // (failed, or partly when the fallback emptied some of the cache folders).
    // A command that may empty its cache folders itself does so when its tool
    // is missing, and, when it empties its whole cache, also when the tool
    // ran but left some of it behind.
    std::optional<CleanupRecord::Outcome> runToolItem(const QString& id,
                                                      const std::optional<QStringList>& arguments,
                                                      const QStringList& paths,
                                                      ToolCache& cache) const;

    // Removes every entry of `folder`, which stays, but for the stores and
    // the user's own work it meets (see SafeRemoval.h). Throws the listing
    // error, PartialDeletion when some entries went and some didn't or some
    // were kept, or the first removal error when none went.
    void emptyFolder(const QString& folder) const;

    // The outcome text of a path that is a link, or has one on the way.
    static const QString kLinkText;

    QString home_;
    const Platform* platform_;
    QString trash_;
    MoveToTrash moveToTrash_;
    RunTool runTool_;
    RunAdmin runAdmin_;
    FileFacts facts_;
    std::shared_ptr<const Clock> clock_;
};

} // namespace qm
