#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// How the window's search field narrows a list: the query loses blanks and
// tabs at both ends, then matches a name or detail as a case-insensitive
// substring where accents count. Both sides are folded the same way (NFC,
// then case-folded), so a decomposed name matches a composed query.
class SearchRule {
public:
    // The search text without blanks and tabs at either end.
    static QString trimmedQuery(const QString& searchText);
    // The folded form keys and queries are compared in.
    static QString fold(const QString& text);
    // Whether a folded key holds a folded query (an empty query is in every key).
    static bool matches(QStringView foldedKey, QStringView foldedQuery) {
        return foldedKey.contains(foldedQuery);
    }
};

} // namespace qm
