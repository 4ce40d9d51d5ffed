#pragma once

#include "cleanup/AppUninstaller.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qm {

// The texts of the Apps screen, apart from its widgets.
namespace AppTexts {

// The app's name, else its file name without the extension: used for the
// row, the inspector, the quit warning, the alert and the leftovers lookup.
QString shownName(const ScanReport::AppEntry& app);

// The row's line: "Last opened today", "Last opened 3 days ago", the month
// form from a year on (judged by `now`), or "Last opened: unknown".
QString lastOpenedText(std::optional<std::int64_t> daysAgo, const QDateTime& now);

// The pane's subtitle: how many apps take how much, and what selecting one does.
QString subtitle(const QList<ScanReport::AppEntry>& apps, const Platform& platform);

// "What it keeps in your Library" (the profile's place on Linux).
QString leftoversTitle(const Platform& platform);

// The inspector's line for apps that can't be uninstalled here.
QString refusal(const Platform& platform);

// Where the app came from: the App Store, how Linux installed it, else
// "Elsewhere".
QString origin(const ScanReport::AppEntry& app);

// For an app its package manager removes: "Remove it with your package
// manager: " and the command, after a sentence naming the package whose size
// is shown for a distribution's app; nothing when there is no command to name.
std::optional<QString> packageManagerAdvice(const ScanReport::AppEntry& app);

// For a Flatpak of the user's installation whose folder name isn't a
// Flatpak app id: the line that says so; nothing for any other app.
std::optional<QString> invalidFlatpakId(const ScanReport::AppEntry& app);

// How many folders and files the leftovers are: "2 folders and 1 file".
QString keptCount(const QList<AppUninstaller::Leftover>& leftovers);

// The alert's title and message for uninstalling `name` with its leftovers.
QString confirmTitle(const QString& name);
QString confirmMessage(const QString& name, const ScanReport::AppEntry& app,
                       const QList<AppUninstaller::Leftover>& leftovers);
// The same when the app's own tool removes the app for good and only the
// leftovers go to the Trash (a Flatpak of the user's installation).
QString confirmMessageForTool(const QString& name, const ScanReport::AppEntry& app,
                              const QList<AppUninstaller::Leftover>& leftovers);

// The app's size plus its leftovers' (a missing size counts 0).
qint64 grandTotal(const ScanReport::AppEntry& app,
                  const QList<AppUninstaller::Leftover>& leftovers);

} // namespace AppTexts

} // namespace qm
