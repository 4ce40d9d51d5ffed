#include "cleanup/AppUninstaller.h"

#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "cleanup/ToolCommand.h"
#include "cleanup/TrashService.h"
#include "platform/AppImageFile.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/DesktopFolders.h"
#include "platform/FolderBeneath.h"
#include "platform/InstalledPrograms.h"
#include "platform/PersonalStores.h"
#include "support/PathText.h"
#include "support/Regex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace qm {

namespace {

using Place = Platform::LeftoverPlace;

const QString kPrefix = QStringLiteral("uninstall:");
const QString kFlatpakUninstall = QStringLiteral("flatpak.uninstall_user");

bool isKind(const ScanReport::AppEntry& app, QStringView kind) {
    return app.kind && *app.kind == kind;
}

// Names as the package managers give them; a name that isn't one never
// reaches a command shown to be copied.
const QRegularExpression& snapNamePattern() {
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[a-z0-9]+(-[a-z0-9]+)*\z)"));
    return pattern;
}

const QRegularExpression& packageNamePattern() {
    static const QRegularExpression pattern =
        makeFixedRegex(QStringLiteral(R"(\A[A-Za-z0-9][A-Za-z0-9+._-]*\z)"));
    return pattern;
}

bool matches(const QRegularExpression& pattern, const std::optional<QString>& text) {
    return text && pattern.match(*text).hasMatch();
}

// Characters as a reader counts them (an accent with its letter is one).
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// A key from the scan is one path component: one that names another folder
// ("a/b", "..") would put the candidate somewhere else.
bool usableKey(const QString& key) {
    return !key.isEmpty() && !key.contains(u'/') && !key.contains(QChar(0)) && key != u"." &&
           key != u"..";
}

bool groupContainerMatches(const QString& name, const QString& id) {
    if (name == QStringLiteral("group.") + id)
        return true;
    if (!name.endsWith(u'.' + id))
        return false;
    for (const QString& piece : name.split(u'.'))
        if (!piece.isEmpty())
            return piece.size() == 10;
    return false;
}

bool byHostMatches(const QString& name, const QString& id) {
    return name.startsWith(id + u'.') && name.endsWith(QStringLiteral(".plist"));
}

// Something is at the path (not a link), and its folder is reached from the
// home without passing a link: what the Trash move will accept.
bool presentWithoutLinks(const QString& home, const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    QByteArray relative;
    if (!relativeBeneath(QFile::encodeName(home), QFile::encodeName(parentFolder(path).toString()),
                         &relative))
        return false;
    const OpenedFolder base = openBaseFolder(QFile::encodeName(home));
    if (base.error != 0)
        return false;
    return openFolderBeneath(base.fd.get(), relative).error == 0;
}

// Deeper than any app keeps its files; the scan looks four levels down.
constexpr int kStoreSearchDepth = 32;

// What the search below a leftover saw.
struct Search {
    // The app whose store file lies there; null when none was seen.
    const QString* owner = nullptr;
    // A folder couldn't be listed, or lies deeper than the search goes.
    bool incomplete = false;
};

// Searches the open folder `fd` and below it, at most `depth` levels down,
// for a store's file (in any letter case); links are not followed. Stops at
// the first store file.
void searchBelow(const PersonalStores& stores, int fd, int depth, Search& search) {
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        search.incomplete = true;
        return;
    }
    while (!search.owner) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            if (errno != 0)
                search.incomplete = true;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        search.owner = stores.fileOwner(QFile::decodeName(name));
        if (search.owner)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(folder), name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            continue;
        if (depth <= 1) {
            search.incomplete = true;
            continue;
        }
        const int child = ::openat(::dirfd(folder), name,
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (child < 0)
            search.incomplete = true;
        else
            searchBelow(stores, child, depth - 1, search);
    }
    ::closedir(folder);
}

// The name a leftover was found by: its file name, without a desktop
// entry's extension.
QString foundName(const QString& path) {
    QString name = lastComponent(path).toString();
    if (name.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
        name.chop(8);
    return name;
}

// A desktop entry whose Exec= starts the app at `appPath`.
bool startsApp(const QString& entry, const QString& appPath) {
    return entry.endsWith(QStringLiteral(".desktop")) &&
           DesktopEntryIndex::execProgram(DesktopEntryIndex::read(entry).exec) == appPath;
}

} // namespace

AppUninstaller::AppUninstaller(QString home, const Platform& platform, QSet<QString> likelyPersonal,
                               QString systemRoot)
    : home_(std::move(home)), platform_(&platform), likelyPersonal_(std::move(likelyPersonal)),
      systemRoot_(std::move(systemRoot)) {}

