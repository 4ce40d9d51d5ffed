/*
 * Maps a sidebar selection to the detail pane's Route. Each route carries an identity string, and
 * for the two group panes that string includes the group's raw value. Two routes for different
 * groups therefore compare unequal and the pane is remade.
 */
#include "screens/window/Route.h"

namespace qm {

namespace {

Route fixed(Route::Pane pane, const char* name) {
    return Route{pane, QString::fromLatin1(name), std::nullopt, std::nullopt};
}

} // namespace

Route route(const std::optional<SidebarItem>& selection, bool hasReport) {
    const SidebarItem item = selection.value_or(SidebarItem::home());
    using Kind = SidebarItem::Kind;
    // History and Settings are checked before the report, so they stay reachable when no report
    // exists.
    if (item.kind() == Kind::History)
        return fixed(Route::Pane::History, "history");
    if (item.kind() == Kind::Settings)
        return fixed(Route::Pane::Settings, "settings");
    if (!hasReport)
        return fixed(Route::Pane::FirstScanHome, "first-scan-home");
    switch (item.kind()) {
    case Kind::Home:
        return fixed(Route::Pane::Home, "home");
    case Kind::Group:
        // A Group item yields identity "group:" followed by the group's raw value, with group set
        // and planGroup empty; PlanGroup mirrors this with "plan:".
        return Route{Route::Pane::GroupList, "group:" + item.riskGroup()->rawValue(),
                     item.riskGroup(), std::nullopt};
    case Kind::PlanGroup:
        return Route{Route::Pane::PlanGroup, "plan:" + item.planGroupValue()->rawValue(),
                     std::nullopt, item.planGroupValue()};
    case Kind::SystemData:
        return fixed(Route::Pane::SystemData, "system-data");
    case Kind::Apps:
        return fixed(Route::Pane::Apps, "apps");
    case Kind::LargeFiles:
        return fixed(Route::Pane::LargeFiles, "large");
    case Kind::Picked:
        return fixed(Route::Pane::Picked, "picked");
    case Kind::Ticked:
        return fixed(Route::Pane::Ticked, "ticked");
    // These kinds already returned above; they are listed so the switch covers every kind, and
    // they fall through to Home.
    case Kind::History:
    case Kind::Settings:
        break;
    }
    return fixed(Route::Pane::Home, "home");
}

} // namespace qm
