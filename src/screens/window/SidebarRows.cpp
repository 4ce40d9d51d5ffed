/*
 * Turns the app model and optional plan state into the sidebar's sections and rows in two steps.
 * sidebarFigures() reads every count and size once into plain numbers. sidebarRows() lays those
 * numbers out as labelled, badged rows without touching the model. When a plan shows, a
 * per-plan-group section replaces the per-risk-group Cleanup section and a Ticked row replaces
 * Picked. Rows that need a report are dimmed until one exists.
 */
#include "screens/window/SidebarRows.h"

#include "app/AppModel.h"
#include "plan/TessaryState.h"
#include "scanning/DiskSummary.h"
#include "screens/plan/PlanTexts.h"
#include "support/ByteCount.h"
#include "support/Saturating.h"

#include <QCoreApplication>

namespace qm {

namespace {

// Translates under the SidebarView context, so these strings share the sidebar view's
// translations.
QString tr(const char* text) {
    return QCoreApplication::translate("SidebarView", text);
}

// A size below one byte gives an empty badge, which the row shows as no badge at all.
QString sizeBadge(std::int64_t bytes) {
    return bytes >= 1 ? formatByteCount(bytes) : QString();
}

QString countBadge(std::int64_t count) {
    return count > 0 ? QString::number(count) : QString();
}

// The count alone gates the badge: a count of 3 reads "3 · " followed by the formatted size, while
// a count of 0 shows nothing whatever the bytes.
QString countAndSizeBadge(std::int64_t count, std::int64_t bytes) {
    if (count <= 0)
        return {};
    return QString::number(count) + QStringLiteral(" \u00B7 ") + formatByteCount(bytes);
}

} // namespace

QString riskGroupSidebarTitle(RiskGroup group) {
    switch (group) {
    case RiskGroup::UsuallySafe:
        return QStringLiteral("Usually safe");
    case RiskGroup::Redownload:
        return QStringLiteral("Re-downloadable");
    case RiskGroup::YourData:
        return QStringLiteral("Could hold your data");
    case RiskGroup::Personal:
        return QStringLiteral("Likely personal");
    case RiskGroup::Unknown:
        return QStringLiteral("Not recognized");
    case RiskGroup::Protected:
        return QStringLiteral("Protected");
    }
    // Reached only for a value outside the listed cases, giving an empty title.
    return {};
}

SidebarFigures sidebarFigures(const AppModel& model, const TessaryState* tessary) {
    SidebarFigures figures;
    const auto& report = model.report();
    figures.hasReport = report.has_value();
    figures.firstResultsNew = model.firstResultsNew();
    if (report) {
        const DiskSummary summary = model.diskSummary();
        for (const DiskSummary::Category& category : summary.categories) {
            // System Data is found by its category name; if no category bears that name the figure
            // stays 0 and the row has no badge.
            if (category.name == QLatin1String("System Data")) {
                figures.systemDataBytes = category.bytes;
                break;
            }
        }
        // Apps uninstalled since the scan are no longer counted.
        figures.appCount = static_cast<std::int64_t>(model.visibleApps().size());
    }
    const CleanupPlan& plan = model.plan();
    // Large files and group sizes come from the plan and are read even without a report.
    figures.largeFileCount = plan.largeFiles.size();
    for (RiskGroup group : RiskGroup::allCases())
        figures.groupBytes[static_cast<size_t>(group)] = plan.bytesIn(group);
    // Picks whose id the plan no longer holds are left out of both the count and the size.
    for (const QString& id : model.picks()) {
        if (const auto item = plan.item(id)) {
            ++figures.pickCount;
            figures.pickedBytes = saturatingAdd(figures.pickedBytes, item->bytes);
        }
    }
    // Plan figures fill in only when the plan state holds a plan. tickCount counts every tick,
    // while tickedBytes sums only ticks that match an action of the shown plan, and an action
    // without a size adds 0.
    if (tessary && tessary->plan()) {
        const AIPlan& shown = *tessary->plan();
        figures.planShown = true;
        for (PlanGroup group : PlanGroup::allCases())
            figures.planBytes[static_cast<size_t>(group)] = shown.bytesIn(group);
        figures.tickCount = tessary->ticks().size();
        for (const AIAction& action : shown.actions) {
            if (tessary->ticks().contains(action.id))
                figures.tickedBytes = saturatingAdd(figures.tickedBytes, action.bytes.value_or(0));
        }
    }
    return figures;
}

QList<SidebarSection> sidebarRows(const SidebarFigures& figures) {
    // Every report-dependent row is dimmed while there is no report; Home, plan rows, Ticked,
    // History and Settings never are.
    const bool dim = !figures.hasReport;
    QList<SidebarSection> sections;

    SidebarSection disk{tr("Disk"), {}, {}};
    // Home's badge reads New while firstResultsNew is set.
    disk.rows.append({SidebarItem::home(), tr("Home"), Symbols::Id::Home, std::nullopt,
                      figures.firstResultsNew ? tr("New") : QString(), false});
    disk.rows.append({SidebarItem::systemData(), tr("System Data"), Symbols::Id::Layers,
                      std::nullopt, sizeBadge(figures.systemDataBytes), dim});
    disk.rows.append({SidebarItem::apps(), tr("Apps"), Symbols::Id::AppsGrid, std::nullopt,
                      countBadge(figures.appCount), dim});
    disk.rows.append({SidebarItem::largeFiles(), tr("Large files"), Symbols::Id::Document,
                      std::nullopt, countBadge(figures.largeFileCount), dim});
    sections.append(disk);

    if (figures.planShown) {
        SidebarSection plan{tr("Your plan"), {}, {}};
        for (PlanGroup group : PlanGroup::allCases())
            plan.rows.append({SidebarItem::planGroup(group), PlanTexts::groupLabel(group),
                              std::nullopt, group.riskGroup(),
                              sizeBadge(figures.planBytes[static_cast<size_t>(group)]), false});
        sections.append(plan);
    } else {
        SidebarSection cleanup{tr("Cleanup"), {}, {}};
        for (RiskGroup group : RiskGroup::allCases())
            cleanup.rows.append({SidebarItem::group(group), riskGroupSidebarTitle(group),
                                 std::nullopt, group,
                                 sizeBadge(figures.groupBytes[static_cast<size_t>(group)]), dim});
        // The footer text is set only while dimmed; the view keeps a footer row for this section
        // and hides it when the text is empty.
        if (dim)
            cleanup.footer = tr("These fill in after the scan.");
        sections.append(cleanup);
    }

    SidebarSection yours{tr("Your cleanup"), {}, {}};
    if (figures.planShown)
        yours.rows.append({SidebarItem::ticked(), tr("Ticked"), Symbols::Id::Checklist,
                           std::nullopt, countAndSizeBadge(figures.tickCount, figures.tickedBytes),
                           false});
    else
        yours.rows.append({SidebarItem::picked(), tr("Picked"), Symbols::Id::Trash, std::nullopt,
                           countAndSizeBadge(figures.pickCount, figures.pickedBytes), dim});
    yours.rows.append({SidebarItem::history(), tr("History"), Symbols::Id::Clock, std::nullopt,
                       QString(), false});
    sections.append(yours);

    // The last section has an empty title, which the view sizes as a short 10-pixel spacer rather
    // than a header.
    SidebarSection last{QString(), {}, {}};
    last.rows.append({SidebarItem::settings(), tr("Settings"), Symbols::Id::Gear, std::nullopt,
                      QString(), false});
    sections.append(last);
    return sections;
}

} // namespace qm
