#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// Where apps keep the user's own data and logins on Linux: browser profiles,
// chats, mail, passwords and keys, wallets, credentials, notes, virtual
// machines, game saves. One table (resources/stores.tsv) read by the scanner
// script and, built into the program, by the path rule, so the two never
// disagree. Nothing in a store, above it or below it is offered for cleaning.
//
// A store given by its path (a `path` row) covers its app's other places too:
//  - under ~/.config, ~/.local/share or ~/.cache, the same rest in every
//    Flatpak's config/, data/ or cache/ (~/.var/app/ID/config/REST...);
//  - at the home's top (~/NAME, ~/.NAME, but not ~/.config, ~/.local,
//    ~/.cache, ~/.var or ~/snap), NAME without its dot in ~/.config and
//    ~/.local/share, in any letter case;
//  - a component ending in a version ("IntelliJIdea2023.1", ".gimp-2.8":
//    a stem with a letter, not ending in a digit or ".", then digit groups
//    joined by ".") stands for the same stem with any version.
// The Flatpak and XDG forms hold stores only from below their app's folder:
// ~/.var/app/ID/cache itself is no store's holder, as ~/.cache isn't.
struct PersonalStores {
    // A store: a path relative to the home, component by component ("*"
    // stands for any one name). A path whose component at the pattern's last
    // place equals `except` is not part of it (the app's cache beside it).
    struct Place {
        QStringList components;
        QString except;
        QString app;
        QString category;
        // Given by its path: it covers its app's other places (above).
        bool byPath = false;
    };
    // A file name that makes a file a store wherever it lies ("*" stands for
    // any text), and every folder that holds one a folder not to offer.
    struct FileName {
        QString pattern;
        QString app;
        QString category;
    };

    // The rows as read, in table order. The questions below answer from an
    // index that parse() builds over these rows once.
    std::vector<Place> places;
    std::vector<FileName> fileNames;
    // Re-creatable parts of caches that hold a login (the scanner offers
    // these instead of the whole cache); home-relative components.
    std::vector<Place> cacheParts;

    // The table from its text: records as the file describes them. Lines of
    // an unknown kind or with missing fields are skipped.
    static PersonalStores parse(QStringView text);
    // The table the program was built with.
    static const PersonalStores& builtIn();

    // The same place in every Flatpak's folder for a place under ~/.config,
    // ~/.local/share or ~/.cache ("*" for the Flatpak's id); nothing for
    // another place.
    static std::optional<QStringList> flatpakPlace(const QStringList& components);
    // The stem of a component that ends in a version ("IntelliJIdea" of
    // "IntelliJIdea2024.2"); a null view when it doesn't.
    static QStringView versionStem(QStringView component);

    // What the table says about one path, in one walk over its components.
    struct Standing {
        // The app whose store the path is or lies in, else the app whose
        // store file name its last component matches; null when neither.
        const QString* owner = nullptr;
        // The apps whose stores lie below the path (each once, in table order).
        QStringList appsBelow;
    };
    // `inHome`: the components of the path after its home folder (empty when
    // it lies in no home); `name`: its last component.
    Standing standing(const QList<QStringView>& inHome, QStringView name) const;

    // The app whose store `inHome` (the components of a path after its home
    // folder) is or lies in; null when it is in none.
    const QString* storeOwner(const QList<QStringView>& inHome) const;
    // The apps whose stores lie below `inHome` (each once, in table order).
    QStringList appsBelow(const QList<QStringView>& inHome) const;
    // The app whose store file name `name` matches; null when none does.
    const QString* fileOwner(QStringView name) const;

private:
    // Places as a tree of components, file names split into exact names,
    // suffixes and other patterns: a question costs a few hash lookups
    // whatever the table's size. Shared by copies; never changed once built.
    struct Index;
    std::shared_ptr<const Index> index_;
};

} // namespace qm
