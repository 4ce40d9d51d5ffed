#pragma once

#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// What the disk bars show: the startup volume's name, its size and free space,
// and the slices that fill the used space. Built on demand, never stored.
struct DiskSummary {
    // An opaque sRGB colour; each component is 0-255.
    struct Color {
        int red = 0;
        int green = 0;
        int blue = 0;
        friend bool operator==(const Color&, const Color&) = default;
    };

    // One slice, identified by its name.
    struct Category {
        QString
            name; // "Applications", "Your files", "App data", "System Data", or the system's name
        std::int64_t bytes = 0; // always > 0 in a summary
        Color color;
    };

    QString volumeName;
    std::int64_t total = 0;
    std::int64_t free = 0;
    std::vector<Category> categories; // in the fixed slice order, only slices above 0 bytes

    // The "System Data" slice's bytes; 0 when there is none.
    std::int64_t systemDataBytes() const;

    // The summary of `report` (nullptr before the first scan) under `platform`.
    // `systemVolumeName` is the name the system gives the volume holding "/";
    // nothing falls back to the profile's name. `home` is the home folder the
    // report is about: its top folders count as the user's files and app
    // data. Byte sums saturate at the 64-bit limits, so absurd figures never
    // overflow. Never fails.
    static DiskSummary make(const ScanReport* report, const Platform& platform,
                            const std::optional<QString>& systemVolumeName, const QString& home);
};

} // namespace qm
