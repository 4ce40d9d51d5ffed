#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

// Measures the user's Trash folder and empties it, with the user's own rights.
// Under the macOS profile the Trash is one folder of entries; under the Linux
// profile the entries live in its files/ folder, each with a record in
// info/NAME.trashinfo. A missing Trash counts as empty; one that can't be
// read gives nothing. The Trash folder, files/ and info/ are each opened once
// without following a link, and every entry and record is removed through
// them: a Trash, files/ or info/ that is a link is not the user's Trash, and
// nothing past it is touched. Keeps no state; every call reads the disk and
// may take long, so callers run it on a background task.
class TrashService {
public:
    struct Contents {
        std::int64_t items = 0; // entries directly inside, ".DS_Store" left out
        std::int64_t bytes = 0; // what emptying would free (FreeableSpace)
        bool operator==(const Contents&) const = default;
    };

    struct EmptyResult {
        std::int64_t removed = 0;
        std::int64_t failed = 0;
        std::int64_t bytes = 0; // freed, never negative
        bool operator==(const EmptyResult&) const = default;
    };

    // `trash` is the Trash folder (the program passes the profile's
    // trashFolder of the real home).
    TrashService(const Platform& platform, QString trash);

    // Nothing when the Trash is a link, or its path isn't exact.
    std::optional<Contents> contents() const;

    // Removes every entry (never ".DS_Store"), with its record and its line
    // in the folder-size cache; an entry that can't be removed is counted in
    // `failed` and stays, with its record. Throws qm::Error, touching
    // nothing, when the Trash, files/ or info/ is a link (the text names it)
    // or the Trash's path holds a byte that wasn't UTF-8.
    std::optional<EmptyResult> empty() const;

    // What the file or folder tree at `path` would free if it went
    // (FreeableSpace): links are never followed, folders on other file
    // systems are not entered, a file counts once and only when none of its
    // names lies outside; 0 when it can't be measured.
    static std::int64_t allocatedSize(const QString& path);

    // The folder whose entries are the Trash's items.
    QString entriesFolder() const;

private:
    struct Opened;
    // The Trash's folders; nothing when they can't be read. Throws qm::Error
    // for a link or an inexact path.
    std::optional<Opened> open() const;
    std::optional<Contents> measure(const Opened& opened) const;

    const Platform* platform_;
    QString trash_;
};

} // namespace qm
