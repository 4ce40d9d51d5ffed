#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

// Finds the names that redaction replaces in a text that may already hold
// placeholders and escaped marks (Placeholders.h). Both are whole: nothing is
// found that begins or ends inside one, so a short name never cuts a
// placeholder apart and restoring gives back exactly what was there.
namespace NameSearch {

enum class Where {
    // Every spelling canonically equal to the name (composed, decomposed or as
    // given), as a whole word: three or more user-perceived characters where
    // no letter, mark, digit or underscore of any script touches them (so
    // "user" is not found in "other_user"), fewer only as a whole path
    // component ("/al/" but not "Hal").
    Word,
    // Every spelling canonically equal to the name, wherever it stands.
    Anywhere,
    // This spelling, wherever it stands.
    Exactly,
};

// The number of user-perceived characters of `text`.
qsizetype characterCount(const QString& text);

// Whether `text` holds placeholders and nothing else: a name already hidden.
bool isOnlyPlaceholders(const QString& text);

// One name being replaced.
struct Target {
    // How the name is found: by `pattern` when there is one, else as the
    // exact text `literal`.
    std::optional<QRegularExpression> pattern;
    QString literal;
    // What the text found becomes (the spelling found may differ from the
    // name's).
    std::function<QString(const QString& found)> replacement;
};

// The target that finds `name` as `where` says. Nothing for an empty name,
// and nothing for a word that cannot be searched for (one holding a lone
// surrogate): it is then left alone. A name found anywhere that cannot be
// searched for in every spelling is found exactly as written.
std::optional<Target> target(const QString& name, Where where,
                             std::function<QString(const QString& found)> replacement);

// `text` with every match of `targets` replaced, read from left to right:
// where several match, the one that starts first wins, then the longest, then
// the first listed. A replaced stretch is not searched again.
QString replaced(const QString& text, const QList<const Target*>& targets);

} // namespace NameSearch

} // namespace qm
