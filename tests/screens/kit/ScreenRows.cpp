/*
 * Lists the main window's screens as named rows, each holding a function that moves a started
 * model's sidebar selection to one screen. The Picked row first picks items, so its review has
 * something in it. The vector is built once, on the first call, and the same one is returned by
 * reference every time after.
 */
#include "ScreenRows.h"

#include "app/AppModel.h"

namespace qm::test {

namespace {

// Picks the first non-manual item in each of the two groups. The break leaves only the inner loop,
// so at most one item is picked per group, and a group holding only manual items adds none.
void pickMixed(AppModel& model) {
    for (RiskGroup group : {RiskGroup(RiskGroup::UsuallySafe), RiskGroup(RiskGroup::YourData)})
        for (const CleanupItem& item : model.plan().itemsIn(group))
            if (!item.disposal.isManual()) {
                model.setPicked(item, true);
                break;
            }
}

} // namespace

const std::vector<ScreenRow>& everyScreen() {
    static const std::vector<ScreenRow> rows = {
        {"home", [](AppModel& m) { m.setSelection(SidebarItem::home()); }},
        {"usually_safe",
         [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::UsuallySafe)); }},
        {"redownload",
         [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::Redownload)); }},
        {"your_data", [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::YourData)); }},
        {"personal", [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::Personal)); }},
        {"not_recognized",
         [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::Unknown)); }},
        {"protected",
         [](AppModel& m) { m.setSelection(SidebarItem::group(RiskGroup::Protected)); }},
        {"large_files", [](AppModel& m) { m.setSelection(SidebarItem::largeFiles()); }},
        {"picked",
         [](AppModel& m) {
             // The picks are made before the selection moves, so the Picked screen opens on a list
             // that already holds them.
             pickMixed(m);
             m.setSelection(SidebarItem::picked());
         }},
        {"apps", [](AppModel& m) { m.setSelection(SidebarItem::apps()); }},
        {"history", [](AppModel& m) { m.setSelection(SidebarItem::history()); }},
        {"system_data", [](AppModel& m) { m.setSelection(SidebarItem::systemData()); }},
        {"settings", [](AppModel& m) { m.setSelection(SidebarItem::settings()); }},
    };
    return rows;
}

} // namespace qm::test
