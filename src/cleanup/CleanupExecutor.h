#pragma once

#include "cleanup/ToolCommand.h"
#include "platform/Platform.h"

#include <QDir>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

// Carries out picked cleanup items: the only place that deletes, moves to the
// Trash, runs tool commands or asks for the administrator password.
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

    // Finds the executable of a tool by its file name; nothing when the tool
    // isn't installed.
    using Locator = std::function<std::optional<QString>(const QString& tool)>;

    // The program's way of running one tool command: find the tool (through
    // `locate`, by default ToolCommand::locate in `home`), check that the
    // Docker engine answers when the command needs it, run it and read the
    // outcome from its status and output. Blocks for up to the command's
    // limit plus the grace; never call it on the main thread.
    static ToolOutcome runToolCommand(const ToolCommand& command, const QString& home,
                                      const Platform& platform, const Locator& locate = {},
                                      const QString& logFolder = QDir::tempPath());
};

} // namespace qm
