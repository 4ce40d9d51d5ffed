#include "platform/Platform.h"

#include <QDir>

namespace qm {

namespace {

QString xdgDataHome(const QString& home) {
    // The XDG rule: an unset, empty or relative value falls back to the default.
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    if (!value.isEmpty() && value.startsWith(QLatin1Char('/')))
        return value;
    return home + QStringLiteral("/.local/share");
}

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
    p.homesTop = QStringLiteral("Users");
    p.sharedHome = QStringLiteral("Shared");
    p.systemTops = {"System", "usr", "bin", "sbin", "cores", "etc", "var", "tmp"};
    p.privateSystemFolders = {"var", "etc"};
    p.mainTops = {"Users", "Applications", "Library", "opt", "private", "Volumes"};
    p.libraryTop = QStringLiteral("Library");
    p.libraryAppManaged = {"Keychains", "Mail", "Messages", "Mobile Documents", "CloudStorage"};
    p.appDataPrefixes = {"Library/"};
    p.cachesFolderText = QStringLiteral("~/Library/Caches");
    p.hasFullDiskAccessPermission = true;
    p.hasAdminOperations = true;
    addMacLeftoverPlaces(p);
    return p;
}

Platform makeLinux() {
    Platform p;
    p.kind = Platform::Kind::Linux;
    p.systemName = QStringLiteral("Linux");
    p.volumeNameFallback = QStringLiteral("Linux");
    p.homesTop = QStringLiteral("home");
    p.singleHomeTops = {"root"};
    p.systemTops = {"System", "usr",   "bin",    "sbin", "cores",     "etc", "var",
                    "tmp",    "boot",  "dev",    "proc", "sys",       "run", "lib",
                    "lib32",  "lib64", "libx32", "snap", "lost+found"};
    p.privateSystemFolders = {"var", "etc"};
    p.mainTops = {"Users",   "Applications", "Library", "opt",   "private",
                  "Volumes", "home",         "mnt",     "media", "srv"};
    p.libraryTop = QStringLiteral("Library");
    p.libraryAppManaged = {"Keychains", "Mail", "Messages", "Mobile Documents", "CloudStorage"};
    p.homeAppManaged = {".ssh",     ".gnupg",      ".password-store", ".local/share/keyrings",
                        ".mozilla", ".thunderbird"};
    p.homeBroadFolders = {".local/share"};
    p.appDataPrefixes = {"."};
    p.cachesFolderText = QStringLiteral("~/.cache");
    p.hasFullDiskAccessPermission = false;
    addLinuxLeftoverPlaces(p);
    p.extraToolFolders = {
        "/usr/bin",         "/bin",
        "/snap/bin",        "/home/linuxbrew/.linuxbrew/bin",
        "~/.linuxbrew/bin", "~/.local/share/fnm/node-versions/*/installation/bin"};
    p.extraCacheFragments = {"/.local/share/pnpm/store"};
    return p;
}

} // namespace

QString Platform::dataFolder(const QString& home) const {
    if (kind == Kind::MacOS)
        return home + QStringLiteral("/Library/Application Support/Quillmoor");
    return xdgDataHome(home) + QStringLiteral("/Quillmoor");
}

QString Platform::trashFolder(const QString& home) const {
    if (kind == Kind::MacOS)
        return home + QStringLiteral("/.Trash");
    return xdgDataHome(home) + QStringLiteral("/Trash");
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
    return forLinux();
#endif
}

} // namespace qm
