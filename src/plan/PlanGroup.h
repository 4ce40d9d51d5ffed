#pragma once

#include "cleanup/RiskGroup.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace qm {

// The groups of a personal plan. The first four are the risk levels an action
// can carry; Keep holds what the plan says to leave alone. Behaves like an
// enumeration; the raw value is the lower-case case name ("safe", "keep").
class PlanGroup {
public:
    enum Case : std::uint8_t { Safe, Low, Medium, High, Keep };

    constexpr PlanGroup(Case value) : value_(value) {}
    constexpr operator Case() const { return value_; }

    static constexpr std::array<PlanGroup, 5> allCases() { return {Safe, Low, Medium, High, Keep}; }

    // The group of that raw value, or nothing.
    static std::optional<PlanGroup> fromRawValue(QStringView raw);
    // The group of an action's risk word: one of the four levels, never Keep.
    static std::optional<PlanGroup> fromRisk(QStringView risk);

    QString rawValue() const;
    // The risk group the plan group stands for: its actions' cleanup items
    // take it, and its rows borrow that group's badge and colour.
    RiskGroup riskGroup() const;

    friend size_t qHash(PlanGroup group, size_t seed = 0) noexcept {
        return ::qHash(static_cast<unsigned>(group.value_), seed);
    }

private:
    Case value_;
};

} // namespace qm
