#include "cleanup/CleanupExecutor.h"

namespace qm {

namespace {

// The last line of `output` that holds anything; empty when none does.
QString lastNonEmptyLine(const QString& output) {
    const QStringList lines = output.split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->isEmpty())
            return *line;
    }
    return {};
}

} // namespace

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
                                    20, platform, logFolder);
        if (engine.status != 0)
            return ToolOutcome::failed(
                QStringLiteral("Docker isn't running. Open Docker, then clean again."));
    }

    const ToolCommand::ProcessResult result = ToolCommand::runProcess(
        *executable, command.arguments, command.timeout, platform, logFolder);
    if (command.id == QStringLiteral("pip.cache_purge") &&
        result.output.contains(QStringLiteral("No module named pip")))
        return ToolOutcome::notInstalled();
    if (result.timedOut)
        return ToolOutcome::failed(command.tool +
                                   QStringLiteral(" took too long and was stopped."));
    if (result.status != 0)
        return ToolOutcome::failed(command.tool + QStringLiteral(" stopped with an error. ") +
                                   lastNonEmptyLine(result.output));
    return ToolOutcome::ran();
}

} // namespace qm