QString AppUninstaller::alsoUsedBy(const QString& program) {
    return QStringLiteral("Also used by %1, so it stays.").arg(program);
}

QString AppUninstaller::notSeenWhole() {
    return QStringLiteral("Quillmoor couldn't look inside all of it, so it stays.");
}

QSet<QString> AppUninstaller::likelyPersonal(const ScanReport& report) {
    QSet<QString> paths;
    if (report.known)
        for (const ScanReport::KnownItem& item : *report.known)
            if (item.catalogId.startsWith(QStringLiteral("personal.")))
                paths.insert(item.path);
    return paths;
}

QString AppUninstaller::displayName(const ScanReport::AppEntry& app) {
    if (app.name)
        return *app.name;
    return withoutExtension(lastComponent(app.path)).toString();
}

bool AppUninstaller::canUninstall(const ScanReport::AppEntry& app) const {
    const QString id = app.bundleId.value_or(QString());
    if (id.startsWith(QStringLiteral("com.apple.")))
        return false;
    // Desktop ids are file names, which any letter case may spell.
    if (!platform_->ownAppId.isEmpty() && id.compare(platform_->ownAppId, Qt::CaseInsensitive) == 0)
        return false;
    if (app.kind) {
        if (*app.kind == u"appimage")
            return isUsersAppImage(app.path);
        return isUserFlatpak(app);
    }
    if (platform_->kind == Platform::Kind::Linux)
        return app.path.startsWith(home_ + QStringLiteral("/Applications/")) &&
               isUsersAppImage(app.path);
    if (app.path.startsWith(QStringLiteral("/Applications/")))
        return true;
    return app.path.startsWith(home_ + QStringLiteral("/Applications/"));
}

// A real AppImage, the user's own: its name proves nothing (a renamed
// document), nor does a path that passes a link (another account's home).
bool AppUninstaller::isUsersAppImage(const QString& path) const {
    if (!insideHome(path, home_) || refusalReason(path, *platform_) || sharedOrPersonal(path))
        return false;
    const QString trash = platform_->trashFolder(home_);
    if (path == trash || path.startsWith(trash + u'/'))
        return false;
    return AppImageFile::isAppImage(home_, path);
}

// A Flatpak of the user's own installation, at the place that installation
// keeps it: the one kind of packaged app the user may remove without a password.
bool AppUninstaller::isUserFlatpak(const ScanReport::AppEntry& app) const {
    return isKind(app, u"flatpak") && app.installation == QStringLiteral("user") &&
           matches(ToolCommand::flatpakIdPattern(), app.package) && insideHome(app.path, home_) &&
           app.path.endsWith(QStringLiteral("/flatpak/app/") + *app.package);
}

std::optional<QString> AppUninstaller::removalCommand(const ScanReport::AppEntry& app) {
    if (isKind(app, u"flatpak") && matches(ToolCommand::flatpakIdPattern(), app.package)) {
        const QString where = app.installation == QStringLiteral("user")
                                  ? QStringLiteral("--user")
                                  : QStringLiteral("--system");
        return QStringLiteral("flatpak uninstall ") + where + u' ' + *app.package;
    }
    if (isKind(app, u"snap") && matches(snapNamePattern(), app.package))
        return QStringLiteral("sudo snap remove ") + *app.package;
    if (!isKind(app, u"package") || !matches(packageNamePattern(), app.package))
        return std::nullopt;
    static const std::pair<const char*, const char*> commands[] = {
        {"apt", "sudo apt remove "},  {"dpkg", "sudo dpkg --remove "},
        {"dnf", "sudo dnf remove "},  {"zypper", "sudo zypper remove "},
        {"rpm", "sudo rpm --erase "},
    };
    for (const auto& [manager, command] : commands)
        if (app.packageManager == QLatin1String(manager))
            return QLatin1String(command) + *app.package;
    return std::nullopt;
}

// An AppImage, or on Linux an app of the home's Applications folder: an app
// known only by its names.
bool AppUninstaller::isAppImageKind(const ScanReport::AppEntry& app) const {
    return isKind(app, u"appimage") || (!app.kind && platform_->kind == Platform::Kind::Linux);
}

