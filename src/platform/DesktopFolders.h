#pragma once

#include "platform/NameRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace qm {

// The folders the desktop, the session and the system keep in the home
// (settings, menus, the Trash, the user's Flatpak installation, sound,
// fonts, themes), and the program's own. One table (resources/desktop.tsv)
// read by the scanner script and, built into the program, by the path rule:
// none of them is ever offered or taken as an app's leftover.
struct DesktopFolders {
    enum class Kind {
        Desktop, // a folder of the desktop, the session or the system
        Program, // the program's own: the folder and everything in it
        // An installation (of apps, containers, images): the folder and
        // everything in it, which the tool that installed it manages.
        Installation,
    };
    // One name ("*" stands for any text; letter case doesn't count) directly
    // in one of places().
    struct Name {
        Kind kind = Kind::Desktop;
        QString pattern;
    };

    std::vector<Name> names;

    // The home-relative folders the names live in: ~/.config, ~/.local/share,
    // ~/.local/state and ~/.cache.
    static const QStringList& places();

    // The table from its text. Lines of an unknown kind, with a "/" in the
    // name or with missing fields are skipped.
    static DesktopFolders parse(QStringView text);
    // The table the program was built with.
    static const DesktopFolders& builtIn();

    // The kind of the table's folder that `inHome` (the components of a path
    // after its home folder) is: a desktop folder itself, or a program or
    // installation folder or anything in it. Nothing when it is neither.
    std::optional<Kind> kindOf(const QList<QStringView>& inHome) const;
    // The kind of the first name that `name` matches; nothing when none does.
    std::optional<Kind> kindOfName(QStringView name) const;

private:
    NameRows rows_; // the names of `names`, built by parse()
};

} // namespace qm
