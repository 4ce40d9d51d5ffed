#pragma once

#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// One row of the System Data screen.
struct SystemDataRow {
    QString id; // unique within the screen
    QString name;
    QString detail;
    qint64 bytes = 0;

    bool operator==(const SystemDataRow&) const = default;
};

// The name and explanation of a measured area, from the profile's table;
// an unknown id reads as itself with its path.
std::pair<QString, QString> describeArea(const QString& area, const std::optional<QString>& path,
                                         const Platform& platform);

// The areas outside the user's files and apps that have a size, the space no
// folder accounts for and the space the file system reserves; with
// `systemDataBytes` (the System Data figure shown elsewhere), the rest of it
// as the folders no row names, so the rows add up to that figure. Largest
// first, equal sizes in that order. Sums saturate.
QList<SystemDataRow> systemDataRows(const std::optional<ScanReport>& report,
                                    const Platform& platform,
                                    std::optional<std::int64_t> systemDataBytes = std::nullopt);

// The screen's subtitle, naming the system.
QString systemDataSubtitle(const Platform& platform);

} // namespace qm
