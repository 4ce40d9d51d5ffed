#include "support/ByteCount.h"

#include <array>
#include <cmath>

namespace qm {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr std::array<Unit, 6> kUnits{
    {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

QString trimmed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString formatByteCount(std::int64_t bytes) {
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 0) {
        // INT64_MIN has no positive twin; one byte makes no visible difference.
        const std::int64_t magnitude = bytes == INT64_MIN ? INT64_MAX : -bytes;
        return QLatin1Char('-') + formatByteCount(magnitude);
    }
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);

    double value = static_cast<double>(bytes) / 1000.0;
    for (size_t i = 0; i < kUnits.size(); ++i) {
        const Unit& unit = kUnits[i];
        const double scale = std::pow(10.0, unit.decimals);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || i + 1 == kUnits.size())
            return trimmed(rounded, unit.decimals) + QLatin1Char(' ') + QLatin1String(unit.name);
        value /= 1000.0;
    }
    return {};
}

} // namespace qm
