#pragma once

#include "plan/AIAction.h"

namespace qm::test {

// One plan action, as the plan server writes it, that passes every rule: a
// safe deletion, not pre-selected.
inline const char* const kAction = R"({
  "id": "clear-cache", "title": "Clear a cache", "explanation": "It comes back.",
  "risk_explanation": "Only a cache.", "side_effects": "None.", "evidence": "100 bytes.",
  "risk": "safe", "group": "developer", "default_selected": false, "bytes": 100,
  "requires": {"quit_apps": [], "running_apps": [], "admin": false},
  "source_ids": ["x"], "reversible": false,
  "operation": {"op": "delete", "paths": ["/Users/anna/Library/Caches/com.example"],
                "contents_only": true}})";

// An action with the given operation and plain texts, in the safe group.
inline AIAction planAction(AIAction::Operation operation, const QString& id = "an-action") {
    AIAction action;
    action.id = id;
    action.title = "Title of " + id;
    action.explanation = "Why " + id;
    action.group = PlanGroup::Safe;
    action.category = "other";
    action.operation = std::move(operation);
    return action;
}

inline AIAction::Operation command(const QString& id, const QStringList& arguments = {}) {
    return AIAction::Operation::Command{id, arguments};
}

} // namespace qm::test