QList<AppUninstaller::Candidate> AppUninstaller::candidates(const ScanReport::AppEntry& app) const {
    // A Flatpak keeps everything in its own folder, a snap likewise.
    if (isKind(app, u"flatpak") || isKind(app, u"snap")) {
        const QString package = app.package.value_or(QString());
        if (!usableKey(package))
            return {};
        return {{home_ +
                     (isKind(app, u"flatpak") ? QStringLiteral("/.var/app/")
                                              : QStringLiteral("/snap/")) +
                     package,
                 false}};
    }
    const QString id = app.bundleId.value_or(QString());
    const QString name = displayName(app);
    const bool useId = usableKey(id);
    // An AppImage's launcher id carries its integrator's prefix
    // ("appimagekit-kestrel-notes", "appimagekit_kestrel-notes"); the app
    // itself names its folders without it ("~/.cache/kestrel-notes"). Only
    // folders: a launcher of that bare name would be another install's.
    QString bareId;
    if (isKind(app, u"appimage"))
        for (const QLatin1StringView prefix :
             {QLatin1StringView("appimagekit-"), QLatin1StringView("appimagekit_")})
            if (id.startsWith(prefix, Qt::CaseInsensitive))
                bareId = id.mid(prefix.size());
    const bool useBareId = characterCount(bareId) >= 3 && usableKey(bareId);
    const bool useName = characterCount(name) >= 3 && usableKey(name);
    // On Linux names are matched in any letter case (apps spell their own
    // folders in lower case), and any of them may be another program's.
    const bool linux = platform_->kind == Platform::Kind::Linux;
    const bool byName = isAppImageKind(app);
    QList<Candidate> paths;
    const auto add = [&](const QString& folder, const QString& entry) {
        if (!linux) {
            paths.append({folder + u'/' + entry, byName});
            return;
        }
        // An unreadable folder gives no names.
        const QString wanted = entry.toCaseFolded();
        for (const QString& found : QDir(folder).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (found.toCaseFolded() == wanted) {
                const QString path = folder + u'/' + found;
                paths.append({path, byName && !startsApp(path, app.path)});
            }
    };
    for (const Place& place : platform_->leftoverPlaces) {
        const QString folder = home_ + u'/' + place.folder;
        if (place.key == Place::Key::DisplayName) {
            if (useName)
                add(folder, name + place.suffix);
            continue;
        }
        if (!useId)
            continue;
        if (place.listing == Place::Listing::None) {
            add(folder, id + place.suffix);
            if (useBareId && place.suffix.isEmpty())
                add(folder, bareId);
            continue;
        }
        // An unreadable folder gives no names.
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& entry : names) {
            const bool matches = place.listing == Place::Listing::GroupContainers
                                     ? groupContainerMatches(entry, id)
                                     : byHostMatches(entry, id);
            if (matches)
                paths.append({folder + u'/' + entry, false});
        }
    }
    if (isAppImageKind(app)) {
        // Every menu entry that starts it, whatever its id: one left behind
        // is a dead entry in the menu.
        const QString entries = home_ + QStringLiteral("/.local/share/applications");
        for (const QString& entry : QDir(entries).entryList(
                 {QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString path = entries + u'/' + entry;
            if (startsApp(path, app.path))
                paths.append({path, false});
        }
    }
    return paths;
}

// The path rule's judgements that hang on where the home lies, made for this
// home wherever it is (the path rule knows homes by their usual places): the
// program's data folder, the desktop's own folders, personal stores, what
// lies in them and what holds them.
bool AppUninstaller::sharedOrPersonal(const QString& path) const {
    const QString data = platform_->dataFolder(home_);
    if (path == data || path.startsWith(data + u'/'))
        return true;
    if (!insideHome(path, home_))
        return false;
    const QList<QStringView> inHome =
        QStringView(path).mid(home_.size() + 1).split(u'/', Qt::SkipEmptyParts);
    if (inHome.isEmpty())
        return true;
    if (platform_->desktopFolders && platform_->desktopFolders->kindOf(inHome))
        return true;
    const PersonalStores* stores = platform_->personalStores;
    return stores && (stores->storeOwner(inHome) || !stores->appsBelow(inHome).isEmpty() ||
                      stores->fileOwner(inHome.last()));
}

// A leftover that holds the user's own data, or that can't be looked into
// whole, stays when its app goes.
QString AppUninstaller::whyKept(const QString& path) const {
    for (const QString& personal : likelyPersonal_)
        if (personal == path || personal.startsWith(path + u'/'))
            return QStringLiteral("Likely holds your own messages, notes or logins, so it stays.");
    if (!platform_->personalStores)
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        // A file holds nothing to look into; a folder that won't open hides all of it.
        return errno == ENOTDIR ? QString() : notSeenWhole();
    Search search;
    searchBelow(*platform_->personalStores, fd, kStoreSearchDepth, search);
    if (search.owner)
        return QStringLiteral("Holds data that %1 manages, so it stays.").arg(*search.owner);
    if (search.incomplete)
        return notSeenWhole();
    return {};
}

QList<AppUninstaller::Leftover> AppUninstaller::test(const ScanReport::AppEntry& app,
                                                     const QList<Candidate>& candidates) const {
    QList<Leftover> found;
    QSet<QString> tested;
    // Read once, and only when a name needs it.
    std::optional<InstalledPrograms> programs;
    for (const Candidate& candidate : candidates) {
        const QString& path = candidate.path;
        if (tested.contains(path))
            continue;
        tested.insert(path);
        if (refusalReason(path, *platform_) || !insideHome(path, home_) || sharedOrPersonal(path) ||
            !presentWithoutLinks(home_, path))
            continue;
        QString why;
        if (candidate.byName) {
            if (!programs)
                programs.emplace(systemRoot_, home_, app.path, app.bundleId.value_or(QString()));
            if (const std::optional<QString> other = programs->answering(foundName(path)))
                why = alsoUsedBy(*other);
        }
        if (why.isEmpty())
            why = whyKept(path);
        found.append({path, TrashService::allocatedSize(path), QFileInfo(path).isDir(), why});
    }
    return found;
}

QList<AppUninstaller::Leftover> AppUninstaller::leftovers(const ScanReport::AppEntry& app) const {
    QList<Leftover> found = test(app, candidates(app));
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover& a, const Leftover& b) { return a.bytes > b.bytes; });
    return found;
}

