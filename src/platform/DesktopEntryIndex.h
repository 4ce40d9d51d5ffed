#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

struct Platform;

// The desktop's application entries (*.desktop files): the one reader of
// them, the names and ids they give the programs they start (which app a
// running executable belongs to), and the lookup of an entry by its id.
class DesktopEntryIndex {
public:
    // The keys of an entry's main group that the program reads, values as
    // written (escapes undone in Name= and Icon=).
    struct Entry {
        bool application = false; // Type=Application
        bool hidden = false;
        QString name;
        QString exec;
        QString icon;
    };

    // Entries are small; a bigger file (or anything but a regular file) is
    // read as an empty entry.
    static constexpr qint64 kMaxEntryBytes = 1 << 20;

    // Reads the main group ("[Desktop Entry]") of the entry at `path`; an
    // unreadable, oversized or special file gives an empty entry. Never
    // blocks on a FIFO.
    static Entry read(const QString& path);

    // Reads the entries of `folders` (subfolders included), most important
    // first: an entry hides one with the same id in a later folder, and of
    // two entries for one program the first found wins. An entry counts when
    // it is an application, not hidden, with a Name= and an Exec= whose
    // program exists. A program named without a path is looked for in
    // `programFolders`, in order.
    DesktopEntryIndex(const QStringList& folders, const QStringList& programFolders);

    // The Name= of the entry whose program is the file at `path` (both
    // compared with their links resolved); nothing when no entry starts it.
    std::optional<QString> nameFor(const QString& path) const;
    // The desktop id of that same entry (its path inside its folder with
    // "/" as "-", without ".desktop").
    std::optional<QString> idFor(const QString& path) const;

    // The program of an Exec= value as written in the file: its first word,
    // with the value's escapes and then the quoting undone. Empty when there
    // is none or the quoting is broken.
    static QString execProgram(const QString& value);

    // The file of the entry with desktop id `id` (its file name without
    // ".desktop") in the first of `folders` that has one; nothing when no
    // folder has it or the id is not a plain name ([A-Za-z0-9._-], not "."
    // or "..").
    static std::optional<QString> entryPathForId(const QString& id, const QStringList& folders);

    // The desktop's application folders of `home`, most important first: the
    // profile's data folder of that home (Platform::xdgDataFolder), then
    // $XDG_DATA_DIRS (else /usr/local/share and /usr/share), each with
    // "/applications".
    static QStringList applicationFolders(const QString& home, const Platform& platform);

private:
    struct Match {
        QString name;
        QString id;
    };
    const Match* find(const QString& path) const;

    QHash<QString, Match> matches_; // program path with links resolved -> its entry
};

} // namespace qm
