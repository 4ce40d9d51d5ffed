/*
 * Finds names in a text and replaces them while keeping every placeholder and escaped mark whole.
 * A Target is searched either as a literal or as a regex built from each grapheme's composed,
 * decomposed and given forms. cutPoints marks the positions where a match may begin or end, and
 * nextMatch moves past raw matches that start or end inside a placeholder. replaced keeps one
 * pending match per target and takes the leftmost one, the longest where two start together. After
 * each replacement it searches again only the targets whose pending match overlaps the stretch
 * just replaced.
 */
#include "plan/NameSearch.h"

#include "plan/Placeholders.h"
#include "support/Error.h"
#include "support/Regex.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace qm::NameSearch {

namespace {

// Each slice runs from the previous boundary to the one just reached; toNextBoundary returns -1
// once the last boundary is passed, which ends the loop.
QStringList graphemes(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        result << text.sliced(start, finder.position() - start);
        start = finder.position();
    }
    return result;
}

// Each user-perceived character as given, composed or decomposed, so that a
// name written in any mix of the two normal forms is found.
QString everySpelling(const QString& name) {
    QString pattern;
    for (const QString& character : graphemes(name)) {
        QStringList forms{character};
        for (const QString& form : {character.normalized(QString::NormalizationForm_C),
                                    character.normalized(QString::NormalizationForm_D)}) {
            // Removing duplicates lets a character whose forms all coincide take the plain-literal
            // branch below.
            if (!forms.contains(form))
                forms << form;
        }
        if (forms.size() == 1) {
            pattern += QRegularExpression::escape(character);
            continue;
        }
        for (QString& form : forms)
            form = QRegularExpression::escape(form);
        // A non-capturing group keeps the alternation from reaching past this one character.
        pattern += QStringLiteral("(?:") + forms.join(u'|') + u')';
    }
    return pattern;
}

// Where a match may begin or end: nowhere strictly inside an escaped mark or
// a placeholder. Empty when the text holds neither (every place will do).
std::vector<bool> cutPoints(const QString& text) {
    // An empty result tells nextMatch that every position is allowed, so plain texts skip the
    // bookkeeping.
    std::vector<bool> cuts;
    qsizetype at = text.indexOf(Placeholders::kOpen);
    if (at < 0)
        return cuts;
    // There is one slot more than there are code units, so a match ending at text.size() can be
    // checked.
    cuts.assign(static_cast<std::size_t>(text.size()) + 1, true);
    while (at >= 0) {
        // For a doubled "‹‹" only the position between the two marks is forbidden.
        qsizetype end = at + 2; // an escaped mark
        // A placeholder runs to the first closing mark. Every position strictly between its
        // opening mark and the end of its closing mark is forbidden. Example: in "a‹you›b", at=1
        // and close=5 give end=6, so positions 2..5 are false and a match over [1,6) is allowed.
        // With no closing mark, end=at+1 and nothing is forbidden.
        if (at + 1 >= text.size() || text[at + 1] != Placeholders::kOpen) {
            const qsizetype close = text.indexOf(u'\u203a', at + 1);
            end = close < 0 ? at + 1 : close + 1;
        }
        for (qsizetype inside = at + 1; inside < end; ++inside)
            cuts[static_cast<std::size_t>(inside)] = false;
        // The search restarts at end, so the second mark of "‹‹" is never taken as a new opening.
        at = text.indexOf(Placeholders::kOpen, end);
    }
    return cuts;
}

// A half-open range [start, end); start -1 means nothing was found.
struct Found {
    qsizetype start = -1;
    qsizetype end = -1;
    bool exists() const { return start >= 0; }
};

Found rawMatch(const Target& target, const QString& text, qsizetype from) {
    // Without a pattern the search compares exact code units, with no other spellings.
    if (!target.pattern) {
        const qsizetype start = text.indexOf(target.literal, from);
        return start < 0 ? Found{} : Found{start, start + target.literal.size()};
    }
    // The whole text is passed along with the offset, so lookbehinds can still see the characters
    // before `from`.
    const QRegularExpressionMatch match = target.pattern->match(text, from);
    return match.hasMatch() ? Found{match.capturedStart(), match.capturedEnd()} : Found{};
}

