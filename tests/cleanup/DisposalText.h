/*
 * Renders a CleanupItem disposal as text, naming its kind plus the tool's command and arguments or
 * the manual step's label and reason, so tests can compare disposals and print them on failure.
 */
#pragma once

#include "cleanup/CleanupItem.h"

#include <string>

namespace qm::test {

// Brief drops the tool arguments and the manual reason, keeping only the command or label.
enum class DisposalDetail {
    Full,  // "manual(Label: reason)", "runTool(command, arguments)"
    Brief, // "manual Label", "runTool command"
};

// A disposal as text, for comparing in tests and readable failures.
inline std::string describe(const CleanupItem::Disposal& disposal,
                            DisposalDetail detail = DisposalDetail::Full) {
    using Kind = CleanupItem::Disposal::Kind;
    const bool full = detail == DisposalDetail::Full;
    switch (disposal.kind()) {
    case Kind::DeleteForGood:
        return "deleteForGood";
    case Kind::MoveToTrash:
        return "moveToTrash";
    case Kind::RunTool: {
        const auto* tool = disposal.asRunTool();
        if (!full)
            return "runTool " + tool->command.toStdString();
        // Arguments are optional: without them the text is "runTool(command)" with no comma; with
        // them they are joined by single spaces.
        return "runTool(" + tool->command.toStdString() +
               (tool->arguments ? ", " + tool->arguments->join(' ').toStdString() : "") + ")";
    }
    case Kind::Manual: {
        const auto* manual = disposal.asManual();
        if (!full)
            return "manual " + manual->label.toStdString();
        return "manual(" + manual->label.toStdString() + ": " + manual->reason.toStdString() + ")";
    }
    }
    // Reached only for a kind value outside the four cases above.
    return "?";
}

} // namespace qm::test
