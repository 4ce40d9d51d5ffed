/*
 * Turns day counts and moments into English wording. dayCountText buckets a number of days;
 * lastUsedText uses it for recent last uses and switches to a month and year from 365 days.
 * relativeTimeText buckets the seconds between two moments, and the two date-time texts format
 * local time through the English locale with one shared time pattern.
 */
#include "support/TimeTexts.h"

#include "support/EnglishLocale.h"

namespace qm {

QString dayCountText(std::int64_t days) {
    if (days < 1)
        return QStringLiteral("less than a day");
    if (days == 1)
        return QStringLiteral("1 day");
    if (days <= 60)
        return QStringLiteral("%1 days").arg(days);
    // Months by whole division by 30: 61 days gives "2 months", 364 gives "12 months".
    if (days <= 364)
        return QStringLiteral("%1 months").arg(days / 30);
    if (days <= 729)
        return QStringLiteral("1 year");
    // Years are truncated: 730 and 1094 days both give "2 years".
    return QStringLiteral("%1 years").arg(days / 365);
}

std::optional<QString> lastUsedText(std::optional<std::int64_t> days, const QDateTime& now) {
    if (!days)
        return std::nullopt;
    const std::int64_t d = *days;
    // Negative counts, a last use after now, also read "Today".
    if (d < 1)
        return QStringLiteral("Today");
    if (d == 1)
        return QStringLiteral("Yesterday");
    // From 2 to 364 days, 45 gives "45 days ago" and 200 gives "6 months ago".
    if (d <= 364)
        return dayCountText(d) + QStringLiteral(" ago");

    // On the date alone: QDate gives an invalid date where the calendar runs
    // out, while QDateTime wraps around silently.
    QDate then = now.date().addDays(-d);
    // A date beyond the calendar's range falls back to today's month and year.
    if (!then.isValid())
        then = now.date();
    const QString month = englishLocale().toString(then, QStringLiteral("MMMM yyyy"));
    // 400 days gives "a year" and 800 gives "2 years", after the month and year of that day.
    const QString span =
        d <= 729 ? QStringLiteral("a year") : QStringLiteral("%1 years").arg(d / 365);
    return month + QStringLiteral(", more than ") + span + QStringLiteral(" ago");
}

namespace {
QString ago(std::int64_t count, const char* unit) {
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}
} // namespace

QString relativeTimeText(const QDateTime& date, const QDateTime& now) {
    // Negative when the date is after now, so a future date reads "just now".
    const std::int64_t seconds = date.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return ago(seconds / 60, "minute");
    if (seconds < 86400)
        return ago(seconds / 3600, "hour");
    // Whole days by truncation: anything from 86400 to 172799 seconds is "yesterday".
    const std::int64_t days = seconds / 86400;
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return ago(days, "day");
    // 7 to 13 days read "last week"; from 14 to 29, 28 days gives "4 weeks ago".
    if (days < 14)
        return QStringLiteral("last week");
    if (days < 30)
        return ago(days / 7, "week");
    // 30 to 59 days read "last month"; from 60 to 364 days, whole division by 30 gives 2 to 12
    // months.
    if (days < 60)
        return QStringLiteral("last month");
    if (days < 365)
        return ago(days / 30, "month");
    // 365 to 729 days read "last year"; 730 gives "2 years ago".
    if (days < 730)
        return QStringLiteral("last year");
    return ago(days / 365, "year");
}

namespace {
// Fixed patterns rather than the locale's short time: its format changes
// between data releases (a narrow blank before "AM"), and this one is the
// program's own wording.
QString shortTimeText(const QTime& time) {
    return englishLocale().toString(time, QStringLiteral("h:mm AP"));
}
} // namespace

QString abbreviatedDateTimeText(const QDateTime& date) {
    // Converted once, so the date and the time both come from the local zone.
    const QDateTime local = date.toLocalTime();
    return englishLocale().toString(local.date(), QStringLiteral("MMM d, yyyy")) +
           QStringLiteral(", ") + shortTimeText(local.time());
}

QString completeDateTimeText(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    return englishLocale().toString(local.date(), QStringLiteral("dddd, MMMM d, yyyy")) +
           QStringLiteral(" at ") + shortTimeText(local.time());
}

} // namespace qm
