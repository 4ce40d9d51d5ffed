#pragma once

#include "platform/Platform.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace qm {

// Whether the program may read what the system guards behind Full Disk
// Access. Where the profile has no such permission (Linux) the answer is
// always true. Otherwise it is tested, not asked, against the
// system's privacy database and `home`: see probeFullDiskAccessAt.
// Cheap enough for the main thread; never fails.
bool probeFullDiskAccess(const Platform& platform, const QString& home);

// The test itself, on the given paths: true when `privacyDatabase` opens for
// reading (nothing is read), else when `home`/Library/Safari can be listed,
// even empty; false when that listing fails for any reason (refused, missing,
// not a folder).
bool probeFullDiskAccessAt(const QString& privacyDatabase, const QString& home);

// The system's privacy database on macOS.
QString privacyDatabasePath();

// The settings pane where the user grants the permission; nothing where the
// profile has no such permission, and the settings link is then hidden.
std::optional<QUrl> fullDiskAccessSettingsUrl(const Platform& platform);

// Asks `openUrl` (the desktop's default-handler opener) to show that pane.
// Does nothing where there is no pane; a refusal to open is ignored.
void openFullDiskAccessSettings(const std::function<bool(const QUrl&)>& openUrl,
                                const Platform& platform);

} // namespace qm
