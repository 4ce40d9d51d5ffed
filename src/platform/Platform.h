#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

struct DesktopFolders;
struct PersonalStores;
struct WorkEvidence;

// The facts about the operating system that the pure logic depends on.
// forMacOS() holds the values of the system the program was designed for;
// forLinux() holds the ones that serve the same purpose on Linux. Logic takes
// a profile as a parameter so both can be tested on any machine.
struct Platform {
    enum class Kind { MacOS, Linux };
    Kind kind = Kind::Linux;

    // Name of the operating system as shown in texts ("macOS", "Linux"); the
    // disk summary's system slice and the "System" refusal use it.
    QString systemName;
    // Volume name used when the system gives none.
    QString volumeNameFallback;

    // How the machine is called in texts: "Mac", "computer".
    QString machineName;

    // How desktop programs are called in texts: the file manager ("Finder",
    // "file manager") and the title of the button that shows files in it
    // ("Show in Finder", "Show in File Manager"); the plain-text editor
    // ("TextEdit", "text editor"); the settings app ("System Settings",
    // "Settings"). The machine itself ("Scan my Mac", "Scan my computer")
    // is machineName.
    QString fileManagerName;
    QString showInFileManagerTitle;
    QString textEditorName;
    QString settingsAppName;

    // Path rule tables (exact, case-sensitive component names; the home forms
    // are relative paths of one or more components). Every home rule applies
    // to every home form: NAME under a homes top, and a single home top
    // itself, even below a system top.
    QStringList homesTops;      // folders holding the home folders: "Users", "home", "var/home"
    QString sharedHome;         // the home every account shares ("Users/Shared"), if any
    QStringList singleHomeTops; // folders that are themselves a home: "root", "var/roothome"
    QStringList systemTops;     // first components that are the system
    QStringList privateSystemFolders; // under "private": the system's own
    QStringList mainTops;             // main folders of the disk
    QString libraryTop;               // "Library": its first level is too broad
    QStringList libraryAppManaged;    // under a home's Library: managed by apps
    QStringList homeAppManaged;       // relative paths under a home managed by apps
    QStringList homeBroadFolders;     // relative paths under a home judged like its first level
    // Where apps keep the user's own data and logins under a home: refused
    // with the owning app's name, and so is a folder that holds one. None
    // for macOS, whose app-managed folders are the lists above.
    const PersonalStores* personalStores = nullptr;
    // The folders the desktop, the session and the system keep in a home,
    // and the program's own: refused as part of the system (the program's
    // as its own). None for macOS, whose system folders are the lists above.
    const DesktopFolders* desktopFolders = nullptr;
    // The names of the user's own work kept in caches, which a removal for
    // good leaves (evidence.tsv on Linux); none elsewhere.
    const WorkEvidence* workEvidence = nullptr;
    QString photosLibrarySuffix; // a component ending so is a photo library
    QString dockerDiskImage;     // the name of Docker's disk image
    QString dockerVmFolder;      // a path holding this text is inside Docker's VM folder

    // Home-relative prefixes (after home + "/") whose top folders count as App data.
    QStringList appDataPrefixes;
    // Home-relative places whose contents are caches apps make again ("*"
    // stands for any one component); App caches parts lie in one of them.
    QStringList cachePlaces;
    // How the per-user caches folder is written in texts: "~/Library/Caches".
    QString cachesFolderText;

    // The file system takes canonically equal names (a composed "é" and "e"
    // with a combining accent) as one name. Where it doesn't, a name is its
    // bytes: a plan's paths must then match the scan's exactly, or they may
    // name another file or none.
    bool canonicalNames = false;

    // Full Disk Access exists as a permission to probe.
    bool hasFullDiskAccessPermission = false;

    // Folders searched for tools beyond the common list; "~" stands for the home folder.
    QStringList extraToolFolders;
    // Path fragments of tool caches beyond the common list (matched as plain text).
    QStringList extraCacheFragments;

    // Whether the administrator operations (emptying a known shared folder,
    // moving an app into the Trash, deleting a local snapshot) may run at all.
    // Linux has none of those places, so nothing outside the home is offered.
    bool hasAdminOperations = false;

    // One place where an app leaves data in a home, for the app uninstaller.
    // A candidate is the home, "/", `folder`, "/", the key and `suffix`; a
    // listed place instead takes every entry of the folder that its rule
    // matches against the bundle id.
    struct LeftoverPlace {
        enum class Key { BundleId, DisplayName };
        enum class Listing { None, GroupContainers, ByHostPreferences };
        Key key = Key::BundleId;
        QString folder; // relative to the home: "Library/Caches", ".config"
        QString suffix; // after the key: ".plist"
        Listing listing = Listing::None;
    };
    // In the order the candidates are tried.
    QList<LeftoverPlace> leftoverPlaces;
    // How the place of those leftovers is named in texts: "your Library".
    QString leftoverPlaceText;
    // The program's own app id (a bundle identifier, or on Linux the name of
    // its desktop entry), which it never offers to uninstall; none when
    // unknown.
    QString ownAppId;

    // The value of $XDG_DATA_HOME for the Linux folders below; empty when
    // unset. Filled once by current() from the environment; the fixed
    // profiles leave it empty, so tests pass their own value instead of
    // changing the process environment.
    QString xdgDataHome;

    // The program's data folder for this home folder. On Linux it follows
    // xdgDataHome (default ~/.local/share).
    QString dataFolder(const QString& home) const;
    // The user's Trash folder for this home folder (on Linux the files/ and
    // info/ folders live inside it).
    QString trashFolder(const QString& home) const;

    // This profile with another $XDG_DATA_HOME value.
    Platform withXdgDataHome(QString value) const;

    // The base of the two above: xdgDataHome when absolute, else
    // home + "/.local/share".
    QString xdgDataFolder(const QString& home) const;

    static const Platform& forMacOS();
    static const Platform& forLinux();
    // The profile of the system the program runs on, with the environment's
    // $XDG_DATA_HOME read at the first call.
    static const Platform& current();
};

} // namespace qm
