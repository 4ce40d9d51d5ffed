/*
 * Reads and writes timestamps shaped yyyy-MM-ddTHH:mm:ss, with an optional fraction and a Z or
 * ±hh:mm zone, giving results in UTC. The parser moves one position through the text with
 * readDigits and expect, which advance only on success. Calendar and clock ranges are checked only
 * after the whole shape has matched. isoDateText writes the strict form back, with whole seconds
 * and Z.
 */
#include "support/IsoDate.h"

#include <QTimeZone>

namespace qm {

namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
bool readDigits(QStringView text, qsizetype& pos, int count, int& value) {
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    pos += count;
    return true;
}

bool expect(QStringView text, qsizetype& pos, char16_t c) {
    if (pos >= text.size() || text[pos].unicode() != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<QDateTime> parseIsoDate(QStringView text, FractionalSeconds fraction) {
    qsizetype pos = 0;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, u'-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, u'-') ||
        !readDigits(text, pos, 2, day) || !expect(text, pos, u'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, u':') ||
        !readDigits(text, pos, 2, minute) || !expect(text, pos, u':') ||
        !readDigits(text, pos, 2, second))
        return std::nullopt;

    int millis = 0;
    if (pos < text.size() && text[pos] == u'.') {
        if (fraction == FractionalSeconds::Forbidden)
            return std::nullopt;
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Only the first three digits count, and the rest are cut off, not rounded: ".12345"
            // gives 123 ms, and ".5" gives 500 after the padding below.
            if (digits < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        for (int i = digits; i < 3; ++i)
            millis *= 10;
    }

    int offsetSeconds = 0;
    // The zone is required; a text that ends after the seconds or the fraction is rejected.
    if (pos >= text.size())
        return std::nullopt;
    const char16_t zone = text[pos].unicode();
    ++pos;
    if (zone == u'+' || zone == u'-') {
        int offHours, offMinutes;
        if (!readDigits(text, pos, 2, offHours) || !expect(text, pos, u':') ||
            !readDigits(text, pos, 2, offMinutes) || offHours > 23 || offMinutes > 59)
            return std::nullopt;
        // Example: "-05:30" gives -(5*60+30)*60 = -19800 seconds.
        offsetSeconds = (offHours * 60 + offMinutes) * 60 * (zone == u'-' ? -1 : 1);
    } else if (zone != u'Z') {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    // QDate rejects impossible days, such as day 30 of month 02, and second 60 is refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Build in UTC and remove the offset: a local time of 10:00+02:00 is 08:00Z.
    QDateTime result(date, QTime(hour, minute, second, millis), QTimeZone::utc());
    if (!result.isValid())
        return std::nullopt;
    // With a negative offset the sign flips: 10:00-05:30 becomes 15:30Z.
    return result.addSecs(-offsetSeconds);
}

QString isoDateText(const QDateTime& date) {
    const QDateTime utc = date.toUTC();
    return utc.date().toString(u"yyyy-MM-dd") + QLatin1Char('T') +
           utc.time().toString(u"HH:mm:ss") + QLatin1Char('Z');
}

} // namespace qm
