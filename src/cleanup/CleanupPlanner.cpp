#include "cleanup/CleanupPlanner.h"

#include "cleanup/AdminRunner.h"
#include "cleanup/KnownItemLabels.h"
#include "cleanup/PathRule.h"
#include "cleanup/ToolCommand.h"
#include "support/RealHome.h"
#include "support/TimeTexts.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr qint64 kSmallestItem = 10'000'000;

const QString kOutsideHomeReason = QStringLiteral(
    "This is outside your home folder. Quillmoor uses your administrator password only for a few "
    "known places, and this isn't one of them.");
const QString kProtectedReason = QStringLiteral(
    "macOS or one of your libraries needs this. It's listed so you know where the space goes.");
const QString kPartsInsideReason = QStringLiteral(
    "Parts of this folder are listed separately. Pick those instead; the rest stays.");
const QString kAppCachesAbout =
    QStringLiteral("Caches that apps keep so things load faster. Apps make them again when they "
                   "need them. Quit the apps first for the best result.");
const QString kArtifactAbout = QStringLiteral(
    "Files a project downloads or builds, such as dependencies and build output. The project's "
    "own tools make them again (npm install, a new build and so on).");
const QString kLargeFileAbout = QStringLiteral(
    "A big file outside app data. It's probably yours, so open it before you decide.");
const QString kUnrecognisedAbout =
    QStringLiteral("We don't recognize this folder, so we can't tell what's inside.");
const QString kLeftBehindAbout =
    QStringLiteral("Named after an app that isn't installed any more, so it's probably left "
                   "behind. We can't see what's inside.");
const QString kLeaveAlone = QStringLiteral("Leave alone");
const QString kLeaveThisAlone = QStringLiteral("Leave this alone.");
const QString kNeedsAdmin = QStringLiteral("Needs admin");
const QString kInTheApp = QStringLiteral("In the app");
const QString kDot = QStringLiteral(" \u00b7 ");

