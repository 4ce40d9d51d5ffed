/*
 * Doubles opening marks that were already in a text, turns placeholders back into their originals,
 * and reads and writes the entry list as JSON. restore first builds a map from placeholder to
 * original, restoring each original with only the entries before it. It then scans the text from
 * left to right, keeping unknown marks as they are.
 */
#include "plan/Placeholders.h"

#include "support/Error.h"

#include <QHash>

namespace qm {

QString Placeholders::escaped(const QString& text) {
    if (!text.contains(kOpen))
        return text;
    QString result = text;
    // Example: "‹you›.txt" becomes "‹‹you›.txt"; closing marks are left as they are.
    return result.replace(QChar(kOpen), QStringLiteral("\u2039\u2039"));
}

namespace {

// `text` restored with `known` (placeholder to restored original).
QString restored(const QString& text, const QHash<QString, QString>& known) {
    // With no opening mark there is nothing to look up, so the text is returned unchanged.
    if (!text.contains(Placeholders::kOpen))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    qsizetype at = text.indexOf(Placeholders::kOpen);
    while (at >= 0) {
        result += QStringView(text).sliced(copied, at - copied);
        qsizetype next = at + 1;
        // A doubled mark becomes a single one and the scan resumes after both.
        if (next < text.size() && text[next] == Placeholders::kOpen) {
            result += Placeholders::kOpen; // an escaped mark
            next = at + 2;
        } else {
            const qsizetype close = text.indexOf(u'\u203a', next);
            const auto original =
                close < 0 ? known.constEnd() : known.constFind(text.sliced(at, close + 1 - at));
            if (original != known.constEnd()) {
                result += *original;
                next = close + 1;
            } else {
                // Only the lone mark is copied; the scan resumes right after it, so the rest is
                // copied as plain text.
                result += Placeholders::kOpen; // a mark that opens nothing known
            }
        }
        copied = next;
        at = text.indexOf(Placeholders::kOpen, next);
    }
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace

QString Placeholders::restore(const QString& text) const {
    if (!text.contains(kOpen))
        return text;
    // Each original is restored with the entries before it only, so nothing
    // is read twice and no entry can stand for itself.
    QHash<QString, QString> known;
    for (const Entry& entry : entries) {
        // When a placeholder is listed twice, the first entry keeps it.
        if (!known.contains(entry.placeholder))
            known.insert(entry.placeholder, restored(entry.original, known));
    }
    return restored(text, known);
}

Json Placeholders::toJson() const {
    Json list = Json::array();
    for (const Entry& entry : entries)
        list.push_back(
            {{"placeholder", toUtf8(entry.placeholder)}, {"original", toUtf8(entry.original)}});
    return {{"entries", std::move(list)}};
}

Placeholders Placeholders::fromJson(const Json& json) {
    const QString owner = QStringLiteral("the placeholders");
    if (!json.is_object())
        throw Error(QStringLiteral("The placeholders aren't an object."));
    const Json& list = requiredJsonKey(json, "entries", owner);
    if (!list.is_array())
        throw Error(
            QStringLiteral("The value \u201centries\u201d of the placeholders isn't a list."));
    Placeholders placeholders;
    // Entries keep the order of the JSON list, and the first malformed entry throws.
    for (const Json& entry : list) {
        if (!entry.is_object())
            throw Error(QStringLiteral("A placeholder entry isn't an object."));
        const QString entryOwner = QStringLiteral("a placeholder entry");
        placeholders.entries.append({requiredJsonString(entry, "placeholder", entryOwner),
                                     requiredJsonString(entry, "original", entryOwner)});
    }
    return placeholders;
}

} // namespace qm