QList<AppUninstaller::Leftover> AppUninstaller::judged(const ScanReport::AppEntry& app,
                                                       const QStringList& paths) const {
    const QList<Leftover> own = leftovers(app);
    QList<Leftover> result;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        const auto found = std::find_if(own.begin(), own.end(), [&](const Leftover& leftover) {
            return leftover.path == path;
        });
        if (found != own.end())
            result.append(*found);
        else
            result.append(
                {path, 0, QFileInfo(path).isDir(),
                 QStringLiteral("It isn't one of the places %1 keeps its files, so it stays.")
                     .arg(displayName(app))});
    }
    return result;
}

QList<AppUninstaller::Leftover> AppUninstaller::going(const QList<Leftover>& leftovers) {
    QList<Leftover> result;
    for (const Leftover& leftover : leftovers)
        if (leftover.keptBecause.isEmpty())
            result.append(leftover);
    return result;
}

QList<CleanupItem> AppUninstaller::items(const ScanReport::AppEntry& app,
                                         const QList<Leftover>& leftovers) const {
    const QString name = displayName(app);
    QList<CleanupItem> result;
    CleanupItem own;
    own.id = kPrefix + app.path;
    own.name = name;
    own.detail = homeRelative(app.path, home_);
    own.paths = {app.path};
    own.bytes = app.bytes.value_or(0);
    own.group = RiskGroup::Redownload;
    own.disposal = CleanupItem::Disposal::moveToTrash();
    if (isUserFlatpak(app)) {
        own.disposal = CleanupItem::Disposal::runTool(kFlatpakUninstall, QStringList{*app.package});
    } else if (isAppImageKind(app)) {
        // Taken now, tested again when the item runs: a file put in its
        // place since is not the app.
        const std::optional<AppImageFile::Identity> file = AppImageFile::identity(home_, app.path);
        own.appImage =
            file ? CleanupItem::SameFile{file->device, file->inode} : CleanupItem::SameFile{};
    }
    own.about = QStringLiteral("The app itself.");
    if (app.lastUsedDaysAgo)
        own.modifiedDaysAgo = static_cast<int>(
            std::clamp<std::int64_t>(*app.lastUsedDaysAgo, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
    result.append(own);
    for (const Leftover& leftover : leftovers) {
        if (!leftover.keptBecause.isEmpty())
            continue;
        CleanupItem item;
        item.id = kPrefix + leftover.path;
        item.name = name + QStringLiteral(" data: ") + lastComponent(leftover.path).toString();
        item.detail = homeRelative(leftover.path, home_);
        item.paths = {leftover.path};
        item.bytes = leftover.bytes;
        item.group = RiskGroup::YourData;
        item.disposal = CleanupItem::Disposal::moveToTrash();
        item.about = QStringLiteral("Data ") + name + QStringLiteral(" keeps in ") +
                     platform_->leftoverPlaceText + u'.';
        item.onlyAfter = own.id;
        result.append(item);
    }
    return result;
}

size_t qHash(const AppUninstaller::Leftover& leftover, size_t seed) noexcept {
    return qHashMulti(seed, leftover.path, leftover.bytes, leftover.keptBecause);
}

} // namespace qm
