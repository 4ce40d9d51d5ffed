#pragma once

#include "support/Json.h"

#include <QList>
#include <QString>

namespace qm {

// The names replaced in what is sent, and the placeholders that stand for
// them ("‹you›", "‹account 2›", "‹file 1›", "‹iPhone 1›"). They never leave
// this computer: they stay with the plan being written and are put back into
// the plan that comes back.
struct Placeholders {
    struct Entry {
        QString placeholder;
        QString original;
        bool operator==(const Entry&) const = default;
    };

    // In the order the replacements were made.
    QList<Entry> entries;

    bool operator==(const Placeholders&) const = default;

    // Every entry's `original` is written as the sent text has it: marks it
    // held already are escaped (see `escaped`) and it may hold placeholders of
    // earlier entries ("‹you›'s iPhone").

    // The opening mark of every placeholder.
    static constexpr char16_t kOpen = u'\u2039';

    // `text` as it is sent before any placeholder goes in: every opening mark
    // it already holds is doubled, so that restoring tells the two apart and a
    // file named "‹you›.txt" comes back as it was.
    static QString escaped(const QString& text);

    // `text` with every placeholder of these entries replaced by its original
    // and every doubled opening mark made single again, read from left to
    // right; an original is itself restored with the entries before it. A
    // text without an opening mark comes back unchanged, and so does a mark
    // that opens no known placeholder.
    QString restore(const QString& text) const;

    // {"entries": [{"placeholder": …, "original": …}, …]}
    Json toJson() const;
    // Both keys of every entry are required. Throws qm::Error.
    static Placeholders fromJson(const Json& json);
};

} // namespace qm
