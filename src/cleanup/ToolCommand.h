#pragma once

#include "platform/Platform.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace qm {

// One allow-listed command of a developer tool. The program never runs a
// command line it did not write itself: every command it can run is an entry
// of allowList() or is built from an entry of argumentCommands().
struct ToolCommand {
    QString id;
    QString tool; // file name of the executable, found by locate()
    QStringList arguments;
    double timeout = 0; // seconds
    // When the tool is missing, or ran and left its cache behind, the executor
    // may empty the item's cache folders itself.
    bool emptiesCacheWhenMissing = false;
    // The Docker engine must answer before the command runs.
    bool needsDockerEngine = false;
    // The command's job is to empty its whole cache (a purge). A prune keeps
    // by design what is still in use: what it leaves is no failure, and is
    // never emptied after it.
    bool emptiesWholeCache = false;

    bool operator==(const ToolCommand&) const = default;

    // A command that acts on named things; the names must match `pattern`.
    struct ArgumentCommand {
        QString tool;
        QStringList fixedArguments;
        const QRegularExpression* pattern = nullptr; // one of the shared patterns below
        bool needsDockerEngine = false;

        // The command for `arguments` under `id`: the fixed arguments followed by
        // the given ones, 600 s. Does not check the arguments against the pattern.
        ToolCommand command(const QString& id, const QStringList& arguments) const;
    };

    // The argument-free commands by id (16 entries). Built once; read from any thread.
    static const std::map<QString, ToolCommand>& allowList();
    // The commands that take arguments, by id (4 entries).
    static const std::map<QString, ArgumentCommand>& argumentCommands();
    // The commands that uninstall an app, by id: "flatpak.uninstall_user"
    // for a Flatpak of the user's own installation. Kept apart from
    // argumentCommands(), which a plan may name: only the Apps screen builds these.
    static const std::map<QString, ArgumentCommand>& uninstallCommands();
    // The command of either table for `id` with `arguments`, when every
    // argument matches the entry's pattern (an uninstall takes exactly one);
    // nothing otherwise.
    static std::optional<ToolCommand> withArguments(const QString& id,
                                                    const QStringList& arguments);

    // The shared argument patterns, one instance each. They match the whole
    // text only: a final line feed does not pass.
    static const QRegularExpression& namePattern();
    static const QRegularExpression& uuidPattern();
    static const QRegularExpression& modelPattern();
    // A Flatpak application id: three or more dot-separated parts of ASCII
    // letters, digits, "_" and "-", none starting with a digit or "-".
    static const QRegularExpression& flatpakIdPattern();

    // Whether `path` is a tool's cache inside `home`: inside home and holding
    // one of the known cache fragments, or one of the profile's, anywhere.
    static bool isCachePath(const QString& path, const QString& home, const Platform& platform);

    // The active developer folder as the system's developer-tools selector
    // reports it; nothing when it fails or on a system without one.
    static std::optional<QString> developerDirectory(const Platform& platform);
    // The same, asking the selector program at `selector` ("-p", 10 s).
    static std::optional<QString> developerDirectory(const QString& selector,
                                                     const Platform& platform);

    // The version sub-folders of `folder`, newest first by numeric order of
    // their names, without hidden names and "Current". Empty when the folder
    // can't be listed.
    static QStringList versionFolders(const QString& folder);

    // The ordered folders searched for executables. Folders that don't exist
    // stay in the list. Lists the disk for the version folders.
    static QStringList searchDirectories(const QString& home, const Platform& platform);

    // What one run of an executable gave.
    struct ProcessResult {
        // The exit status (the signal's number when a signal ended it); -1
        // after a time-out or when nothing could be started.
        int status = -1;
        // The last characters of standard output and error together (see
        // outputTail), or the reason nothing ran.
        QString output;
        bool timedOut = false;
        bool operator==(const ProcessResult&) const = default;
    };

    // How long a child asked to stop at its limit has before it is killed.
    static constexpr std::chrono::milliseconds kGrace{5000};

    // Runs `executable` with `arguments` in `workingFolder` (the home for a
    // user's tool, "/" for the system's; never this program's own, which a
    // tool would read its project settings or modules from) and waits up to
    // `timeout` seconds. At the limit its process group is asked to terminate
    // and gets `grace` more, then what is left of it is killed: the call
    // returns once the tool has ended (waiting up to `grace` again for the
    // kill), so nothing of it deletes or locks anything after the outcome.
    // The result then has status -1 and `timedOut`, even when it exits
    // meanwhile. PATH is the executable's
    // folder, the common tool folders and the profile's absolute extra
    // folders; the rest of the environment is this program's, with a usable
    // $TMPDIR, and nothing else is added. Output goes
    // through a private file "quillmoor-tool-<UUID>.log" in `logFolder` (the
    // temporary folder when it is no absolute path), removed before returning. A
    // start failure is status -1 with its reason. Blocks: never call it on
    // the main thread. Every child process but the scanner starts here.
    static ProcessResult runProcess(const QString& executable, const QStringList& arguments,
                                    const QString& workingFolder, double timeout,
                                    const Platform& platform,
                                    const QString& logFolder = temporaryFolder(),
                                    std::chrono::milliseconds grace = kGrace);

    // The last 2,000 characters (code points) of `text`; a pair of surrogates
    // is never split.
    static QString outputTail(const QString& text);

    using DeveloperDirectoryLookup = std::function<std::optional<QString>()>;
    // The full path of the executable `tool`, or nothing. `developerDirectory`
    // replaces the system's lookup (tests); empty means the real one.
    static std::optional<QString> locate(const QString& tool, const QString& home,
                                         const Platform& platform,
                                         const DeveloperDirectoryLookup& developerDirectory = {});
};

} // namespace qm
