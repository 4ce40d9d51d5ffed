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

    // `text` with every placeholder of these entries replaced by its original,
    // the last entry first: a device or file name may itself hold "‹you›".
    QString restore(const QString& text) const;

    // {"entries": [{"placeholder": …, "original": …}, …]}
    Json toJson() const;
    // Both keys of every entry are required. Throws qm::Error.
    static Placeholders fromJson(const Json& json);
};

} // namespace qm
