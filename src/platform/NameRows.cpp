/*
 * Keeps row names split into an exact-name hash and an ordered list of patterns, all case-folded,
 * and answers firstMatch from both.
 */
#include "platform/NameRows.h"

#include "support/NamePattern.h"

namespace qm {

void NameRows::add(QStringView name) {
    const std::size_t row = count_++;
    const QString folded = name.toString().toCaseFolded();
    // A repeated exact name keeps its first row.
    if (name.contains(u'*'))
        globs_.push_back({row, folded});
    else if (!exact_.contains(folded))
        exact_.insert(folded, row);
}

std::optional<std::size_t> NameRows::firstMatch(QStringView name) const {
    std::optional<std::size_t> first;
    const QString folded = name.toString().toCaseFolded();
    if (const auto exact = exact_.constFind(folded); exact != exact_.cend())
        first = *exact;
    for (const Glob& glob : globs_) {
        // Globs are kept in row order, so once one comes after the exact match's row, none can
        // come first.
        if (first && glob.row > *first)
            break;
        if (namePatternMatches(glob.folded, folded))
            return glob.row;
    }
    return first;
}

} // namespace qm
