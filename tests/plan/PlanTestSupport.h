#pragma once

#include "plan/AIAction.h"

namespace qm::test {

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
