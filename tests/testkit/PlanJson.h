#pragma once

#include "support/Json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Personal plans as the plan server writes them, for the tests that build,
// check or show one.
namespace qm::test::planjson {

// One action ("safe", "low", "medium", "high"; an operation below), titled
// "Title of " + id unless `title` is given, with the apps to quit first and
// the scan entries it stands on. Reversible when it moves to the Trash.
Json action(const QString& id, const char* risk, bool preselected,
            std::optional<std::int64_t> bytes, const Json& operation, const QString& title = {},
            const QStringList& quitApps = {}, const Json& sourceIds = Json::array());

// The operations: on paths ("delete", "trash", "review"; a deletion of the
// folders themselves unless `contentsOnly`), a known command, opening a place.
Json paths(const char* op, const QStringList& paths, bool contentsOnly = false);
Json command(const char* commandId, const Json& args = Json::object());
Json open(const QString& target, const QStringList& steps);

// One entry of what to keep.
Json keep(const QString& label, const QString& reason, std::optional<QString> path = std::nullopt,
          std::optional<std::int64_t> bytes = std::nullopt,
          std::optional<QString> alternative = std::nullopt);

// The plan document around `actions`.
Json document(const Json& actions, const Json& keep = Json::array());

// `base` with the members of `patch` put in; a member whose value is the text
// "<remove>" takes that member out instead.
Json patched(Json base, const Json& patch);

} // namespace qm::test::planjson
