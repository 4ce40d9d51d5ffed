#pragma once

#include "cleanup/CleanupItem.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// Decides which apps of a scan may be uninstalled, finds what an app left in
// the home (by the profile's leftover places: by bundle id, and by display
// name when it has at least 3 characters) and turns the app and its leftovers
// into items that the cleanup moves to the Trash. Keeps no state; leftovers()
// reads the disk and may take long, so callers run it on a background task.
class AppUninstaller {
public:
    struct Leftover {
        QString path;
        std::int64_t bytes = 0; // allocated size
        // A folder, not a single file (the uninstall alert counts both).
        bool isFolder = false;
        bool operator==(const Leftover&) const = default;
    };

    // `home` is the user's home folder (the program passes the real one).
    explicit AppUninstaller(QString home, const Platform& platform = Platform::current());

    // Never an Apple app or the program itself; otherwise an app in
    // "/Applications/" or in the home's Applications folder. Of the Linux
    // kinds, an AppImage inside the home and a Flatpak of the user's own
    // installation; never a system Flatpak, a snap or a distribution
    // package, which their package manager removes. Touches no file.
    bool canUninstall(const ScanReport::AppEntry& app) const;

    // The command that removes an app the package manager owns (a system
    // Flatpak, a snap, a distribution package), for the user to run: it is
    // shown, never run. Nothing for other apps, or when the report's name
    // for the package isn't one the package manager could have given (a
    // command to copy must never hold anything else).
    static std::optional<QString> removalCommand(const ScanReport::AppEntry& app);

    // The leftovers that exist, inside the home, allowed by the path rule,
    // reached from the home without passing a link and not links themselves;
    // each path once, largest first (equal sizes keep the table's order).
    QList<Leftover> leftovers(const ScanReport::AppEntry& app) const;

    // The app's own item, then one item per leftover in the given order. A
    // Flatpak of the user's installation is removed by flatpak's own
    // uninstall command; everything else goes to the Trash.
    QList<CleanupItem> items(const ScanReport::AppEntry& app,
                             const QList<Leftover>& leftovers) const;

    // The app's `name` when present, else its file name without extension.
    static QString displayName(const ScanReport::AppEntry& app);

private:
    bool isUserFlatpak(const ScanReport::AppEntry& app) const;
    QStringList candidates(const ScanReport::AppEntry& app) const;

    QString home_;
    const Platform* platform_;
};

size_t qHash(const AppUninstaller::Leftover& leftover, size_t seed = 0) noexcept;

} // namespace qm
