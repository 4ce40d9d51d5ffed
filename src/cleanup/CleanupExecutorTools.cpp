#include "cleanup/CleanupExecutor.h"
#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "support/Saturating.h"

#include <algorithm>

// The executor's tool items: running a tool command, measuring what it freed,
// and emptying a cache folder in the tool's place where it may.

namespace qm {

namespace {

using Outcome = CleanupRecord::Outcome;
using PathType = CleanupExecutor::PathType;

const QString kUnknownCleanupText = QStringLiteral("Quillmoor doesn't know this cleanup.");

// The tool as users know it: a command id's first word ("pip" for the
// command that runs python3).
QString toolName(const QString& commandId) {
    return commandId.section(u'.', 0, 0);
}

// The command an item names, from the allow list or built from an argument
// command; nothing for an id the program doesn't know.
std::optional<ToolCommand> knownCommand(const QString& id,
                                        const std::optional<QStringList>& arguments) {
    if (arguments)
        return ToolCommand::withArguments(id, *arguments);
    const auto& table = ToolCommand::allowList();
    if (const auto entry = table.find(id); entry != table.end())
        return entry->second;
    return std::nullopt;
}

// The user's Flatpak installation an uninstall item's app lies in
// (INSTALLATION/app/ID). The app's files are links into the installation's
// object store, which the uninstall prunes: measured alone, the app would
// free only its folders.
std::optional<QString> flatpakInstallation(const CleanupItem::Disposal::RunTool& tool,
                                           const QStringList& paths) {
    if (tool.command != QStringLiteral("flatpak.uninstall_user") || !tool.arguments ||
        tool.arguments->size() != 1 || paths.size() != 1)
        return std::nullopt;
    const QString tail = QStringLiteral("/app/") + tool.arguments->first();
    if (!paths.first().endsWith(tail) || paths.first().size() == tail.size())
        return std::nullopt;
    return paths.first().chopped(tail.size());
}

} // namespace

CleanupRecord::Entry CleanupExecutor::cleanWithTool(const CleanupItem& item,
                                                    ToolCache& cache) const {
    const CleanupItem::Disposal::RunTool& tool = *item.disposal.asRunTool();
    CleanupRecord::Entry entry{item.id,    item.name,     item.detail,
                               item.bytes, item.disposal, Outcome::done()};
    // What the command was to remove: an app it uninstalls, else its cache.
    const bool uninstalls = ToolCommand::uninstallCommands().contains(tool.command);
    if (uninstalls && !item.paths.isEmpty() &&
        std::all_of(item.paths.begin(), item.paths.end(), [&](const QString& path) {
            return facts_.type(path).kind == PathType::Kind::Gone;
        })) {
        // The app went before this run: nothing to uninstall, nothing freed.
        entry.bytes = 0;
        entry.outcome = Outcome::alreadyGone();
        return entry;
    }
    for (const QString& path : item.paths)
        if (!cache.held.contains(path))
            cache.held.emplace(path, HeldPlace(home_, path));
    qint64 before = 0;
    qint64 inside = 0;
    for (const QString& path : item.paths) {
        before = saturatingAdd(before, cache.held.at(path).bytesBefore());
        inside = saturatingAdd(inside, cache.held.at(path).bytesInsideBefore());
    }
    // Measured around this command alone, not from the start of the run.
    std::optional<HeldPlace> installation;
    if (const std::optional<QString> folder = flatpakInstallation(tool, item.paths))
        installation.emplace(home_, *folder);
    const std::optional<Outcome> failure =
        runToolItem(tool.command, tool.arguments, item.paths, cache);
    qint64 left = 0;
    qint64 leftInside = 0;
    for (const QString& path : item.paths) {
        left = saturatingAdd(left, cache.held.at(path).bytesLeft());
        leftInside = saturatingAdd(leftInside, cache.held.at(path).bytesLeftInside());
    }
    const qint64 freed = std::max<qint64>(0, saturatingSub(before, left));
    if (inside <= 0) {
        // Nothing there to measure: the command's own word stands. Paths that
        // held nothing free no more than an empty folder that went; a command
        // that names no path keeps the item's own figure.
        if (!item.paths.isEmpty())
            entry.bytes = installation ? installation->bytesFreed() : freed;
        if (failure)
            entry.outcome = *failure;
        return entry;
    }
    const std::optional<ToolCommand> command = knownCommand(tool.command, tool.arguments);
    const bool removesAll = uninstalls || (command && command->emptiesWholeCache);
    if (freed == 0 && (failure || removesAll)) {
        entry.outcome = Outcome::failed(
            failure ? failure->message
                    : toolName(tool.command) +
                          (uninstalls ? QStringLiteral(" finished but the app is still there.")
                                      : QStringLiteral(" finished but its cache is still there.")));
        return entry;
    }
    // A prune that ran and found nothing unused is done, having freed nothing.
    entry.bytes = installation ? installation->bytesFreed() : freed;
    // A prune keeps what is in use by design: only a command meant to remove
    // all of it has left something undone.
    if (failure || (leftInside > 0 && removesAll))
        entry.outcome = Outcome::partly(
            failure ? failure->message
                    : toolName(tool.command) +
                          (uninstalls ? QStringLiteral(" finished but left part of the app.")
                                      : QStringLiteral(" finished but left part of its cache.")));
    return entry;
}

std::optional<CleanupRecord::Outcome>
CleanupExecutor::runToolItem(const QString& id, const std::optional<QStringList>& arguments,
                             const QStringList& paths, ToolCache& cache) const {
    const std::optional<ToolCommand> command = knownCommand(id, arguments);
    if (!command)
        return Outcome::failed(kUnknownCleanupText);

    const QString key = (QStringList{id} + arguments.value_or(QStringList())).join(QChar(0));
    auto cached = cache.outcomes.find(key);
    if (cached == cache.outcomes.end())
        cached = cache.outcomes.emplace(key, runTool_(*command)).first;
    const ToolOutcome outcome = cached->second;
    if (outcome.kind == ToolOutcome::Kind::Failed)
        return Outcome::failed(outcome.message);

    const bool emptiesItself = command->emptiesCacheWhenMissing && !paths.isEmpty() &&
                               std::all_of(paths.begin(), paths.end(), [&](const QString& path) {
                                   return ToolCommand::isCachePath(path, home_, *platform_) &&
                                          !refusalReason(path, *platform_) &&
                                          insideHome(path, home_);
                               });
    const bool ran = outcome.kind == ToolOutcome::Kind::Ran;
    if (ran && (!emptiesItself || !command->emptiesWholeCache))
        return std::nullopt; // what a prune kept, it kept on purpose
    if (!emptiesItself)
        return Outcome::failed(
            command->tool + QStringLiteral(" isn't installed here, so its cleanup couldn't run."));
    // Emptied as the tool would, also when a command meant to empty its whole
    // cache ran but left some (an older pip purges only the layout it knows).
    // What went is measured, so a folder that is a link (nothing emptied) or a
    // mount left inside (some emptied) says so.
    bool someRemoved = false;
    std::optional<QString> firstFailure;
    for (const QString& path : paths) {
        const PathType type = facts_.type(path);
        if (ran && (type.kind != PathType::Kind::Folder || HeldPlace::measure(home_, path) <= 0))
            continue;
        std::optional<QString> failure;
        if (type.kind == PathType::Kind::Link) {
            failure = kLinkText;
        } else if (type.kind == PathType::Kind::Unreadable) {
            failure = type.error;
        } else if (type.kind == PathType::Kind::Folder) {
            try {
                emptyFolder(path);
                someRemoved = true;
            } catch (const PartialDeletion& partial) {
                someRemoved = true;
                failure = partial.firstError().message();
            } catch (const Error& error) {
                failure = error.message();
            }
        }
        if (failure && !firstFailure)
            firstFailure = failure;
    }
    if (firstFailure)
        return someRemoved ? Outcome::partly(*firstFailure) : Outcome::failed(*firstFailure);
    // Files among the paths are never removed in the tool's place.
    if (!ran && std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
            return HeldPlace::measure(home_, path) > 0;
        }))
        return Outcome::partly(command->tool + QStringLiteral(" isn't installed here, so only "
                                                              "its cache folders were emptied."));
    return std::nullopt;
}

