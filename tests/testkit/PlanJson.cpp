/*
 * Builds the plan JSON that tests feed to code which reads a personal plan. paths(), command() and
 * open() each make an operation object; action() wraps one operation in a full action; keep()
 * makes one keep entry; document() puts actions and keep entries inside fixed top-level members.
 * patched() then changes a built object one member at a time, so a test can start from a valid
 * plan and break or vary a single field.
 */
#include "PlanJson.h"

namespace qm::test::planjson {

// Only the operation decides two flags: "admin" is true only for the command
// "tmutil.delete_local_snapshots", and "reversible" is true only for "trash" and "uninstall_app".
// For example, paths("trash", {"/a"}) gives reversible true and admin false.
Json action(const QString& id, const char* risk, bool preselected,
            std::optional<std::int64_t> bytes, const Json& operation, const QString& title,
            const QStringList& quitApps, const Json& sourceIds) {
    Json quit = Json::array();
    for (const QString& app : quitApps)
        quit.push_back(app.toStdString());
    // The operation must carry "op" as text, because both flags below compare against it.
    const std::string op = operation["op"];
    return Json::object({
        {"id", id.toStdString()},
        {"title", (title.isEmpty() ? QStringLiteral("Title of ") + id : title).toStdString()},
        {"explanation", "What it is."},
        {"risk_explanation", "What you'd lose."},
        {"side_effects", "What changes."},
        {"evidence", "What the scan saw."},
        {"risk", risk},
        {"group", "developer"},
        {"default_selected", preselected},
        {"bytes", bytes ? Json(*bytes) : Json(nullptr)},
        {"requires",
         Json::object({{"quit_apps", quit},
                       {"running_apps", Json::array()},
                       {"admin", op == "command" &&
                                     operation["command_id"] == "tmutil.delete_local_snapshots"}})},
        {"source_ids", sourceIds},
        {"reversible", op == "trash" || op == "uninstall_app"},
        {"operation", operation},
    });
}

// For example, paths("trash", {"/a"}) gives {"op":"trash","paths":["/a"]} with no contents_only.
// paths("delete", ...) always carries contents_only, false by default.
Json paths(const char* op, const QStringList& paths, bool contentsOnly) {
    Json list = Json::array();
    for (const QString& path : paths)
        list.push_back(path.toStdString());
    Json operation = Json::object({{"op", op}, {"paths", list}});
    if (std::string(op) == "delete")
        operation["contents_only"] = contentsOnly;
    if (std::string(op) == "review")
        operation["hint"] = "Old recordings.";
    return operation;
}

Json command(const char* commandId, const Json& args) {
    Json operation = Json::object({{"op", "command"}, {"command_id", commandId}});
    // The default empty object leaves "args" out entirely rather than writing an empty member.
    if (!args.empty())
        operation["args"] = args;
    return operation;
}

Json open(const QString& target, const QStringList& steps) {
    Json list = Json::array();
    for (const QString& step : steps)
        list.push_back(step.toStdString());
    return Json::object({{"op", "open"}, {"target", target.toStdString()}, {"steps", list}});
}

Json keep(const QString& label, const QString& reason, std::optional<QString> path,
          std::optional<std::int64_t> bytes, std::optional<QString> alternative) {
    Json entry = Json::object({{"label", label.toStdString()}, {"reason", reason.toStdString()}});
    // Each optional member is written only when it is given, so a missing one is absent rather
    // than null.
    if (path)
        entry["path"] = path->toStdString();
    if (bytes)
        entry["bytes"] = *bytes;
    if (alternative)
        entry["alternative"] = alternative->toStdString();
    return entry;
}

// Timestamps, language and headline are fixed, and disk, totals, breakdown and warnings are empty.
// Only the actions and keep entries change between calls.
Json document(const Json& actions, const Json& keep) {
    return Json::object({
        {"schema", "macos-storage-suggestions/1"},
        {"scan_started_at", "2025-03-01T09:30:00Z"},
        {"generated_at", "2025-03-01T09:41:12Z"},
        {"language", "en"},
        {"disk", Json::object()},
        {"headline", "Some space can go."},
        {"breakdown", Json::array()},
        {"keep", keep},
        {"warnings", Json::array()},
        {"totals", Json::object()},
        {"actions", actions},
    });
}

Json patched(Json base, const Json& patch) {
    // The patch is shallow. A nested object in the patch replaces the base's member whole and is
    // not merged into it.
    for (const auto& [key, value] : patch.items()) {
        if (value == "<remove>")
            base.erase(key);
        else
            base[key] = value;
    }
    return base;
}

} // namespace qm::test::planjson
