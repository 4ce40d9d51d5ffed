#include "screens/apps/AppTexts.h"

#include "support/ByteCount.h"
#include "support/Saturating.h"
#include "support/TimeTexts.h"

namespace qm::AppTexts {

QString shownName(const ScanReport::AppEntry& app) {
    return AppUninstaller::displayName(app);
}

QString lastOpenedText(std::optional<std::int64_t> daysAgo, const QDateTime& now) {
    const std::optional<QString> text = lastUsedText(daysAgo, now);
    if (!text)
        return QStringLiteral("Last opened: unknown");
    if (*text == u"Today" || *text == u"Yesterday")
        return QStringLiteral("Last opened ") + text->toLower();
    return QStringLiteral("Last opened ") + *text;
}

QString subtitle(const QList<ScanReport::AppEntry>& apps, const Platform& platform) {
    qint64 total = 0;
    for (const ScanReport::AppEntry& app : apps)
        total = saturatingAdd(total, app.bytes.value_or(0));
    return QString::number(apps.size()) + QStringLiteral(" apps take ") + formatByteCount(total) +
           QStringLiteral(". Select one to see what it keeps in ") + platform.leftoverPlaceText +
           QStringLiteral(", and uninstall it with its leftovers.");
}

QString leftoversTitle(const Platform& platform) {
    return QStringLiteral("What it keeps in ") + platform.leftoverPlaceText;
}

QString refusal(const Platform& platform) {
    if (platform.kind == Platform::Kind::MacOS)
        return QStringLiteral("Apple's apps and Quillmoor itself can't be uninstalled here.");
    return QStringLiteral(
        "Apps from your package manager, and Quillmoor itself, can't be uninstalled here.");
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

QString confirmMessage(const QString& name, const ScanReport::AppEntry& app,
                       const QList<AppUninstaller::Leftover>& leftovers) {
    QString message = name;
    if (!leftovers.isEmpty())
        message +=
            QStringLiteral(" and ") + QString::number(leftovers.size()) +
            (leftovers.size() == 1 ? QStringLiteral(" folder") : QStringLiteral(" folders")) +
            QStringLiteral(" it keeps");
    return message + QStringLiteral(", ") + formatByteCount(grandTotal(app, leftovers)) +
           QStringLiteral(", go to the Trash. You can put them back until you empty it.");
}

} // namespace qm::AppTexts
