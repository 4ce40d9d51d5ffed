/*
 * Read-only queries over a built plan: the actions of one group, the byte total of one group, and
 * the action with a given id. Each walks its list in plan order.
 */
#include "plan/AIPlan.h"

#include "support/Saturating.h"

namespace qm {

QList<AIAction> AIPlan::actionsIn(PlanGroup group) const {
    QList<AIAction> result;
    for (const AIAction& action : actions) {
        if (action.group == group)
            result.append(action);
    }
    return result;
}

std::int64_t AIPlan::bytesIn(PlanGroup group) const {
    std::int64_t total = 0;
    // Keep has no actions; its total comes from the keep list. saturatingAdd keeps very large
    // sizes from overflowing the sum.
    if (group == PlanGroup::Keep) {
        for (const Keep& item : keep)
            total = saturatingAdd(total, item.bytes.value_or(0));
        return total;
    }
    for (const AIAction& action : actions) {
        if (action.group == group)
            total = saturatingAdd(total, action.bytes.value_or(0));
    }
    return total;
}

std::optional<AIAction> AIPlan::action(const QString& id) const {
    for (const AIAction& action : actions) {
        // When ids repeat, the first action in plan order is returned.
        if (action.id == id)
            return action;
    }
    return std::nullopt;
}

} // namespace qm
