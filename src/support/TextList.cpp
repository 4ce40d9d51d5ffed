/*
 * Joins lists into English phrases, pairs a count with a singular or plural word, and orders
 * UTF-16 text by code point; scalarLess compares through a per-unit key, and sortByScalarValues
 * passes it to std::sort.
 */
#include "support/TextList.h"

#include "support/CountedText.h"

#include <algorithm>

namespace qm {

QString listText(const QStringList& items) {
    if (items.isEmpty())
        return {};
    if (items.size() == 1)
        return items.front();
    // All but the last item are joined with commas, then the last follows " and ": {"A","B","C"}
    // gives "A, B" + " and " + "C".
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

QString countedText(qint64 count, QStringView one, QStringView many) {
    QString text = QString::number(count);
    text += u' ';
    // Only exactly 1 takes the singular, so 0 and negative counts take the plural.
    text += count == 1 ? one : many;
    return text;
}

namespace {
// Surrogates (U+D800..U+DFFF) encode code points above U+FFFF, so they must
// sort after U+E000..U+FFFF: shift the ranges so UTF-16 units compare as code points.
inline char16_t scalarKey(char16_t unit) {
    // U+E000..U+FFFF map to 0xD800..0xF7FF and surrogates to 0xF800..0xFFFF, keeping the order
    // within each range.
    if (unit >= 0xE000)
        return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800)
        return static_cast<char16_t>(unit + 0x2000);
    return unit;
}
} // namespace

bool scalarLess(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = scalarKey(a[i].unicode());
        const char16_t y = scalarKey(b[i].unicode());
        if (x != y)
            return x < y;
    }
    // On a shared prefix the shorter text comes first, and equal texts give false, as std::sort
    // needs.
    return a.size() < b.size();
}

void sortByScalarValues(QStringList& texts) {
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return scalarLess(a, b); });
}

} // namespace qm
