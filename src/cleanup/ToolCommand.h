#pragma once

#include "platform/Platform.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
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
    // When the tool is missing, the executor may empty the item's cache folders itself.
    bool emptiesCacheWhenMissing = false;
    // The Docker engine must answer before the command runs.
    bool needsDockerEngine = false;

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

    // The shared argument patterns, one instance each. They match the whole
    // text only: a final line feed does not pass.
    static const QRegularExpression& namePattern();
    static const QRegularExpression& uuidPattern();
    static const QRegularExpression& modelPattern();

    // Whether `path` is a tool's cache inside `home`: inside home and holding
    // one of the known cache fragments anywhere.
    static bool isCachePath(const QString& path, const QString& home);

    // The active developer folder as the system's developer-tools selector
    // reports it; nothing when it fails or on a system without one.
    static std::optional<QString> developerDirectory(const Platform& platform);
    // The same, asking the selector program at `selector` ("-p", 10 s).
    static std::optional<QString> developerDirectory(const QString& selector);

    // The version sub-folders of `folder`, newest first by numeric order of
    // their names, without hidden names and "Current". Empty when the folder
    // can't be listed.
    static QStringList versionFolders(const QString& folder);

    // The ordered folders searched for executables. Folders that don't exist
    // stay in the list. Lists the disk for the version folders.
    static QStringList searchDirectories(const QString& home, const Platform& platform);

    using DeveloperDirectoryLookup = std::function<std::optional<QString>()>;
    // The full path of the executable `tool`, or nothing. `developerDirectory`
    // replaces the system's lookup (tests); empty means the real one.
    static std::optional<QString> locate(const QString& tool, const QString& home,
                                         const Platform& platform,
                                         const DeveloperDirectoryLookup& developerDirectory = {});
};

} // namespace qm
