#pragma once

#include "cleanup/RiskGroup.h"
#include "plan/PlanGroup.h"

#include <QHashFunctions>
#include <cstdint>
#include <optional>

namespace qm {

// A destination of the sidebar and the detail pane. Two items are equal when
// they are the same case and, for the two cases that carry a group, the same
// group; a risk group never equals a plan group.
class SidebarItem {
public:
    enum class Kind : std::uint8_t {
        Home,
        SystemData,
        Apps,
        LargeFiles,
        Group,     // carries a RiskGroup
        PlanGroup, // carries a PlanGroup
        Picked,
        Ticked,
        History,
        Settings,
    };

    static SidebarItem home() { return SidebarItem(Kind::Home); }
    static SidebarItem systemData() { return SidebarItem(Kind::SystemData); }
    static SidebarItem apps() { return SidebarItem(Kind::Apps); }
    static SidebarItem largeFiles() { return SidebarItem(Kind::LargeFiles); }
    static SidebarItem group(RiskGroup group);
    static SidebarItem planGroup(qm::PlanGroup group);
    static SidebarItem picked() { return SidebarItem(Kind::Picked); }
    static SidebarItem ticked() { return SidebarItem(Kind::Ticked); }
    static SidebarItem history() { return SidebarItem(Kind::History); }
    static SidebarItem settings() { return SidebarItem(Kind::Settings); }

    Kind kind() const { return kind_; }
    // The carried group, for Group and PlanGroup only.
    std::optional<RiskGroup> riskGroup() const { return riskGroup_; }
    std::optional<qm::PlanGroup> planGroupValue() const { return planGroup_; }

    bool operator==(const SidebarItem& other) const;

    // Position of the case in declaration order, and the carried group's raw text.
    size_t hash(size_t seed) const noexcept;
    friend size_t qHash(const SidebarItem& item, size_t seed = 0) noexcept {
        return item.hash(seed);
    }

private:
    explicit SidebarItem(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<RiskGroup> riskGroup_;
    std::optional<qm::PlanGroup> planGroup_;
};

} // namespace qm
