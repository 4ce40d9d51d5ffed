#include "support/ByteCount.h"

#include <array>
#include <cstdint>

namespace qm {

namespace {

struct Unit {
    const char* name;
    int decimals;
    std::uint64_t step; // bytes in one shown step: 1 KB, 0.1 MB, 0.01 GB...
};

constexpr std::array<Unit, 6> kUnits{{{"KB", 0, 1'000},
                                      {"MB", 1, 100'000},
                                      {"GB", 2, 10'000'000},
                                      {"TB", 2, 10'000'000'000},
                                      {"PB", 2, 10'000'000'000'000},
                                      {"EB", 2, 10'000'000'000'000'000}}};

// `steps` shown with `decimals` places, trailing zeros dropped.
QString shown(std::uint64_t steps, int decimals) {
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(steps / scale);
    QString fraction = QStringLiteral("%1").arg(steps % scale, decimals, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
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

    // Rounded half up on the exact value, in integers: a double would round
    // ties such as 1.015 GB by their binary form.
    const auto value = static_cast<std::uint64_t>(bytes);
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const Unit& unit = kUnits[i];
        const std::uint64_t remainder = value % unit.step;
        const std::uint64_t steps =
            value / unit.step + (remainder >= unit.step - remainder ? 1 : 0);
        std::uint64_t limit = 1000;
        for (int d = 0; d < unit.decimals; ++d)
            limit *= 10;
        if (steps < limit || i + 1 == kUnits.size())
            return shown(steps, unit.decimals) + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    return {};
}

} // namespace qm
