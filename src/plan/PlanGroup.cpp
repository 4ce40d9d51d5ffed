/*
 * Maps each PlanGroup case to its raw word and to its RiskGroup. fromRawValue finds a case by
 * comparing against each rawValue, and fromRisk does the same but refuses Keep.
 */
#include "plan/PlanGroup.h"

namespace qm {

std::optional<PlanGroup> PlanGroup::fromRawValue(QStringView raw) {
    for (PlanGroup group : allCases()) {
        // The comparison is exact and case-sensitive.
        if (raw == group.rawValue())
            return group;
    }
    return std::nullopt;
}

std::optional<PlanGroup> PlanGroup::fromRisk(QStringView risk) {
    const std::optional<PlanGroup> group = fromRawValue(risk);
    if (group == Keep)
        return std::nullopt;
    return group;
}

QString PlanGroup::rawValue() const {
    switch (value_) {
    case Safe:
        return QStringLiteral("safe");
    case Low:
        return QStringLiteral("low");
    case Medium:
        return QStringLiteral("medium");
    case High:
        return QStringLiteral("high");
    case Keep:
        return QStringLiteral("keep");
    }
    // This point is reached only by a value outside the five cases, which gives an empty text.
    return {};
}

RiskGroup PlanGroup::riskGroup() const {
    switch (value_) {
    case Safe:
        return RiskGroup::UsuallySafe;
    case Low:
        return RiskGroup::Redownload;
    case Medium:
        return RiskGroup::YourData;
    case High:
        return RiskGroup::Personal;
    case Keep:
        break;
    }
    // Keep, and any value outside the cases, maps to Protected.
    return RiskGroup::Protected;
}

} // namespace qm
