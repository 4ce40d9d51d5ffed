#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace qm {

// How safe it is to remove what a scan found. Behaves like an enumeration
// (`RiskGroup::YourData`, switch, ==) and carries the group's texts. The raw
// value, used in stored files, is the case name in lower camel case
// ("usuallySafe"); equality and hashing go by the case.
class RiskGroup {
public:
    // In the order the sidebar lists them.
    enum Case : std::uint8_t { UsuallySafe, Redownload, YourData, Personal, Unknown, Protected };

    // sRGB components as fractions of 255; opacity is always 1.
    struct Color {
        double red = 0;
        double green = 0;
        double blue = 0;
        double opacity = 1;
        bool operator==(const Color&) const = default;
    };

    constexpr RiskGroup(Case value) : value_(value) {}
    constexpr operator Case() const { return value_; }

    // Every group, in declaration order.
    static constexpr std::array<RiskGroup, 6> allCases() {
        return {UsuallySafe, Redownload, YourData, Personal, Unknown, Protected};
    }

    // The scanner's risk word: "safe", "low", "medium", "high" (exact case);
    // any other word, and no word, gives Protected. Never gives Unknown.
    static RiskGroup fromRisk(const std::optional<QString>& risk);
    // The group of that raw value, or nothing.
    static std::optional<RiskGroup> fromRawValue(QStringView raw);

    QString rawValue() const;
    QString title() const;
    Color color() const;
    // The groups whose items could hold the user's own files.
    bool needsJudgment() const;

    friend size_t qHash(RiskGroup group, size_t seed = 0) noexcept {
        return qHash(static_cast<unsigned>(group.value_), seed);
    }

private:
    Case value_;
};

} // namespace qm
