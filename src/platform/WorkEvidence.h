#pragma once

#include "platform/NameRows.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <vector>

namespace qm {

// The names that mark the user's own work kept inside a cache or an app's
// folder: autosaves, local history, drafts, files edited for a remote
// program, shell histories, calendars, contacts. One table
// (resources/evidence.tsv) read by the scanner script and, built into the
// program, by the removal: a file or folder so named is never deleted for
// good.
struct WorkEvidence {
    enum class Kind {
        Folder, // a folder name: the folder and everything in it
        File,   // a file name
    };
    // One name; "*" stands for any text, and letter case doesn't count.
    struct Name {
        Kind kind = Kind::Folder;
        QString pattern;
    };

    std::vector<Name> names;

    // The table from its text. Lines of an unknown kind, with a "/" in the
    // name or with missing fields are skipped.
    static WorkEvidence parse(QStringView text);
    // The table the program was built with.
    static const WorkEvidence& builtIn();

    // The first row whose name `name` matches, whatever its kind: a removal
    // that meets the name keeps the entry whether it turns out a file or a
    // folder. Null when none does.
    const Name* match(QStringView name) const;

private:
    NameRows rows_; // the names of `names`, built by parse()
};

} // namespace qm
