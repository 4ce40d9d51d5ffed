#pragma once

#include "app/SidebarItem.h"

#include <QString>
#include <optional>

namespace qm {

// Which screen the detail pane shows, and when it is made afresh: a pane is
// remade when its identity changes, so its own view state starts over.
struct Route {
    enum class Pane {
        FirstScanHome,
        Home,
        GroupList,
        PlanGroup,
        SystemData,
        Apps,
        LargeFiles,
        Picked,
        Ticked,
        History,
        Settings,
    };

    Pane pane = Pane::FirstScanHome;
    // The pane's kind, plus the group for the two group panes.
    QString identity;
    // The group a group pane shows; present exactly for those two panes.
    std::optional<RiskGroup> group;
    std::optional<PlanGroup> planGroup;

    bool operator==(const Route&) const = default;
};

// The pane for `selection` (none counts as Home). Without a report every
// destination but History and Settings shows the first-scan home.
Route route(const std::optional<SidebarItem>& selection, bool hasReport);

} // namespace qm
