/*
 * Checks and runs file operations that need administrator rights. isAllowed tests each operation
 * against a rule for its kind, and shellCommand renders one operation as a command line with every
 * argument single-quoted. script joins the commands into one AppleScript string. run refuses the
 * whole batch if any operation fails the rule, and otherwise launches the interpreter once. It
 * maps the interpreter's exit status and output to a Failure. freeDestination supplies the Trash
 * name a move needs before the move is built.
 */
#include "cleanup/AdminRunner.h"

#include "cleanup/PathRule.h"
#include "cleanup/ToolCommand.h"
#include "support/PathText.h"
#include "support/Regex.h"

#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace qm::AdminRunner {

namespace {

// Something is there, a dangling symbolic link included: the move would not
// replace it.
bool somethingAt(const QString& path) {
    // lstat examines a link itself rather than its target, so a dangling link still succeeds here
    // and counts as occupied.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool allowedEmptyFolder(const QString& folder) {
    if (folder == QStringLiteral("/Library/Logs/DiagnosticReports"))
        return true;
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // Empty parts are dropped, so "/Library/Caches/x" gives [Library, Caches, x] and is allowed.
    // "/Library/Caches" gives two parts and is refused, as is anything deeper than one level.
    return parts.size() == 3 && parts[0] == QStringLiteral("Library") &&
           parts[1] == QStringLiteral("Caches");
}

bool allowedMoveToTrash(const Operation& operation, const Platform& platform, const QString& home) {
    if (home.isEmpty())
        return false;
    const QStringList parts = operation.path.split(u'/', Qt::SkipEmptyParts);
    const QString trash = platform.trashFolder(home) + u'/';
    // Two or three parts allow "/Applications/A.app" and one folder deeper, such as
    // "/Applications/Sub/A.app". The trailing '/' appended to the Trash path means the Trash
    // folder itself, or a sibling whose name starts the same way, fails.
    return (parts.size() == 2 || parts.size() == 3) && parts[0] == QStringLiteral("Applications") &&
           operation.path.endsWith(QStringLiteral(".app")) &&
           operation.destination.startsWith(trash) && !operation.destination.contains(u'\n');
}

} // namespace

const QRegularExpression& snapshotDatePattern() {
    // \A and \z: "$" would also accept a name ending in a line feed.
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\z)"));
    return pattern;
}

bool isAllowed(const Operation& operation, const Platform& platform, const QString& home) {
    if (!platform.hasAdminOperations)
        return false;
    // Snapshot names skip the path checks below; the anchored pattern alone limits them to digits
    // and hyphens.
    if (operation.kind == Operation::Kind::DeleteLocalSnapshot)
        return snapshotDatePattern().match(operation.path).hasMatch();
    if (refusalReason(operation.path, platform))
        return false;
    if (operation.path.contains(u'\n') || operation.path.contains(QChar(0)))
        return false;
    if (operation.kind == Operation::Kind::EmptyFolder)
        return allowedEmptyFolder(operation.path);
    return allowedMoveToTrash(operation, platform, home);
}

QString freeDestination(const QString& path, const QString& folder) {
    const QStringView name = lastComponent(path);
    QString candidate = folder + u'/' + name.toString();
    // Counting starts at 2: with "A.app" taken, the candidates go "A 2.app", "A 3.app", and so on
    // until lstat finds nothing there.
    for (qint64 counter = 2; somethingAt(candidate); ++counter)
        candidate = folder + u'/' + numberedName(name, counter);
    return candidate;
}

QString shellQuoted(const QString& text) {
    QString inner = text;
    // Each quote closes the quoted word, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    inner.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + inner + u'\'';
}

QString shellCommand(const Operation& operation) {
    switch (operation.kind) {
    case Operation::Kind::EmptyFolder:
        return QStringLiteral("/usr/bin/find ") + shellQuoted(operation.path) +
               QStringLiteral(" -mindepth 1 -maxdepth 1 -exec /bin/rm -rf -- {} +");
    case Operation::Kind::MoveToTrash:
        // -n keeps mv from overwriting anything that appeared at the destination after
        // freeDestination chose it.
        return QStringLiteral("/bin/mv -n -- ") + shellQuoted(operation.path) + u' ' +
               shellQuoted(operation.destination);
    case Operation::Kind::DeleteLocalSnapshot:
        return QStringLiteral("/usr/bin/tmutil deletelocalsnapshots ") +
               shellQuoted(operation.path);
    }
    return {};
}

QString script(const QList<Operation>& operations) {
    QStringList commands;
    commands.reserve(operations.size());
    for (const Operation& operation : operations)
        commands << shellCommand(operation);
    // The commands are joined with ';' rather than '&&', so a failing command does not stop the
    // later ones. The script's exit status is that of the last command.
    QString text = commands.join(QStringLiteral(" ; "));
    // Backslashes first, so the ones added before quotes are not doubled again.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"") + text +
           QStringLiteral("\" with administrator privileges");
}

std::optional<Failure> run(const QList<Operation>& operations, const Platform& platform,
                           const RunSettings& settings) {
    if (operations.isEmpty())
        return std::nullopt;
    // Every operation is checked before any of them runs. The first refused one is named, and the
    // interpreter is never started.
    for (const Operation& operation : operations) {
        if (isAllowed(operation, platform, settings.home))
            continue;
        if (operation.kind == Operation::Kind::DeleteLocalSnapshot)
            return Failure::notAllowed(QStringLiteral("Time Machine snapshot ") + operation.path);
        return Failure::notAllowed(operation.path);
    }
    // The limit is passed in seconds as a double, so the default 600000 ms becomes 600.0.
    const double seconds = std::chrono::duration<double>(settings.limit).count();
    const ToolCommand::ProcessResult result =
        ToolCommand::runProcess(settings.osascript, {QStringLiteral("-e"), script(operations)},
                                QStringLiteral("/"), seconds, platform, settings.logFolder);
    if (result.status == 0)
        return std::nullopt;
    // The AppleScript error number of a dismissed password prompt.
    if (result.output.contains(QStringLiteral("-128")))
        return Failure::cancelled();
    // The timeout is only consulted when the output does not contain the cancel number. Otherwise
    // the trimmed output becomes the reason.
    if (result.timedOut)
        return Failure::failed(QStringLiteral("It took too long."));
    return Failure::failed(result.output.trimmed());
}

} // namespace qm::AdminRunner