Found nextMatch(const Target& target, const QString& text, qsizetype from,
                const std::vector<bool>& cuts) {
    while (from <= text.size()) {
        const Found found = rawMatch(target, text, from);
        // A match is accepted when nothing was found, when there are no cut restrictions, or when
        // both of its ends fall on allowed positions.
        if (!found.exists() || cuts.empty() ||
            (cuts[static_cast<std::size_t>(found.start)] &&
             cuts[static_cast<std::size_t>(found.end)]))
            return found;
        // Try again one character further on, never between two halves of one.
        from = found.start + 1;
        // Stepping past a low surrogate keeps the retry from starting inside a surrogate pair.
        if (from < text.size() && text[from].isLowSurrogate())
            ++from;
    }
    return {};
}

std::optional<QRegularExpression> compiled(const QString& expression) {
    // A pattern that makeRegex rejects by throwing Error yields nothing instead of an exception.
    try {
        return makeRegex(expression);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

// Only placeholders set back to back pass. Example: "‹you›‹file 1›" is true, while "‹you›'s",
// "‹‹x" and an unclosed "‹you" are false.
bool isOnlyPlaceholders(const QString& text) {
    if (text.isEmpty())
        return false;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] != Placeholders::kOpen || at + 1 >= text.size() ||
            text[at + 1] == Placeholders::kOpen)
            return false;
        const qsizetype close = text.indexOf(u'\u203a', at + 1);
        if (close < 0)
            return false;
        at = close + 1;
    }
    return true;
}

qsizetype characterCount(const QString& text) {
    return graphemes(text).size();
}

std::optional<Target> target(const QString& name, Where where,
                             std::function<QString(const QString& found)> replacement) {
    if (name.isEmpty())
        return std::nullopt;
    Target result{std::nullopt, name, std::move(replacement)};
    if (where == Where::Exactly)
        return result;
    // If the Anywhere pattern fails to compile, the result still carries the literal, so rawMatch
    // falls back to the exact spelling.
    if (where == Where::Anywhere) {
        result.pattern = compiled(everySpelling(name));
        return result;
    }
    // Example: "al" has two characters and becomes "(?<=/)al(?=/|\z)", which matches "/Users/al"
    // and not "Hal".
    if (characterCount(name) < 3) {
        result.pattern =
            compiled(QStringLiteral("(?<=/)") + everySpelling(name) + QStringLiteral("(?=/|\\z)"));
    } else {
        const QString word = QStringLiteral("[\\p{L}\\p{M}\\p{N}\\p{Pc}]");
        result.pattern = compiled(QStringLiteral("(?<!") + word + u')' + everySpelling(name) +
                                  QStringLiteral("(?!") + word + u')');
    }
    // Only a Word target reaches this point with no pattern, so a word that fails to compile gives
    // nothing.
    if (!result.pattern)
        return std::nullopt;
    return result;
}

QString replaced(const QString& text, const QList<const Target*>& targets) {
    // Most texts hold none of the names: they are looked at once, as they are.
    std::vector<Found> next;
    next.reserve(static_cast<std::size_t>(targets.size()));
    bool any = false;
    for (const Target* target : targets) {
        // This first pass ignores cut points; a target with no raw match cannot have an allowed
        // match either.
        next.push_back(rawMatch(*target, text, 0));
        any = any || next.back().exists();
    }
    if (!any)
        return text;
    // Cut points are computed only once some raw match exists.
    const std::vector<bool> cuts = cutPoints(text);
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (next[i].exists())
            next[i] = nextMatch(*targets[static_cast<qsizetype>(i)], text, 0, cuts);
    }

    QString result;
    qsizetype copied = 0;
    while (true) {
        std::size_t best = next.size();
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (!next[i].exists())
                continue;
            // At equal starts the longer match wins. At equal length the comparison is strict, so
            // the earlier-listed target keeps the place.
            if (best == next.size() || next[i].start < next[best].start ||
                (next[i].start == next[best].start &&
                 next[i].end - next[i].start > next[best].end - next[best].start))
                best = i;
        }
        if (best == next.size())
            break;
        const Found found = next[best];
        result += QStringView(text).sliced(copied, found.start - copied);
        // The replacement receives the exact spelling that matched, which may differ from the
        // target's literal.
        result += targets[static_cast<qsizetype>(best)]->replacement(
            text.sliced(found.start, found.end - found.start));
        copied = found.end;
        // Only matches that begin before `copied` overlap the replaced stretch and are searched
        // again from there. Example: "user.old" and "user" both start at 5; "user.old" takes
        // [5,13), and "user" is searched again from 13.
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (next[i].exists() && next[i].start < copied)
                next[i] = nextMatch(*targets[static_cast<qsizetype>(i)], text, copied, cuts);
        }
    }
    // The text comes back as the same object when no match survived the cut check.
    if (copied == 0)
        return text;
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace qm::NameSearch
