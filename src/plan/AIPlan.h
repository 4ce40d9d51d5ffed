#pragma once

#include "plan/AIAction.h"
#include "plan/JSONValue.h"
#include "plan/PlanGroup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// A personal plan as it is shown, once checked and built. Never edited: a
// changed plan is built again from its source.
struct AIPlan {
    // One line of the plan's account of where the disk space goes.
    struct Breakdown {
        QString label;
        std::int64_t bytes = 0;
        QString category; // the settings category the plan names, or empty
        QString explanation;
        bool operator==(const Breakdown&) const = default;
    };

    // Something to leave alone and why. `id` is "keep-" and the entry's
    // index in the plan's list, skipped entries counted.
    struct Keep {
        QString id;
        QString label;
        std::optional<QString> path;
        std::optional<std::int64_t> bytes;
        QString reason;
        std::optional<QString> alternative;
        bool operator==(const Keep&) const = default;
    };

    struct Warning {
        QString code; // one of the plan format's warning codes, or "other"
        QString message;
        bool operator==(const Warning&) const = default;
    };

    // An action left out because it broke the plan's rules.
    struct Dropped {
        QString id; // or "action " and its 1-based position when it had none
        QString title;
        QString reason; // every error's message, joined by "; "
        bool operator==(const Dropped&) const = default;
    };

    QString headline;
    QString language = QStringLiteral("en");
    QString scanStartedAt; // as the plan wrote it
    std::optional<QDateTime> generatedAt;
    QList<Breakdown> breakdown;
    QList<AIAction> actions;
    QList<Keep> keep;
    QList<Warning> warnings;
    QList<Dropped> dropped;
    JSONValue source; // the plan's JSON: what is stored and rebuilt from

    bool operator==(const AIPlan&) const = default;

    // The actions of one group in plan order; none for Keep.
    QList<AIAction> actionsIn(PlanGroup group) const;
    // The bytes of one group (the keep items' for Keep); a missing size counts 0.
    std::int64_t bytesIn(PlanGroup group) const;
    // The first action with that id.
    std::optional<AIAction> action(const QString& id) const;
};

} // namespace qm
