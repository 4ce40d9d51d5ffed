#pragma once

#include "cleanup/CleanupItem.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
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
        // Why it stays when the app goes (it holds the user's own data);
        // empty for a leftover that goes with the app.
        QString keptBecause = {};
        bool operator==(const Leftover&) const = default;
    };

    // `home` is the user's home folder (the program passes the real one).
    // `likelyPersonal` are the paths the scan judged likely to hold the
    // user's own data (likelyPersonal(report) gives them): such a leftover
    // stays. `systemRoot` is put before the system's paths where the
    // installed programs are read ("" for this machine's own).
    explicit AppUninstaller(QString home, const Platform& platform,
                            QSet<QString> likelyPersonal = {}, QString systemRoot = {});

    // The folders a scan report names as likely holding the user's own data.
    static QSet<QString> likelyPersonal(const ScanReport& report);

    // Never an Apple app or the program itself; otherwise an app in
    // "/Applications/" or in the home's Applications folder. Of the Linux
    // kinds, a Flatpak of the user's own installation, and an AppImage of
    // the user's: a file with the AppImage signature inside the home,
    // reached without passing a link, outside the Trash and any personal
    // store (it reads the file's first bytes); never a system Flatpak, a
    // snap or a distribution package, which their package manager removes.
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
    // Names are compared in any letter case. An AppImage's leftovers include
    // every desktop entry of the home's menu that starts it. A leftover is
    // listed with the reason it stays when it holds a personal store's file,
    // the scan judged it likely personal, part of it can't be looked into
    // (unreadable, or deeper than the search goes), or, found by a name,
    // another installed program answers to that name.
    QList<Leftover> leftovers(const ScanReport::AppEntry& app) const;

    // `paths` (a plan names them) judged as leftovers of `app`, in the given
    // order, each once: a path leftovers() gives is as it gives it; any other
    // stays, with a reason that says it isn't one of the app's places.
    QList<Leftover> judged(const ScanReport::AppEntry& app, const QStringList& paths) const;

    // The app's own item, then one item per leftover that goes, in the given
    // order; each leftover's item waits for the app's (it is touched only
    // when the app went). A Flatpak of the user's installation is removed by
    // flatpak's own uninstall command; everything else goes to the Trash.
    // An AppImage's item carries the file it is now (device and inode), and
    // is touched only while its path is still that AppImage.
    QList<CleanupItem> items(const ScanReport::AppEntry& app,
                             const QList<Leftover>& leftovers) const;

    // The leftovers that go with the app (those with no reason to stay).
    static QList<Leftover> going(const QList<Leftover>& leftovers);

    // The app's `name` when present, else its file name without extension.
    static QString displayName(const ScanReport::AppEntry& app);

    // The sentence of a leftover another program answers to.
    static QString alsoUsedBy(const QString& program);
    // The sentence of a leftover that can't be looked into whole.
    static QString notSeenWhole();

private:
    // A place to test, and whether it was found by the app's name (so
    // another program may answer to that name too).
    struct Candidate {
        QString path;
        bool byName = false;
    };
    bool isUserFlatpak(const ScanReport::AppEntry& app) const;
    bool isUsersAppImage(const QString& path) const;
    bool isAppImageKind(const ScanReport::AppEntry& app) const;
    QList<Candidate> candidates(const ScanReport::AppEntry& app) const;
    QList<Leftover> test(const ScanReport::AppEntry& app, const QList<Candidate>& candidates) const;
    bool sharedOrPersonal(const QString& path) const;
    QString whyKept(const QString& path) const;

    QString home_;
    const Platform* platform_;
    QSet<QString> likelyPersonal_;
    QString systemRoot_;
};

size_t qHash(const AppUninstaller::Leftover& leftover, size_t seed = 0) noexcept;

} // namespace qm
