#pragma once

#include "platform/Platform.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <optional>

namespace qm {

// The one door to changes that need the administrator password: a few known
// places outside the home folder. Only three kinds of operation exist, each is
// tested against a fixed allow rule, and their shell commands are written here
// with every argument single-quoted.
namespace AdminRunner {

struct Operation {
    enum class Kind {
        EmptyFolder,        // remove everything inside `path`; the folder stays
        MoveToTrash,        // move `path` to exactly `destination` (a free name in the Trash)
        DeleteLocalSnapshot // delete the local snapshot named `path` (year-month-day-hhmmss)
    };

    Kind kind = Kind::EmptyFolder;
    QString path; // the folder, the source, or the snapshot name
    QString destination;

    static Operation emptyFolder(QString folder) {
        return {Kind::EmptyFolder, std::move(folder), {}};
    }
    static Operation moveToTrash(QString source, QString destination) {
        return {Kind::MoveToTrash, std::move(source), std::move(destination)};
    }
    static Operation deleteLocalSnapshot(QString name) {
        return {Kind::DeleteLocalSnapshot, std::move(name), {}};
    }

    bool operator==(const Operation&) const = default;
};

// Why a run did not happen or did not succeed.
struct Failure {
    enum class Kind {
        NotAllowed, // an operation failed the allow rule; `text` names it
        Failed,     // the script ran and reported an error; `text` is the reason
        Cancelled   // the user dismissed the password prompt
    };

    Kind kind = Kind::Failed;
    QString text;

    static Failure notAllowed(QString what) { return {Kind::NotAllowed, std::move(what)}; }
    static Failure failed(QString reason) { return {Kind::Failed, std::move(reason)}; }
    static Failure cancelled() { return {Kind::Cancelled, {}}; }

    bool operator==(const Failure&) const = default;
};

// Snapshot names: four, two, two and six digits joined by hyphens, the whole
// text only. One instance, shared with the plan checks.
const QRegularExpression& snapshotDatePattern();

// The allow rule. Under a profile without administrator operations nothing is
// allowed. A move must go into the Trash of `home`, the user's real home
// folder: the password is never used to move things into another home.
bool isAllowed(const Operation& operation, const Platform& platform, const QString& home);

// A path inside `folder` that nothing occupies yet (a dangling link counts as
// taken) for an item named like the last component of `path`: the name
// itself, then "stem 2.ext", "stem 3.ext" and so on. Reads the disk.
QString freeDestination(const QString& path, const QString& folder);

// `text` as one single-quoted shell word.
QString shellQuoted(const QString& text);

// The shell command line of one operation; every path is one quoted word.
QString shellCommand(const Operation& operation);

// The AppleScript that runs all `operations` one after another (each runs
// whatever the outcome of the earlier ones) with administrator privileges.
QString script(const QList<Operation>& operations);

// How run() starts the script.
struct RunSettings {
    // The home folder whose Trash a move must go into; without one no move
    // is allowed.
    QString home;
    // The AppleScript interpreter and how long the prompt and the commands may take.
    QString osascript = QStringLiteral("/usr/bin/osascript");
    std::chrono::milliseconds limit = std::chrono::seconds(600);
    // Where the interpreter's output is captured for the moment.
    QString logFolder = temporaryFolder();
};

// Runs all `operations` in one script with administrator privileges, so the
// user sees one password prompt. Nothing when the script finished with status
// 0 (whether each operation took effect is for the caller to test). Every
// operation is tested against the allow rule first; when one fails, nothing
// runs at all. An empty list shows nothing and succeeds. Blocks while the
// prompt is up: never call it on the main thread.
std::optional<Failure> run(const QList<Operation>& operations, const Platform& platform,
                           const RunSettings& settings = {});

} // namespace AdminRunner

} // namespace qm