// Sizes come from outside: a sum must not overflow.
qint64 addBytes(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 bytesLeft(qint64 bytes, qint64 taken) {
    qint64 left = 0;
    if (__builtin_sub_overflow(bytes, taken, &left))
        return taken < 0 ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(left, 0);
}

std::optional<int> days(std::optional<std::int64_t> value) {
    if (!value)
        return std::nullopt;
    return static_cast<int>(std::clamp<std::int64_t>(*value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

QStringView withoutTrailingSlashes(QStringView path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The last component; trailing slashes don't count, and "/" stays "/".
QString lastComponent(const QString& path) {
    const QStringView trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return QStringLiteral("/");
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1).toString();
}

// The path without its last component: "/a/b" gives "/a", "/a" gives "/".
QString parentFolder(const QString& path) {
    const QStringView trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash).toString();
}

// A leading dot names a hidden file and a final dot starts no extension.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const QString& name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

CleanupItem::Disposal refused(const Refusal& refusal) {
    return CleanupItem::Disposal::manual(refusal.title, refusal.message);
}

// The first path after every path that begins with `prefix` + "/": '0' follows '/'.
QString pastChildren(const QString& prefix) {
    return prefix + u'0';
}

} // namespace

CleanupPlanner::CleanupPlanner(ScanReport report, QSet<QString> ignored, const Platform& platform)
    : report_(std::move(report)), ignored_(std::move(ignored)), platform_(&platform) {
    const bool hasHome = report_.host && report_.host->home && !report_.host->home->isEmpty();
    home_ = hasHome ? *report_.host->home : realHomePath();

    static const std::vector<ScanReport::KnownItem> none;
    const auto& known = report_.known ? *report_.known : none;
    knownPaths_.reserve(known.size());
    for (const auto& entry : known) {
        knownPaths_.insert(entry.path);
        if (entry.inside)
            partsInside_[*entry.inside] =
                addBytes(partsInside_.value(*entry.inside), entry.bytes.value_or(0));
    }
    sortedKnownPaths_.assign(knownPaths_.begin(), knownPaths_.end());
    std::sort(sortedKnownPaths_.begin(), sortedKnownPaths_.end());
    suffixes_ = catalogSuffixes(known);

    if (report_.iosBackups)
        for (const auto& backup : *report_.iosBackups)
            if (backup.deviceName && !backupDevices_.contains(backup.path))
                backupDevices_.insert(backup.path, *backup.deviceName);
    if (report_.apps)
        for (const auto& app : *report_.apps)
            if (app.bundleId && !appNames_.contains(*app.bundleId))
                appNames_.insert(*app.bundleId, app.name);
}

bool CleanupPlanner::insideHome(const QString& path) const {
    return path.size() > home_.size() && path.startsWith(home_) && path[home_.size()] == u'/';
}

QString CleanupPlanner::homeRelative(const QString& path) const {
    if (path == home_)
        return QStringLiteral("~");
    if (insideHome(path))
        return u'~' + path.mid(home_.size());
    return path;
}

bool CleanupPlanner::overlapsKnown(const QString& path) const {
    if (knownPaths_.contains(path))
        return true;
    // Lies inside a known path: some known path is the text before one of its slashes.
    for (qsizetype i = path.indexOf(u'/'); i >= 0; i = path.indexOf(u'/', i + 1))
        if (knownPaths_.contains(path.left(i)))
            return true;
    // Contains a known path: one begins with path + "/".
    const QString children = path + u'/';
    const auto next =
        std::lower_bound(sortedKnownPaths_.begin(), sortedKnownPaths_.end(), children);
    return next != sortedKnownPaths_.end() && next->startsWith(children);
}

bool CleanupPlanner::excluded(const QString& path) const {
    return ignored_.contains(path) || overlapsKnown(path);
}

qint64 CleanupPlanner::PartSizes::insideFolder(const QString& folder) const {
    const auto byKey = [](const std::pair<QString, qint64>& part, const QString& key) {
        return part.first < key;
    };
    const auto first = std::lower_bound(byPath.begin(), byPath.end(), folder + u'/', byKey);
    const auto last = std::lower_bound(first, byPath.end(), pastChildren(folder), byKey);
    const size_t from = static_cast<size_t>(first - byPath.begin());
    const size_t to = static_cast<size_t>(last - byPath.begin());
    qint64 sum = 0;
    if (__builtin_sub_overflow(runningSums[to], runningSums[from], &sum))
        return std::numeric_limits<qint64>::max();
    return sum;
}

CleanupPlan CleanupPlanner::plan() const {
    QList<CleanupItem> items;
    if (report_.known)
        for (const auto& entry : *report_.known)
            if (!ignored_.contains(entry.path))
                items << knownItem(entry);

    PartSizes partSizes;
    if (auto caches = appCachesItem(partSizes))
        items << std::move(*caches);

    if (report_.projectArtifacts && report_.projectArtifacts->items)
        for (const auto& artifact : *report_.projectArtifacts->items)
            if (auto item = artifactItem(artifact))
                items << std::move(*item);

    if (report_.library)
        for (const auto* list : {&report_.library->applicationSupport, &report_.library->containers,
                                 &report_.library->groupContainers})
            if (*list)
                for (const auto& entry : **list)
                    if (auto item = libraryItem(entry, partSizes))
                        items << std::move(*item);

    items.removeIf([](const CleanupItem& item) { return item.bytes < kSmallestItem; });
    uniqueNames(items);

    const auto largestFirst = [](const CleanupItem& a, const CleanupItem& b) {
        return a.bytes > b.bytes;
    };
    std::stable_sort(items.begin(), items.end(), largestFirst);
    QList<CleanupItem> largeFiles = largeFileItems();
    std::stable_sort(largeFiles.begin(), largeFiles.end(), largestFirst);
    return CleanupPlan{std::move(items), std::move(largeFiles)};
}

CleanupItem CleanupPlanner::knownItem(const ScanReport::KnownItem& entry) const {
    const RiskGroup group = RiskGroup::fromRisk(entry.risk);
    const QString app = entry.app.value_or(QStringLiteral("Its app"));
    const auto parts = partsInside_.constFind(entry.path);
    const bool hasParts = parts != partsInside_.cend();

    CleanupItem::Disposal disposal;
    if (group == RiskGroup::Protected)
        disposal = CleanupItem::Disposal::manual(kLeaveAlone, kProtectedReason);
    else if (!hasParts)
        disposal = disposalForAction(entry.action, group, app);
    else
        disposal = CleanupItem::Disposal::manual(QStringLiteral("Pick inside"), kPartsInsideReason);
    Adjusted adjusted = adminAdjusted(disposal, entry.path);

    CleanupItem item;
    item.id = QStringLiteral("known:") + entry.path;
    item.name = displayName(entry);
    item.detail = homeRelative(entry.path);
    item.paths = {entry.path};
    item.bytes = bytesLeft(entry.bytes.value_or(0), hasParts ? *parts : 0);
    item.group = group;
    item.disposal = std::move(adjusted.disposal);
    item.about = entry.note.value_or(QString());
    item.modifiedDaysAgo = days(entry.modifiedDaysAgo);
    item.needsAdmin = adjusted.needsAdmin;
    return item;
}

CleanupItem::Disposal CleanupPlanner::disposalForAction(const std::optional<QString>& action,
                                                        RiskGroup group, const QString& app) const {
    using Disposal = CleanupItem::Disposal;
    if (!action)
        return Disposal::manual(kLeaveAlone, kLeaveThisAlone);
    const QString& word = *action;
    if (word == QStringLiteral("delete"))
        return group == RiskGroup::UsuallySafe ? Disposal::deleteForGood()
                                               : Disposal::moveToTrash();
    if (word == QStringLiteral("trash") || word == QStringLiteral("review"))
        return Disposal::moveToTrash();
    if (word == QStringLiteral("open"))
        return Disposal::manual(kInTheApp, QStringLiteral("Free this space inside ") + app +
                                               QStringLiteral(", so it stays consistent."));
    const QString commandPrefix = QStringLiteral("command:");
    if (word.startsWith(commandPrefix)) {
        const QString id = word.mid(commandPrefix.size());
        if (id == QStringLiteral("finder.empty_trash"))
            return Disposal::manual(
                QStringLiteral("Empty Trash"),
                QStringLiteral("Emptying the Trash deletes everything in it for good, so it's "
                               "never part of a cleanup. Use Empty the Trash below."));
        if (ToolCommand::allowList().contains(id))
            return Disposal::runTool(id);
        return Disposal::manual(kInTheApp,
                                app + QStringLiteral(" frees this itself: remove what you don't "
                                                     "need there."));
    }
    return Disposal::manual(kLeaveAlone, kLeaveThisAlone);
}

CleanupPlanner::Adjusted CleanupPlanner::adminAdjusted(const CleanupItem::Disposal& disposal,
                                                       const QString& path) const {
    using Kind = CleanupItem::Disposal::Kind;
    if (disposal.kind() == Kind::Manual || disposal.kind() == Kind::RunTool)
        return {disposal, false};
    if (const auto refusal = refusalReason(path, *platform_))
        return {refused(*refusal), false};
    if (insideHome(path))
        return {disposal, false};
    const auto needsAdmin = CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
    // Without administrator operations nothing passes, so skip the Trash lookup.
    if (!platform_->hasAdminOperations)
        return {needsAdmin, false};
    // The real user's Trash, whatever home the report names.
    const AdminRunner::Operation operation =
        disposal.kind() == Kind::DeleteForGood
            ? AdminRunner::Operation::emptyFolder(path)
            : AdminRunner::Operation::moveToTrash(
                  path, AdminRunner::freeDestination(path, platform_->trashFolder(realHomePath())));
    if (AdminRunner::isAllowed(operation, *platform_))
        return {disposal, true};
    return {needsAdmin, false};
}

CleanupItem::Disposal CleanupPlanner::homeOnly(const CleanupItem::Disposal& disposal,
                                               const QStringList& paths) const {
    if (disposal.isManual())
        return disposal;
    for (const QString& path : paths) {
        if (const auto refusal = refusalReason(path, *platform_))
            return refused(*refusal);
        if (!insideHome(path))
            return CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
    }
    return disposal;
}

QString CleanupPlanner::displayName(const ScanReport::KnownItem& entry) const {
    if (entry.catalogId == QStringLiteral("system.ios_backups")) {
        const auto device = backupDevices_.constFind(entry.path);
        if (device != backupDevices_.cend())
            return QStringLiteral("Backup of ") + *device;
    }
    const QString last = lastComponent(entry.path);
    const QString extension = extensionOf(last).toLower();
    static const QStringList keptWhole = {"dmg", "pkg", "xip", "ipsw", "iso", "zip"};
    if (keptWhole.contains(extension))
        return last;
    if (extension == QStringLiteral("app"))
        return withoutExtension(last);

    const auto label = knownItemLabels().constFind(entry.catalogId);
    QString name = label != knownItemLabels().cend()
                       ? *label
                       : entry.app.value_or(QStringLiteral("App")) + u' ' + kindWord(entry.kind);
    const auto suffix = suffixes_.constFind(entry.path);
    if (suffix != suffixes_.cend())
        name += QStringLiteral(": ") + *suffix;
    if (partsInside_.contains(entry.path))
        name += QStringLiteral(", the rest");
    return name;
}

QHash<QString, QString>
CleanupPlanner::catalogSuffixes(const std::vector<ScanReport::KnownItem>& known) {
    QHash<QString, std::vector<const ScanReport::KnownItem*>> groups;
    for (const auto& entry : known)
        groups[entry.catalogId].push_back(&entry);

    QHash<QString, QString> suffixes;
    for (const auto& group : std::as_const(groups)) {
        if (group.size() < 2)
            continue;
        std::vector<QStringList> components;
        components.reserve(group.size());
        qsizetype shortest = std::numeric_limits<qsizetype>::max();
        for (const auto* entry : group) {
            components.push_back(entry->path.split(u'/', Qt::SkipEmptyParts));
            shortest = std::min(shortest, components.back().size());
        }
        qsizetype differing = -1;
        for (qsizetype i = 0; i < shortest && differing < 0; ++i)
            for (const QStringList& parts : components)
                if (parts[i] != components.front()[i]) {
                    differing = i;
                    break;
                }
        for (size_t k = 0; k < group.size(); ++k) {
            const QStringList& parts = components[k];
            const QString suffix = differing >= 0    ? parts[differing]
                                   : parts.isEmpty() ? QString()
                                                     : parts.back();
            suffixes.insert(group[k]->path, withoutExtension(suffix));
        }
    }
    return suffixes;
}

std::optional<CleanupItem> CleanupPlanner::appCachesItem(PartSizes& partSizes) const {
    struct Candidate {
        QString path;
        QString name;
        qint64 bytes;
    };
    std::vector<Candidate> candidates;
    if (report_.library && report_.library->caches)
        for (const auto& entry : *report_.library->caches) {
            if (entry.apple.value_or(false) || excluded(entry.path))
                continue;
            candidates.push_back(
                {entry.path,
                 entry.matchedApp.value_or(entry.name.value_or(lastComponent(entry.path))),
                 entry.bytes.value_or(0)});
        }
    const size_t fromLibrary = candidates.size();
    if (report_.appCaches)
        for (const auto& entry : *report_.appCaches) {
            if (excluded(entry.path))
                continue;
            candidates.push_back(
                {entry.path, entry.owner.value_or(entry.name.value_or(QStringLiteral("An app"))),
                 entry.bytes.value_or(0)});
        }

    std::vector<Candidate> parts;
    for (Candidate& candidate : candidates)
        if (!refusalReason(candidate.path, *platform_) && insideHome(candidate.path))
            parts.push_back(std::move(candidate));

    QHash<QString, qint64> sizes;
    qint64 total = 0;
    for (const Candidate& part : parts) {
        sizes[part.path] = addBytes(sizes.value(part.path), part.bytes);
        total = addBytes(total, part.bytes);
    }
    partSizes.byPath.assign(sizes.keyValueBegin(), sizes.keyValueEnd());
    std::sort(partSizes.byPath.begin(), partSizes.byPath.end());
    partSizes.runningSums.assign(1, 0);
    for (const auto& [path, bytes] : partSizes.byPath)
        partSizes.runningSums.push_back(addBytes(partSizes.runningSums.back(), bytes));

    if (total < kSmallestItem)
        return std::nullopt;

    std::stable_sort(parts.begin(), parts.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bytes > b.bytes; });
    QStringList names;
    QSet<QString> seen;
    QStringList paths;
    for (const Candidate& part : parts) {
        if (!seen.contains(part.name)) {
            seen.insert(part.name);
            names << part.name;
        }
        paths << part.path;
    }
    QString detail = names.mid(0, 3).join(QStringLiteral(", "));
    if (names.size() > 3)
        detail += QStringLiteral(" and %1 more").arg(names.size() - 3);
    detail += kDot + platform_->cachesFolderText;
    if (parts.size() != fromLibrary)
        detail += QStringLiteral(" and app data");

    CleanupItem item;
    item.id = QStringLiteral("appcaches");
    item.name = QStringLiteral("App caches");
    item.detail = detail;
    item.paths = paths;
    item.bytes = total;
    item.group = RiskGroup::UsuallySafe;
    item.disposal = CleanupItem::Disposal::deleteForGood();
    item.about = kAppCachesAbout;
    return item;
}

std::optional<CleanupItem>
CleanupPlanner::artifactItem(const ScanReport::ProjectArtifacts::Artifact& artifact) const {
    if (excluded(artifact.path))
        return std::nullopt;
    CleanupItem item;
    item.id = QStringLiteral("artifact:") + artifact.path;
    item.name = artifactLabel(artifact.type, artifact.path) + QStringLiteral(" in ") +
                lastComponent(parentFolder(artifact.path));
    item.detail = homeRelative(artifact.path);
    if (artifact.projectModifiedDaysAgo)
        item.detail += kDot + QStringLiteral("project untouched for ") +
                       dayCountText(*artifact.projectModifiedDaysAgo);
    item.paths = {artifact.path};
    item.bytes = artifact.bytes.value_or(0);
    item.group = RiskGroup::Redownload;
    item.disposal = homeOnly(CleanupItem::Disposal::moveToTrash(), item.paths);
    item.about = kArtifactAbout;
    item.modifiedDaysAgo = days(artifact.projectModifiedDaysAgo);
    return item;
}

std::optional<CleanupItem> CleanupPlanner::libraryItem(const ScanReport::LibraryEntry& entry,
                                                       const PartSizes& partSizes) const {
    if (entry.apple.value_or(false) || excluded(entry.path))
        return std::nullopt;
    CleanupItem item;
    item.id = QStringLiteral("library:") + entry.path;
    item.bytes = bytesLeft(entry.bytes.value_or(0), partSizes.insideFolder(entry.path));
    const QString ownName = entry.name.value_or(lastComponent(entry.path));
    if (entry.orphanGuess.value_or(false)) {
        item.name = ownName;
        item.group = RiskGroup::Unknown;
        item.about = kLeftBehindAbout;
    } else if (entry.matchedApp) {
        const auto app = appNames_.constFind(*entry.matchedApp);
        const QString appName =
            app != appNames_.cend() && app->has_value() ? **app : *entry.matchedApp;
        item.name = appName + QStringLiteral(" data");
        item.group = RiskGroup::YourData;
        item.about = QStringLiteral("Data that ") + appName +
                     QStringLiteral(" keeps. It can include things you made or saved in ") +
                     appName + u'.';
    } else {
        item.name = ownName;
        item.group = RiskGroup::Unknown;
        item.about = kUnrecognisedAbout;
    }
    item.detail = homeRelative(entry.path);
    item.paths = {entry.path};
    item.disposal = homeOnly(CleanupItem::Disposal::moveToTrash(), item.paths);
    return item;
}

QList<CleanupItem> CleanupPlanner::largeFileItems() const {
    QList<CleanupItem> items;
    if (!report_.largeFiles || !report_.largeFiles->items)
        return items;
    for (const auto& file : *report_.largeFiles->items) {
        if (excluded(file.path))
            continue;
        CleanupItem item;
        item.id = QStringLiteral("large:") + file.path;
        item.name = lastComponent(file.path);
        item.detail = homeRelative(parentFolder(file.path));
        if (file.type)
            item.detail += kDot + *file.type;
        item.paths = {file.path};
        item.bytes = file.bytes.value_or(0);
        item.group = RiskGroup::Personal;
        if (const auto refusal = refusalReason(file.path, *platform_))
            item.disposal = refused(*refusal);
        else if (insideHome(file.path))
            item.disposal = CleanupItem::Disposal::moveToTrash();
        else
            item.disposal = CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
        item.about = kLargeFileAbout;
        item.modifiedDaysAgo = days(file.modifiedDaysAgo);
        items << std::move(item);
    }
    return items;
}

void CleanupPlanner::uniqueNames(QList<CleanupItem>& items) {
    QHash<QString, int> counts;
    for (const CleanupItem& item : std::as_const(items))
        ++counts[item.name];
    for (CleanupItem& item : items) {
        if (counts.value(item.name) < 2 || item.paths.size() != 1)
            continue;
        const QString last = lastComponent(item.paths.front());
        if (!item.name.contains(last))
            item.name += QStringLiteral(" (") + last + u')';
    }
}

QString CleanupPlanner::kindWord(const std::optional<QString>& kind) {
    static const QHash<QString, QString> words = {
        {"cache", "cache"},
        {"package_cache", "package cache"},
        {"build", "build data"},
        {"log", "logs"},
        {"installer", "installer"},
        {"backup", "backup"},
        {"model", "models"},
        {"vm_disk", "virtual machine"},
        {"simulator", "simulators"},
        {"sdk_runtime", "SDK"},
        {"device_support", "device support files"},
        {"media_cache", "media cache"},
        {"app_data", "data"},
        {"user_data", "files"},
        {"sync", "synced files"},
        {"trash", "Trash"},
        {"system", "system data"},
        {"archive", "archives"},
        {"render", "render files"},
        {"library", "library"},
    };
    return kind ? words.value(*kind, QStringLiteral("data")) : QStringLiteral("data");
}

QString CleanupPlanner::artifactLabel(const std::optional<QString>& type, const QString& path) {
    static const QHash<QString, QString> labels = {
        {"python_venv", "Python environment"},
        {"rust_target", "Rust build output"},
        {"gradle_project_cache", "Gradle cache"},
        {"xcode_derived_data", "Xcode build data"},
    };
    if (type) {
        const auto label = labels.constFind(*type);
        if (label != labels.cend())
            return *label;
    }
    return lastComponent(path);
}

} // namespace qm
