#pragma once

#include "plan/AIPlan.h"
#include "plan/PlanGroup.h"
#include "platform/Platform.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qm {

// What the ticked review shows, worked out from the ticked actions alone so
// each text can be checked without a widget. Every list keeps plan order.
// Plan titles come from outside: callers show these texts as plain text.
struct TickedSummary {
    struct Answer {
        QString question;
        QString answer;
        bool operator==(const Answer&) const = default;
    };

    QList<AIAction> ticked;
    // Everything not sent to the Trash: deletes and tool commands.
    QList<AIAction> forGood;
    // Trash and app uninstalls.
    QList<AIAction> trash;
    // Actions whose cleanup item asks for the administrator's password.
    QList<AIAction> admin;
    QList<AIAction> docker;
    // The for-good actions of the medium and high groups: the user confirms these.
    QList<AIAction> personal;
    bool includesOwnDecisions = false;
    // The running apps the actions ask to quit, as the model lists them.
    QStringList apps;

    // `ticked` in plan order; `home` and `platform` make the actions'
    // cleanup items (for the password line).
    static TickedSummary make(const QList<AIAction>& ticked, const QStringList& apps,
                              const QString& home, const Platform& platform);

    // The sum of the actions' sizes, a missing size counting 0.
    static std::int64_t bytesOf(const QList<AIAction>& actions);

    // "Ticked: 2 items from your plan".
    QString title() const;
    // The section headers, each ending in its list's size.
    QString forGoodHeader() const;
    QString trashHeader() const;
    // The apps joined by ", ", the one line of the quit section.
    QString appsLine() const;
    // "Clean 1.5 MB?"
    QString question() const;
    // How many actions, and whether the user decided some of them.
    QString countLine() const;
    // The questions and answers of the panel, in order, only those that apply.
    QList<Answer> answers() const;
    // Whether the clean button waits for the box.
    bool needsConfirmation() const { return !personal.isEmpty(); }
    QString understandText() const;
    // The clean button's title (not yet escaped for a button).
    QString cleanTitle() const;
    // Where "Back to your plan" and "Cancel" lead: the first ticked
    // action's group, else the safe group.
    PlanGroup backGroup() const;

    static QString cleaningText(int done, int total);
    static QString waitingText(const QStringList& quitting);
};

} // namespace qm
