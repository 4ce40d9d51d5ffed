#include "platform/Platform.h"

#include "platform/DesktopFolders.h"
#include "platform/PersonalStores.h"
#include "platform/WorkEvidence.h"

namespace qm {

namespace {

using Place = Platform::LeftoverPlace;

void addMacLeftoverPlaces(Platform& p) {
    const auto byId = [&](const char* folder, const char* suffix = "") {
        p.leftoverPlaces.append(
            {Place::Key::BundleId, QString::fromLatin1(folder), QString::fromLatin1(suffix), {}});
    };
    byId("Library/Application Support");
    byId("Library/Caches");
    byId("Library/Containers");
    byId("Library/Application Scripts");
    byId("Library/Preferences", ".plist");
    byId("Library/Saved Application State", ".savedState");
    byId("Library/HTTPStorages");
    byId("Library/HTTPStorages", ".binarycookies");
    byId("Library/WebKit");
    byId("Library/Cookies", ".binarycookies");
    byId("Library/Logs");
    p.leftoverPlaces.append({Place::Key::BundleId,
                             QStringLiteral("Library/Group Containers"),
                             {},
                             Place::Listing::GroupContainers});
    p.leftoverPlaces.append({Place::Key::BundleId,
                             QStringLiteral("Library/Preferences/ByHost"),
                             {},
                             Place::Listing::ByHostPreferences});
    for (const char* folder : {"Library/Application Support", "Library/Caches", "Library/Logs"})
        p.leftoverPlaces.append({Place::Key::DisplayName, QString::fromLatin1(folder), {}, {}});
    p.leftoverPlaceText = QStringLiteral("your Library");
}

// An AppImage keeps its data in the XDG folders, under its desktop entry's id
// or its name; its launcher goes with it, else the menu keeps a dead entry.
void addLinuxLeftoverPlaces(Platform& p) {
    const QStringList folders = {".config", ".cache", ".local/share", ".local/state"};
    for (const QString& folder : folders)
        p.leftoverPlaces.append({Place::Key::BundleId, folder, {}, {}});
    p.leftoverPlaces.append({Place::Key::BundleId,
                             QStringLiteral(".local/share/applications"),
                             QStringLiteral(".desktop"),
                             {}});
    for (const QString& folder : folders)
        p.leftoverPlaces.append({Place::Key::DisplayName, folder, {}, {}});
    p.leftoverPlaceText = QStringLiteral("your home folder");
    // The name of the desktop entry the application installs.
    p.ownAppId = QStringLiteral("quillmoor");
}

Platform makeMacOS() {
    Platform p;
    p.kind = Platform::Kind::MacOS;
    p.systemName = QStringLiteral("macOS");
    p.volumeNameFallback = QStringLiteral("Macintosh HD");
    p.machineName = QStringLiteral("Mac");
    p.fileManagerName = QStringLiteral("Finder");
    p.showInFileManagerTitle = QStringLiteral("Show in Finder");
    p.textEditorName = QStringLiteral("TextEdit");
    p.settingsAppName = QStringLiteral("System Settings");
    p.homesTops = {"Users"};
    p.sharedHome = QStringLiteral("Users/Shared");
    p.systemTops = {"System", "usr", "bin", "sbin", "cores", "etc", "var", "tmp"};
    p.privateSystemFolders = {"var", "etc"};
    p.mainTops = {"Users", "Applications", "Library", "opt", "private", "Volumes"};
    p.libraryTop = QStringLiteral("Library");
    p.libraryAppManaged = {"Keychains", "Mail", "Messages", "Mobile Documents", "CloudStorage"};
    p.photosLibrarySuffix = QStringLiteral(".photoslibrary");
    p.dockerDiskImage = QStringLiteral("Docker.raw");
    p.dockerVmFolder = QStringLiteral("/com.docker.docker/Data/vms");
    p.appDataPrefixes = {"Library/"};
    p.cachePlaces = {"Library/Caches/*", "Library/Containers/*/Data/Library/Caches"};
    p.cachesFolderText = QStringLiteral("~/Library/Caches");
    p.canonicalNames = true;
    p.hasFullDiskAccessPermission = true;
    p.hasAdminOperations = true;
    addMacLeftoverPlaces(p);
    return p;
}

// The path rule's lists are the macOS ones plus the Linux additions, so the
// Linux profile refuses at least everything the macOS one refuses (a macOS
// home copied onto a Linux disk keeps its protection). The other facts are
// replaced by their Linux counterparts.
Platform makeLinux() {
    Platform p = makeMacOS();
    p.kind = Platform::Kind::Linux;
    p.systemName = QStringLiteral("Linux");
    p.volumeNameFallback = QStringLiteral("Linux");
    p.machineName = QStringLiteral("computer");
    p.fileManagerName = QStringLiteral("file manager");
    p.showInFileManagerTitle = QStringLiteral("Show in File Manager");
    p.textEditorName = QStringLiteral("text editor");
    p.settingsAppName = QStringLiteral("Settings");

    // Image-based systems keep homes under /var (/var/home/NAME, root's at
    // /var/roothome); /var itself and /var/home stay the system's.
    p.homesTops += {"home", "var/home"};
    p.singleHomeTops += {"root", "var/roothome"};
    p.systemTops += {"boot",  "dev",   "proc",   "sys",  "run",       "lib",
                     "lib32", "lib64", "libx32", "snap", "lost+found"};
    p.mainTops += {"home", "mnt", "media", "srv"};
    p.homeAppManaged +=
        {".ssh", ".gnupg", ".password-store", ".local/share/keyrings", ".mozilla", ".thunderbird"};
    p.homeBroadFolders += QStringLiteral(".local/share");
    p.personalStores = &PersonalStores::builtIn();
    p.desktopFolders = &DesktopFolders::builtIn();
    p.workEvidence = &WorkEvidence::builtIn();
    p.cachePlaces += {".cache/*", ".var/app/*/cache"};
    // The re-creatable parts of a folder that holds a store (an editor's
    // caches beside its settings) are caches wherever that folder is, in a
    // Flatpak's folders too.
    for (const PersonalStores::Place& part : p.personalStores->cacheParts) {
        p.cachePlaces += part.components.join(u'/');
        if (const auto flatpak = PersonalStores::flatpakPlace(part.components))
            p.cachePlaces += flatpak->join(u'/');
    }

    p.appDataPrefixes = {"."};
    p.cachesFolderText = QStringLiteral("~/.cache");
    p.canonicalNames = false;
    p.hasFullDiskAccessPermission = false;
    p.hasAdminOperations = false;
    p.leftoverPlaces.clear();
    addLinuxLeftoverPlaces(p);
    p.extraToolFolders +=
        {"/usr/bin",         "/bin",
         "/snap/bin",        "/home/linuxbrew/.linuxbrew/bin",
         "~/.linuxbrew/bin", "~/.local/share/fnm/node-versions/*/installation/bin"};
    p.extraCacheFragments = {"/.local/share/pnpm/store"};
    return p;
}

} // namespace

QString Platform::dataFolder(const QString& home) const {
    if (kind == Kind::MacOS)
        return home + QStringLiteral("/Library/Application Support/Quillmoor");
    return xdgDataFolder(home) + QStringLiteral("/Quillmoor");
}

QString Platform::trashFolder(const QString& home) const {
    if (kind == Kind::MacOS)
        return home + QStringLiteral("/.Trash");
    return xdgDataFolder(home) + QStringLiteral("/Trash");
}

QString Platform::xdgDataFolder(const QString& home) const {
    // The XDG rule: an unset, empty or relative value falls back to the default.
    if (xdgDataHome.startsWith(QLatin1Char('/')))
        return xdgDataHome;
    return home + QStringLiteral("/.local/share");
}

Platform Platform::withXdgDataHome(QString value) const {
    Platform copy = *this;
    copy.xdgDataHome = std::move(value);
    return copy;
}

const Platform& Platform::forMacOS() {
    static const Platform profile = makeMacOS();
    return profile;
}

const Platform& Platform::forLinux() {
    static const Platform profile = makeLinux();
    return profile;
}

const Platform& Platform::current() {
#ifdef __APPLE__
    return forMacOS();
#else
    static const Platform profile =
        forLinux().withXdgDataHome(qEnvironmentVariable("XDG_DATA_HOME"));
    return profile;
#endif
}

} // namespace qm
