#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// "less than a day", "1 day", "N days" up to 60, "N months" up to 364,
// "1 year" up to 729, then "N years".
QString dayCountText(std::int64_t days);

// When an app was last used, `days` ago: nothing for no number, "Today",
// "Yesterday", "<days> ago", and from 365 days the month and year with
// ", more than a year ago" or ", more than N years ago".
std::optional<QString> lastUsedText(std::optional<std::int64_t> days, const QDateTime& now);

// A past moment relative to now: "just now" under a minute (and for any date
// after now), else "N minutes ago", "N hours ago", "yesterday", "N days ago",
// "last week", "N weeks ago", "last month", "N months ago", "last year",
// "N years ago".
QString relativeTimeText(const QDateTime& date, const QDateTime& now);

// A moment in local time, abbreviated date and short time: "Mar 1, 2025,
// 9:30 AM". English whatever the locale, never with seconds.
QString abbreviatedDateTimeText(const QDateTime& date);

// A moment in local time, complete date and short time: "Saturday, March 1,
// 2025 at 9:30 AM". English whatever the locale, never with seconds.
QString completeDateTimeText(const QDateTime& date);

} // namespace qm
