/*
 * Matches a name against a pattern with "*" wildcards, by recursion on the first star.
 */
#include "platform/NamePattern.h"

namespace qm {

bool namePatternMatches(QStringView pattern, QStringView name, Qt::CaseSensitivity sensitivity) {
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return pattern.compare(name, sensitivity) == 0;
    const QStringView head = pattern.left(star);
    const QStringView rest = pattern.mid(star + 1);
    if (!name.startsWith(head, sensitivity))
        return false;
    // Each split is tried in turn: for "a*c" against "abc", "bc" fails to match "c" and then "c"
    // matches.
    for (qsizetype at = head.size(); at <= name.size(); ++at)
        if (namePatternMatches(rest, name.mid(at), sensitivity))
            return true;
    return false;
}

} // namespace qm