CleanupExecutor::ToolOutcome CleanupExecutor::runToolCommand(const ToolCommand& command,
                                                             const QString& home,
                                                             const Platform& platform,
                                                             const Locator& locate,
                                                             const QString& logFolder) {
    const std::optional<QString> executable =
        locate ? locate(command.tool) : ToolCommand::locate(command.tool, home, platform);
    if (!executable)
        return ToolOutcome::notInstalled();

    if (command.needsDockerEngine) {
        const ToolCommand::ProcessResult engine =
            ToolCommand::runProcess(*executable,
                                    {QStringLiteral("info"), QStringLiteral("--format"),
                                     QStringLiteral("{{.ServerVersion}}")},
                                    home, 20, platform, logFolder);
        // On Linux the engine is a system service, not an app to open.
        if (engine.status != 0)
            return ToolOutcome::failed(
                platform.kind == Platform::Kind::Linux
                    ? QStringLiteral("Docker isn't running. Start its service (systemctl start "
                                     "docker), then clean again.")
                    : QStringLiteral("Docker isn't running. Open Docker, then clean again."));
    }

    const ToolCommand::ProcessResult result = ToolCommand::runProcess(
        *executable, command.arguments, home, command.timeout, platform, logFolder);
    if (command.id == QStringLiteral("pip.cache_purge") &&
        result.output.contains(QStringLiteral("No module named pip")))
        return ToolOutcome::notInstalled();
    if (result.timedOut)
        return ToolOutcome::failed(command.tool +
                                   QStringLiteral(" took too long and was stopped."));
    if (result.status != 0) {
        // The last line that holds anything; empty when none does.
        const QStringList lines = result.output.split(u'\n');
        const auto last = std::find_if(lines.crbegin(), lines.crend(),
                                       [](const QString& line) { return !line.isEmpty(); });
        return ToolOutcome::failed(command.tool + QStringLiteral(" stopped with an error. ") +
                                   (last == lines.crend() ? QString() : *last));
    }
    return ToolOutcome::ran();
}

} // namespace qm
