#pragma once

#include "app/SidebarItem.h"
#include "cleanup/RiskGroup.h"
#include "screens/components/Symbols.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qm {

class AppModel;
class TessaryState;

// The figures the sidebar shows, read once per refresh.
struct SidebarFigures {
    bool hasReport = false;
    bool firstResultsNew = false;
    std::int64_t systemDataBytes = 0;
    std::int64_t appCount = 0;
    std::int64_t largeFileCount = 0;
    std::array<std::int64_t, 6> groupBytes{}; // by RiskGroup case
    std::int64_t pickCount = 0;
    std::int64_t pickedBytes = 0;
    bool planShown = false;
    std::array<std::int64_t, 5> planBytes{}; // by PlanGroup case
    std::int64_t tickCount = 0;
    std::int64_t tickedBytes = 0;
};

// Reads the figures from the model and, when given, the plan state.
SidebarFigures sidebarFigures(const AppModel& model, const TessaryState* tessary);

struct SidebarRow {
    SidebarItem item = SidebarItem::home();
    QString label;
    std::optional<Symbols::Id> symbol;
    std::optional<RiskGroup> glyph; // a risk badge in place of a symbol
    QString badge;                  // empty: none
    bool dimmed = false;
};

struct SidebarSection {
    QString title; // empty: no header
    QList<SidebarRow> rows;
    QString footer; // empty: none
};

// The sidebar's sections and rows, in order.
QList<SidebarSection> sidebarRows(const SidebarFigures& figures);

// The sidebar titles of the groups, shown as they are.
QString riskGroupSidebarTitle(RiskGroup group);

} // namespace qm
