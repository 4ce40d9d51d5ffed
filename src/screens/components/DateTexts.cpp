/*
 * Formats a moment in local time as an abbreviated date, a comma, then the locale's short time.
 */
#include "screens/components/DateTexts.h"

#include <QLocale>

namespace qm {

QString abbreviatedDateTimeText(const QDateTime& date) {
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace qm
