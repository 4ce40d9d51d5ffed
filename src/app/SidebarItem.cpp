/*
 * Builds the two sidebar cases that carry a group, and gives SidebarItem value equality and a
 * matching Qt hash, so items can key QHash and QSet.
 */
#include "app/SidebarItem.h"

namespace qm {

SidebarItem SidebarItem::group(RiskGroup group) {
    SidebarItem item(Kind::Group);
    item.riskGroup_ = group;
    return item;
}

SidebarItem SidebarItem::planGroup(qm::PlanGroup group) {
    SidebarItem item(Kind::PlanGroup);
    item.planGroup_ = group;
    return item;
}

bool SidebarItem::operator==(const SidebarItem& other) const {
    if (kind_ != other.kind_)
        return false;
    // The kinds are equal here, and the factory for each kind fills the matching optional, so both
    // dereferences below read a value.
    if (kind_ == Kind::Group)
        return *riskGroup_ == *other.riskGroup_;
    if (kind_ == Kind::PlanGroup)
        return *planGroup_ == *other.planGroup_;
    return true;
}

// Only a filled optional adds to the hash, so equal items hash alike.
size_t SidebarItem::hash(size_t seed) const noexcept {
    size_t result = qHashMulti(seed, static_cast<int>(kind_));
    if (riskGroup_)
        result = qHashMulti(result, riskGroup_->rawValue());
    if (planGroup_)
        result = qHashMulti(result, planGroup_->rawValue());
    return result;
}

} // namespace qm
