/*
 * Maps the scanner's risk words and the stored raw values onto the six risk groups. It also gives
 * each group its stored name, title and display color.
 */
#include "cleanup/RiskGroup.h"

namespace qm {

RiskGroup RiskGroup::fromRisk(const std::optional<QString>& risk) {
    if (!risk)
        return Protected;
    // Matching is exact: "Safe" or "LOW" falls through to Protected, as does an absent word.
    if (*risk == u"safe")
        return UsuallySafe;
    if (*risk == u"low")
        return Redownload;
    if (*risk == u"medium")
        return YourData;
    if (*risk == u"high")
        return Personal;
    return Protected;
}

std::optional<RiskGroup> RiskGroup::fromRawValue(QStringView raw) {
    // A linear search over the six cases. The comparison is exact, so "UsuallySafe" finds nothing.
    for (RiskGroup group : allCases()) {
        if (raw == group.rawValue())
            return group;
    }
    return std::nullopt;
}

QString RiskGroup::rawValue() const {
    switch (value_) {
    case UsuallySafe:
        return QStringLiteral("usuallySafe");
    case Redownload:
        return QStringLiteral("redownload");
    case YourData:
        return QStringLiteral("yourData");
    case Personal:
        return QStringLiteral("personal");
    case Unknown:
        return QStringLiteral("unknown");
    case Protected:
        return QStringLiteral("protected");
    }
    // Only reached for a value outside the six cases; the same holds after the other two switches.
    return {};
}

QString RiskGroup::title() const {
    switch (value_) {
    case UsuallySafe:
        return QStringLiteral("Usually safe to delete");
    case Redownload:
        return QStringLiteral("Re-downloadable");
    case YourData:
        return QStringLiteral("Could hold your data");
    case Personal:
        return QStringLiteral("Likely personal");
    case Unknown:
        return QStringLiteral("Not recognized");
    case Protected:
        return QStringLiteral("Protected");
    }
    return {};
}

RiskGroup::Color RiskGroup::color() const {
    // Each channel is divided by 255, so UsuallySafe's 35, 147 and 79 become about 0.137, 0.576
    // and 0.310.
    auto rgb = [](int r, int g, int b) { return Color{r / 255.0, g / 255.0, b / 255.0, 1.0}; };
    switch (value_) {
    case UsuallySafe:
        return rgb(35, 147, 79);
    case Redownload:
        return rgb(43, 118, 201);
    case YourData:
        return rgb(199, 125, 6);
    case Personal:
        return rgb(207, 59, 55);
    case Unknown:
        return rgb(86, 96, 107);
    case Protected:
        return rgb(138, 148, 160);
    }
    return {};
}

bool RiskGroup::needsJudgment() const {
    // Unknown counts here, although fromRisk never produces it.
    return value_ == YourData || value_ == Personal || value_ == Unknown;
}

} // namespace qm
