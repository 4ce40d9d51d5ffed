/*
 * Turns one plan action into what the user sees and what the cleanup runs. paths() picks the
 * touched paths by operation kind; kindLabel() and detail() build the label and the one-line
 * description from them. cleanupItem() first picks a disposal from the operation alone, then
 * judges each path in paths() order, and may turn the disposal manual through the path rule, the
 * home rule and the administrator allow check. A tool command is accepted only by its id: from
 * ToolCommand's allow list when it has no arguments, or from its argument table when every
 * argument matches that entry's pattern.
 */
#include "plan/AIAction.h"

#include "cleanup/AdminRunner.h"
#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "cleanup/ToolCommand.h"

#include <algorithm>

namespace qm {

namespace {

using Operation = AIAction::Operation;
using Disposal = CleanupItem::Disposal;

// The argument-taking command of `id` when every argument passes its pattern.
const ToolCommand::ArgumentCommand* acceptedArgumentCommand(const Operation::Command& command) {
    // An id missing from the argument table gives null, so callers fall back to the manual
    // disposal or the snapshot case.
    const auto& table = ToolCommand::argumentCommands();
    const auto entry = table.find(command.id);
    if (entry == table.end())
        return nullptr;
    // all_of over no arguments is true, so both callers reach this only when the arguments are
    // non-empty.
    const QRegularExpression& pattern = *entry->second.pattern;
    const bool allMatch =
        std::all_of(command.arguments.begin(), command.arguments.end(),
                    [&](const QString& argument) { return pattern.match(argument).hasMatch(); });
    return allMatch ? &entry->second : nullptr;
}

// Shows the command line that would run: tool, fixed arguments, then the plan's arguments, joined
// by spaces. When neither table accepts the command, it shows the snapshot summary or the bare id.
QString commandDetail(const Operation::Command& command) {
    if (!command.arguments.isEmpty()) {
        if (const auto* entry = acceptedArgumentCommand(command))
            return (QStringList{entry->tool} + entry->fixedArguments + command.arguments)
                .join(u' ');
    } else {
        const auto& allowList = ToolCommand::allowList();
        const auto entry = allowList.find(command.id);
        if (entry != allowList.end())
            return (QStringList{entry->second.tool} + entry->second.arguments).join(u' ');
    }
    // Reached when the lookups above give nothing; for example, three dates give "tmutil
    // deletelocalsnapshots, 3 dates".
    if (command.id == u"tmutil.delete_local_snapshots")
        return QStringLiteral("tmutil deletelocalsnapshots, ") +
               QString::number(command.arguments.size()) + QStringLiteral(" dates");
    return command.id;
}

// The disposal for a command that is unknown or whose arguments fail their pattern; the item stays
// visible but is done by hand.
Disposal notHere() {
    return Disposal::manual(QStringLiteral("Not here"),
                            QStringLiteral("Quillmoor can't run this cleanup."));
}

// The disposal the operation asks for before any path is judged, and whether the administrator
// password is needed from the start.
struct FirstDisposal {
    Disposal disposal;
    bool needsAdmin = false;
};

// Open, Review and the Trash-emptying command give nothing, so cleanupItem gives no item for them.
// Delete deletes for good whether or not contentsOnly is set.
std::optional<FirstDisposal> firstDisposal(const Operation& operation) {
    switch (operation.kind()) {
    case Operation::Kind::Delete:
        return FirstDisposal{Disposal::deleteForGood()};
    case Operation::Kind::Trash:
    case Operation::Kind::UninstallApp:
        return FirstDisposal{Disposal::moveToTrash()};
    case Operation::Kind::Open:
    case Operation::Kind::Review:
        return std::nullopt;
    case Operation::Kind::Command:
        break;
    }
    // Only Command falls through the switch, so the pointer is not null.
    const auto& command = *operation.as<Operation::Command>();
    if (command.id == u"finder.empty_trash")
        return std::nullopt;
    // This is the only command that needs the password before any path is judged.
    if (command.id == u"tmutil.delete_local_snapshots")
        // The list goes along even when empty: the snapshot command has no
        // argument-free form.
        return FirstDisposal{Disposal::runTool(command.id, command.arguments), true};
    if (!command.arguments.isEmpty()) {
        if (acceptedArgumentCommand(command))
            return FirstDisposal{Disposal::runTool(command.id, command.arguments)};
        return FirstDisposal{notHere()};
    }
    // An argument-free id passes runTool no list at all, unlike the snapshot case above, which
    // passes its list even when it is empty.
    if (ToolCommand::allowList().contains(command.id))
        return FirstDisposal{Disposal::runTool(command.id, std::nullopt)};
    return FirstDisposal{notHere()};
}

// Whether the administrator operations take over a path outside `home`; a
// move goes into the Trash of that home, the one the allow rule checks.
bool adminAllows(const Disposal& disposal, const QString& path, const Platform& platform,
                 const QString& home) {
    // Without administrator operations nothing passes: skip the Trash lookup.
    if (!platform.hasAdminOperations)
        return false;
    // Emptying asks whether the administrator may empty that folder; a move asks whether it may
    // move the path to a free name in the Trash of home. Any other kind never passes.
    switch (disposal.kind()) {
    case Disposal::Kind::DeleteForGood:
        return AdminRunner::isAllowed(AdminRunner::Operation::emptyFolder(path), platform, home);
    case Disposal::Kind::MoveToTrash:
        return AdminRunner::isAllowed(
            AdminRunner::Operation::moveToTrash(
                path, AdminRunner::freeDestination(path, platform.trashFolder(home))),
            platform, home);
    default:
        return false;
    }
}

} // namespace

// The order matters: detail() shows the first path, and cleanupItem() judges the paths in this
// order.
QStringList AIAction::paths() const {
    switch (operation.kind()) {
    case Operation::Kind::Delete:
        return operation.as<Operation::Delete>()->paths;
    case Operation::Kind::Trash:
        return operation.as<Operation::Trash>()->paths;
    case Operation::Kind::Review:
        return operation.as<Operation::Review>()->paths;
    case Operation::Kind::Command:
        return {};
    case Operation::Kind::UninstallApp: {
        const auto& uninstall = *operation.as<Operation::UninstallApp>();
        return QStringList{uninstall.appPath} + uninstall.related;
    }
    case Operation::Kind::Open: {
        const QString& target = operation.as<Operation::Open>()->target;
        // A target that does not start with '/' is not a path, so no rule judges it and no item
        // path includes it.
        if (target.startsWith(u'/'))
            return {target};
        return {};
    }
    }
    return {};
}

QString AIAction::kindLabel() const {
    switch (operation.kind()) {
    case Operation::Kind::Delete:
        return QStringLiteral("Deletes");
    case Operation::Kind::Trash:
        return QStringLiteral("To Trash");
    case Operation::Kind::Command: {
        const QString& id = operation.as<Operation::Command>()->id;
        // The prefix checks come before the exact ids; an unknown id is labelled "Tool cleanup".
        if (id.startsWith(u"docker."))
            return QStringLiteral("Docker cleanup");
        if (id.startsWith(u"simctl."))
            return QStringLiteral("Simulator cleanup");
        if (id == u"tmutil.delete_local_snapshots")
            return QStringLiteral("Snapshots");
        if (id == u"finder.empty_trash")
            return QStringLiteral("Empty Trash");
        return QStringLiteral("Tool cleanup");
    }
    case Operation::Kind::UninstallApp:
        return QStringLiteral("Uninstall");
    case Operation::Kind::Open:
        return QStringLiteral("In the app");
    case Operation::Kind::Review:
        return QStringLiteral("Look first");
    }
    return {};
}

QString AIAction::detail(const QString& home) const {
    if (const auto* command = operation.as<Operation::Command>())
        return commandDetail(*command);
    if (const auto* open = operation.as<Operation::Open>()) {
        if (open->target.startsWith(u'/'))
            return homeRelative(open->target, home);
        return open->target;
    }
    const QStringList all = paths();
    if (all.isEmpty())
        return {};
    // For example, three paths show the first one followed by " and 2 more"; a single path shows
    // alone.
    QString text = homeRelative(all.front(), home);
    if (all.size() >= 2)
        text += QStringLiteral(" and ") + QString::number(all.size() - 1) + QStringLiteral(" more");
    return text;
}

std::optional<CleanupItem> AIAction::cleanupItem(const QString& home,
                                                 const Platform& platform) const {
    std::optional<FirstDisposal> first = firstDisposal(operation);
    if (!first)
        return std::nullopt;
    Disposal disposal = std::move(first->disposal);
    bool needsAdmin = first->needsAdmin;

    const QStringList actionPaths = paths();
    // The first path that makes the item manual decides; needsAdmin, once set
    // by an earlier path, stays.
    for (const QString& path : actionPaths) {
        // Once the disposal is manual, later paths are not judged. A command has no paths, so its
        // first disposal stands.
        if (disposal.isManual())
            break;
        // A refusal by the path rule wins even for a path inside home, and its title and message
        // become the manual text.
        if (const auto refusal = refusalReason(path, platform)) {
            disposal = Disposal::manual(refusal->title, refusal->message);
        } else if (insideHome(path, home)) {
            continue;
        } else if (adminAllows(disposal, path, platform, home)) {
            // Emptying a shared folder takes the password; moving an app into
            // the user's own Trash does not.
            if (disposal.kind() == Disposal::Kind::DeleteForGood)
                needsAdmin = true;
        } else {
            disposal = Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
        }
    }

    CleanupItem item;
    item.id = QStringLiteral("ai:") + id;
    item.name = title;
    item.detail = detail(home);
    // The cache folders go into the item's paths but are never judged by the loop above.
    item.paths = actionPaths + cacheFolders;
    // A missing size counts as 0.
    item.bytes = bytes.value_or(0);
    item.group = group.riskGroup();
    item.disposal = std::move(disposal);
    item.about = explanation;
    item.needsAdmin = needsAdmin;
    return item;
}

} // namespace qm
