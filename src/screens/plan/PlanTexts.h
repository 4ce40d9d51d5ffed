#pragma once

#include "cleanup/CleanupItem.h"
#include "cleanup/RiskGroup.h"
#include "plan/AIPlan.h"
#include "plan/PlanGroup.h"
#include "platform/Platform.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// The texts of the plan screens, built from the plan alone so that each can be
// checked without a widget. Plan texts come from outside: callers show them
// as plain text.
struct PlanTexts {
    // The group's label ("Comes back on its own"), also the chip's.
    static QString groupLabel(PlanGroup group);
    // The sentence that opens the group pane's subtitle; the keep group's
    // names the running system.
    static QString groupExplanation(PlanGroup group, const Platform& platform);

    // The group's actions whose title, evidence or app holds the search text
    // (trimmed), in plan order; all of them for an empty search. None without
    // a plan or for the keep group.
    static QList<AIAction> visibleActions(const std::optional<AIPlan>& plan, PlanGroup group,
                                          const QString& searchText);
    // What a group's pane says when it has no action left: that everything
    // was cleaned or left out only when the plan held something in the
    // group (an action shown, cleaned since or left out by the checks).
    struct NothingLeft {
        QString title;
        QString text;
    };
    static NothingLeft nothingLeft(const std::optional<AIPlan>& plan, PlanGroup group,
                                   const QSet<QString>& cleaned);
    // The pane's subtitle: the explanation, then how many of the visible
    // actions are ticked (not for the keep group, nor without visible rows).
    static QString planSubtitle(PlanGroup group, const QList<AIAction>& visible,
                                const QSet<QString>& ticks, const Platform& platform);
    // The footer's summary: the ticked count, the apps that quit first and
    // what frees only once the Trash is emptied.
    static QString tickedSummary(int ticked, int appsToQuit, std::int64_t trashBytes);
    // What the ticked actions send to the Trash (an action without a size counts 0).
    static std::int64_t trashBytes(const QList<AIAction>& ticked);

    // Apps to quit, apps that must run, then the side effects, joined by blanks.
    static QString beforeAndAfterText(const AIAction& action);
    // "With its own tool: <words>." for a tool cleanup, or none when the
    // command or one of its arguments would be refused when it runs.
    static std::optional<QString> toolText(const CleanupItem::Disposal::RunTool& tool);
    // The path with the home folder shown as "~" (homeRelative).
    static QString displayPath(const QString& path, const QString& home);
    // How the ticked action is cleaned, after "Ticked." or "Not ticked.".
    static QString operationSentence(const AIAction& action, const Platform& platform);
    // The note on an action that needs the administrator.
    static QString adminNote(const Platform& platform);
    // The open-in-app box's sentence and button title (the title not yet
    // escaped for a button).
    static QString openSentence(const AIAction& action);
    static QString openButtonTitle(const AIAction& action);
    // The size in a row: the formatter's, or an en dash without one.
    static QString rowSize(const std::optional<std::int64_t>& bytes);
};

} // namespace qm
