/*
 * Builds the user-facing strings of the Apps screen from scan entries and leftover lists. These
 * cover row captions, the pane subtitle, origin lines, refusal and package-manager advice, and the
 * uninstall alert's title and message. Byte totals use saturating addition so many or huge sizes
 * cannot overflow, and a missing size counts as zero. The alert messages pick singular or plural
 * wording and their joiners from how many folders and files the leftovers hold.
 */
#include "screens/apps/AppTexts.h"

#include "cleanup/ToolCommand.h"
#include "support/ByteCount.h"
#include "support/CountedText.h"
#include "support/Saturating.h"
#include "support/TimeTexts.h"

#include <QStringList>
#include <algorithm>

namespace qm::AppTexts {

QString shownName(const ScanReport::AppEntry& app) {
    return AppUninstaller::displayName(app);
}

QString lastOpenedText(std::optional<std::int64_t> daysAgo, const QDateTime& now) {
    const std::optional<QString> text = lastUsedText(daysAgo, now);
    if (!text)
        return QStringLiteral("Last opened: unknown");
    // Only the two relative words are lower-cased to read as part of the sentence; any other text,
    // such as a day count or month form, is appended as it comes.
    if (*text == u"Today" || *text == u"Yesterday")
        return QStringLiteral("Last opened ") + text->toLower();
    return QStringLiteral("Last opened ") + *text;
}

QString subtitle(const QList<ScanReport::AppEntry>& apps, const Platform& platform) {
    qint64 total = 0;
    for (const ScanReport::AppEntry& app : apps)
        total = saturatingAdd(total, app.bytes.value_or(0));
    // The verb agrees with the count: "1 app takes", "3 apps take".
    return countedText(apps.size(), u"app", u"apps") +
           (apps.size() == 1 ? QStringLiteral(" takes ") : QStringLiteral(" take ")) +
           formatByteCount(total) + QStringLiteral(". Select one to see what it keeps in ") +
           platform.leftoverPlaceText + QStringLiteral(", and uninstall it with its leftovers.");
}

QString leftoversTitle(const Platform& platform) {
    return QStringLiteral("What it keeps in ") + platform.leftoverPlaceText;
}

QString refusal(const Platform& platform) {
    // Every platform other than macOS gets the wording about the home folder.
    if (platform.kind == Platform::Kind::MacOS)
        return QStringLiteral("Apple's apps and Quillmoor itself can't be uninstalled here.");
    // Apps a package manager removes name its command instead.
    return QStringLiteral(
        "Quillmoor itself, and apps installed outside your home folder, can't be uninstalled "
        "here.");
}

QString origin(const ScanReport::AppEntry& app) {
    // The store flag wins over any kind; an unknown or missing kind falls through to "Elsewhere".
    if (app.appStore.value_or(false))
        return QStringLiteral("The App Store");
    const QString kind = app.kind.value_or(QString());
    if (kind == u"appimage")
        return QStringLiteral("An AppImage");
    // A Flatpak whose installation is anything other than "user" is described as installed for
    // everyone.
    if (kind == u"flatpak")
        return app.installation == QStringLiteral("user")
                   ? QStringLiteral("Flatpak, installed for you")
                   : QStringLiteral("Flatpak, installed for everyone");
    if (kind == u"snap")
        return QStringLiteral("Snap");
    if (kind == u"package")
        return QStringLiteral("Your distribution's packages");
    return QStringLiteral("Elsewhere");
}

std::optional<QString> packageManagerAdvice(const ScanReport::AppEntry& app) {
    const std::optional<QString> command = AppUninstaller::removalCommand(app);
    // No removal command means no advice at all, so the caller can show nothing.
    if (!command)
        return std::nullopt;
    // The scanner sizes a distribution's app by the one package that holds
    // its menu entry; the packages it needs are not counted, and the command
    // may remove more than that one.
    const QString sized = app.kind == QStringLiteral("package")
                              ? QStringLiteral("The size is that of the package ") + *app.package +
                                    QStringLiteral(", which holds its menu entry. ")
                              : QString();
    return sized + QStringLiteral("Remove it with your package manager: ") + *command;
}

std::optional<QString> invalidFlatpakId(const ScanReport::AppEntry& app) {
    if (app.kind != QStringLiteral("flatpak") || app.installation != QStringLiteral("user"))
        return std::nullopt;
    // A missing package name, or one the Flatpak id pattern rejects, yields the refusal line.
    if (app.package && ToolCommand::flatpakIdPattern().match(*app.package).hasMatch())
        return std::nullopt;
    return QStringLiteral(
        "Its folder name isn't a valid Flatpak app id, so it can't be uninstalled here.");
}

QString confirmTitle(const QString& name) {
    return QStringLiteral("Uninstall ") + name + u'?';
}

qint64 grandTotal(const ScanReport::AppEntry& app,
                  const QList<AppUninstaller::Leftover>& leftovers) {
    qint64 total = app.bytes.value_or(0);
    for (const AppUninstaller::Leftover& leftover : leftovers)
        total = saturatingAdd(total, leftover.bytes);
    return total;
}

QString keptCount(const QList<AppUninstaller::Leftover>& leftovers) {
    // Counts the folders and treats every other leftover as a file; an empty list yields an empty
    // string.
    const auto folders = std::count_if(leftovers.begin(), leftovers.end(),
                                       [](const auto& leftover) { return leftover.isFolder; });
    const auto files = leftovers.size() - folders;
    const auto counted = [](qsizetype n, const char* one, const char* many) {
        return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
    };
    QStringList parts;
    if (folders > 0)
        parts << counted(folders, "folder", "folders");
    if (files > 0)
        parts << counted(files, "file", "files");
    // With both kinds present this gives e.g. "2 folders and 1 file"; with only one kind, just its
    // part.
    return parts.join(QStringLiteral(" and "));
}

QString confirmMessage(const QString& name, const ScanReport::AppEntry& app,
                       const QList<AppUninstaller::Leftover>& leftovers) {
    QString message = name;
    // mixed is true only when there are both folders and files, that is, when keptCount will
    // itself contain "and".
    const bool mixed = std::any_of(leftovers.begin(), leftovers.end(),
                                   [](const auto& leftover) { return leftover.isFolder; }) &&
                       std::any_of(leftovers.begin(), leftovers.end(),
                                   [](const auto& leftover) { return !leftover.isFolder; });
    // "Editor, 2 folders and 1 file it keeps": one "and" in the sentence.
    if (!leftovers.isEmpty())
        message += (mixed ? QStringLiteral(", ") : QStringLiteral(" and ")) + keptCount(leftovers) +
                   QStringLiteral(" it keeps");
    // The byte count is the grand total of the app and its leftovers, since all of them go to the
    // Trash.
    return message + QStringLiteral(", ") + formatByteCount(grandTotal(app, leftovers)) +
           QStringLiteral(", go to the Trash. You can put them back until you empty it.");
}

QString confirmMessageForTool(const QString& name, const ScanReport::AppEntry& app,
                              const QList<AppUninstaller::Leftover>& leftovers) {
    QString message = QStringLiteral("Flatpak removes ") + name + QStringLiteral(", ") +
                      formatByteCount(app.bytes.value_or(0)) + QStringLiteral(", for good.");
    if (leftovers.isEmpty())
        return message;
    // Only the leftovers are summed here: the app's own bytes were already named as removed by
    // Flatpak.
    qint64 kept = 0;
    for (const AppUninstaller::Leftover& leftover : leftovers)
        kept = saturatingAdd(kept, leftover.bytes);
    // A single leftover is named by its kind ("The folder it keeps") and takes singular verbs;
    // more leftovers use keptCount and plural verbs. front() is reached only after the empty check
    // above.
    const bool one = leftovers.size() == 1;
    const QString oneKind =
        leftovers.front().isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    return message +
           (one ? QStringLiteral(" The ") + oneKind + QStringLiteral(" it keeps, ")
                : QStringLiteral(" The ") + keptCount(leftovers) + QStringLiteral(" it keeps, ")) +
           formatByteCount(kept) +
           (one ? QStringLiteral(", goes to the Trash. You can put it back until you empty it.")
                : QStringLiteral(", go to the Trash. You can put them back until you empty it."));
}

} // namespace qm::AppTexts
