#include "cleanup/CleanupPlanner.h"

#include "cleanup/AdminRunner.h"
#include "cleanup/CatalogNames.h"
#include "cleanup/HomePaths.h"
#include "cleanup/PathRule.h"
#include "cleanup/PlannerPathIndex.h"
#include "cleanup/ToolCommand.h"
#include "support/PathText.h"
#include "support/Saturating.h"
#include "support/TimeTexts.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace qm {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSmallestItem = 10'000'000;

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
const QString kLargeAppFileAbout = QStringLiteral(
    "A big file inside app data. An app may need it, so find out which one before you decide.");
const QString kUnrecognisedAbout =
    QStringLiteral("We don't recognize this folder, so we can't tell what's inside.");
const QString kLeftBehindAbout =
    QStringLiteral("Named after an app that isn't installed any more, so it's probably left "
                   "behind. We can't see what's inside.");
const QString kHoldsLikelyPersonal =
    QStringLiteral("Part of this folder likely holds your own data, so it isn't offered as a "
                   "whole. Remove what you don't need inside its app.");
const QString kLeaveAlone = QStringLiteral("Leave alone");
const QString kLeaveThisAlone = QStringLiteral("Leave this alone.");
const QString kInTheApp = QStringLiteral("In the app");
const QString kDot = QStringLiteral(" \u00b7 ");

// What is left of `bytes` once `taken` is counted elsewhere; never below 0.
qint64 bytesLeft(qint64 bytes, qint64 taken) {
    return std::max<qint64>(saturatingSub(bytes, taken), 0);
}

// Two texts in one allocation.
QString joined(QStringView a, QStringView b) {
    QString text;
    text.reserve(a.size() + b.size());
    (text += a) += b;
    return text;
}

CleanupItem::Disposal refused(const Refusal& refusal) {
    return CleanupItem::Disposal::manual(refusal.title, refusal.message);
}

template <class T> const std::vector<T>& listOf(const std::optional<std::vector<T>>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// Whether `path` lies in one of the profile's cache places: the home, then
// the place's components ("*" stands for any one component), then anything.
bool inCachePlace(QStringView path, QStringView home, const Platform& platform) {
    if (!insideHome(path, home))
        return false;
    const QStringView inHome = path.mid(home.size() + 1);
    for (const QString& place : platform.cachePlaces) {
        Components parts(inHome);
        Components pattern(place);
        bool matches = true;
        for (QStringView want = pattern.next(); matches && !want.isNull(); want = pattern.next()) {
            const QStringView part = parts.next();
            matches = !part.isNull() && (want == u"*" || part == want);
        }
        if (matches)
            return true;
    }
    return false;
}

} // namespace

class CleanupPlanner::Run {
public:
    explicit Run(const CleanupPlanner& planner)
        : report_(*planner.report_), platform_(*planner.platform_), home_(planner.home_),
          userHome_(planner.userHome_), taken_(planner.taken_ ? &*planner.taken_ : nullptr),
          known_(listOf(report_.known)),
          // A known path too broad to be one thing ("/", a whole home) would
          // hide everything under it: it overlaps nothing.
          index_(known_, planner.ignored_, [&](const QString& path) { return !tooBroad(path); }),
          names_(CatalogNames::of(known_)) {
        for (const auto& backup : listOf(report_.iosBackups))
            if (backup.deviceName)
                if (const PathKey path = keyOf(backup.path); !backupDevices_.contains(path))
                    backupDevices_.insert(path, &*backup.deviceName);
        for (const auto& app : listOf(report_.apps))
            if (app.bundleId)
                if (const PathKey id = keyOf(*app.bundleId); !apps_.contains(id))
                    apps_.insert(id, &app);
        for (const auto& entry : known_) {
            if (!isLikelyPersonal(entry))
                continue;
            const QStringView path = entry.path;
            likely_.insert(keyOf(path));
            for (qsizetype slash = path.indexOf(u'/', 1); slash > 0;
                 slash = path.indexOf(u'/', slash + 1))
                holdsLikely_.insert(keyOf(path.first(slash)));
        }
    }

    CleanupPlan plan() const {
        QList<CleanupItem> items;
        items.reserve(static_cast<qsizetype>(mostItems()));
        // Items under the size threshold are never built.
        for (size_t k = 0; k < known_.size(); ++k) {
            if (index_.isIgnored(known_[k].path))
                continue;
            // A catalogued place judged likely personal is listed once, as that.
            if (!isLikelyPersonal(known_[k]) && likely_.contains(keyOf(known_[k].path)))
                continue;
            const PathFacts facts = index_.facts(known_[k].path);
            if (bytesLeft(known_[k].bytes.value_or(0), facts.partsBytes) >= kSmallestItem)
                items << knownItem(known_[k], facts, names_.labels[k], names_.suffixes[k]);
        }

        PartSizes partSizes;
        if (auto caches = appCachesItem(partSizes))
            items << std::move(*caches);

        if (report_.projectArtifacts)
            for (const auto& artifact : listOf(report_.projectArtifacts->items))
                if (auto item = artifactItem(artifact))
                    items << std::move(*item);

        if (report_.library)
            for (const auto* list :
                 {&report_.library->applicationSupport, &report_.library->containers,
                  &report_.library->groupContainers})
                for (const auto& entry : listOf(*list))
                    if (auto item = libraryItem(entry, partSizes))
                        items << std::move(*item);

        uniqueNames(items);
        QList<CleanupItem> largeFiles = largeFileItems(items);
        return CleanupPlan{largestFirst(std::move(items)), largestFirst(std::move(largeFiles))};
    }

private:
    struct Adjusted {
        CleanupItem::Disposal disposal;
        bool needsAdmin = false;
    };

    bool insideHome(QStringView path) const { return qm::insideHome(path, home_); }
    QString homeRelative(QStringView path) const { return qm::homeRelative(path, home_); }

    bool excluded(const QString& path) const { return index_.excluded(path); }

    // The path rule's verdict, asked once per path for the whole run: the
    // overlap test, the disposals and the large files ask about the same
    // paths. Keys are views into the report's texts (items' paths share them).
    std::optional<Refusal> verdictOn(QStringView path) const {
        const PathKey key = keyOf(path);
        if (const auto seen = refusalOf_.constFind(key); seen != refusalOf_.cend())
            return *seen < 0 ? std::nullopt : std::optional(refusals_[size_t(*seen)]);
        std::optional<Refusal> verdict = refusalReason(path, platform_);
        refusalOf_.insert(key, verdict ? static_cast<int>(refusals_.size()) : -1);
        if (verdict)
            refusals_.push_back(*verdict);
        return verdict;
    }
    bool tooBroad(QStringView path) const { return tooBroadForOneThing(verdictOn(path)); }

    // In the home's folders that apps keep (its dot-folders on Linux).
    bool inAppData(QStringView path) const {
        if (!insideHome(path) || path.size() == home_.size())
            return false;
        const QStringView inHome = path.mid(home_.size() + 1);
        return std::any_of(platform_.appDataPrefixes.cbegin(), platform_.appDataPrefixes.cend(),
                           [&](const QString& prefix) { return inHome.startsWith(prefix); });
    }

    CleanupItem knownItem(const ScanReport::KnownItem& entry, const PathFacts& facts,
                          const QString* label, std::optional<QStringView> suffix) const {
        const RiskGroup group = RiskGroup::fromRisk(entry.risk);
        const bool hasParts = facts.hasParts;

        CleanupItem::Disposal disposal;
        if (group == RiskGroup::Protected)
            disposal = CleanupItem::Disposal::manual(
                kLeaveAlone, platform_.systemName +
                                 QStringLiteral(" or one of your libraries needs this. It's listed "
                                                "so you know where the space goes."));
        else if (isLikelyPersonal(entry))
            disposal = CleanupItem::Disposal::manual(kInTheApp, likelyPersonalAdvice(entry.app));
        else if (isUnusedRuntime(entry))
            disposal = CleanupItem::Disposal::manual(kInTheApp, unusedRuntimeAdvice(entry.path));
        else if (holdsLikely_.contains(keyOf(entry.path)))
            disposal = CleanupItem::Disposal::manual(kInTheApp, kHoldsLikelyPersonal);
        else if (!hasParts)
            disposal = disposalForAction(entry.action, group,
                                         entry.app.value_or(QStringLiteral("Its app")));
        else
            disposal =
                CleanupItem::Disposal::manual(QStringLiteral("Pick inside"), kPartsInsideReason);
        Adjusted adjusted = adminAdjusted(disposal, entry.path);

        CleanupItem item;
        item.id = joined(u"known:", entry.path);
        item.name = displayName(entry, label, suffix, hasParts);
        item.detail = homeRelative(entry.path);
        item.paths = QStringList{entry.path};
        item.bytes = bytesLeft(entry.bytes.value_or(0), facts.partsBytes);
        item.group = group;
        item.disposal = std::move(adjusted.disposal);
        item.about = entry.note.value_or(QString());
        item.modifiedDaysAgo = entry.modifiedDaysAgo;
        item.needsAdmin = adjusted.needsAdmin;
        return item;
    }

    static CleanupItem::Disposal disposalForAction(const std::optional<QString>& action,
                                                   RiskGroup group, const QString& app) {
        using Disposal = CleanupItem::Disposal;
        if (!action)
            return Disposal::manual(kLeaveAlone, kLeaveThisAlone);
        const QString& word = *action;
        if (word == u"delete")
            return group == RiskGroup::UsuallySafe ? Disposal::deleteForGood()
                                                   : Disposal::moveToTrash();
        if (word == u"trash" || word == u"review")
            return Disposal::moveToTrash();
        if (word == u"open")
            return Disposal::manual(kInTheApp, QStringLiteral("Free this space inside ") + app +
                                                   QStringLiteral(", so it stays consistent."));
        const QLatin1StringView commandPrefix("command:");
        if (word.startsWith(commandPrefix)) {
            const QString id = word.mid(commandPrefix.size());
            if (id == u"finder.empty_trash")
                return Disposal::manual(
                    QStringLiteral("Empty Trash"),
                    QStringLiteral("Emptying the Trash deletes everything in it for good, so "
                                   "it's never part of a cleanup. Use Empty the Trash below."));
            if (ToolCommand::allowList().contains(id))
                return Disposal::runTool(id);
            return Disposal::manual(kInTheApp, app + QStringLiteral(" frees this itself: remove "
                                                                    "what you don't need there."));
        }
        return Disposal::manual(kLeaveAlone, kLeaveThisAlone);
    }

    Adjusted adminAdjusted(const CleanupItem::Disposal& disposal, const QString& path) const {
        using Kind = CleanupItem::Disposal::Kind;
        // A tool cleans the cache of whoever runs it: the user's, never the
        // home a report names. Its item is offered only when that home is
        // the user's own, spelled exactly so, as its paths are.
        if (disposal.kind() == Kind::RunTool && !isUsersHome(home_))
            return {CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason), false};
        if (disposal.kind() == Kind::Manual || disposal.kind() == Kind::RunTool)
            return {disposal, false};
        if (const auto refusal = verdictOn(path))
            return {refused(*refusal), false};
        if (insideHome(path))
            return {disposal, false};
        const auto needsAdmin = CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
        // Without administrator operations nothing passes: skip the Trash lookup.
        if (!platform_.hasAdminOperations)
            return {needsAdmin, false};
        // The real user's Trash, whatever home the report names.
        const AdminRunner::Operation operation =
            disposal.kind() == Kind::DeleteForGood
                ? AdminRunner::Operation::emptyFolder(path)
                : AdminRunner::Operation::moveToTrash(
                      path, AdminRunner::freeDestination(path, platform_.trashFolder(userHome_)));
        if (AdminRunner::isAllowed(operation, platform_, userHome_))
            return {disposal, true};
        return {needsAdmin, false};
    }

    // The user's own home, as the scanner writes it: the real home without
    // a final slash.
    bool isUsersHome(QStringView home) const {
        QStringView real = userHome_;
        while (real.size() > 1 && real.endsWith(u'/'))
            real.chop(1);
        return home == real;
    }

    CleanupItem::Disposal homeOnly(const CleanupItem::Disposal& disposal,
                                   const QString& path) const {
        if (disposal.isManual())
            return disposal;
        if (const auto refusal = verdictOn(path))
            return refused(*refusal);
        if (!insideHome(path))
            return CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
        return disposal;
    }

    // A folder the scan judged likely to hold the user's own data: shown so
    // the space is accounted for, never offered, as a store is not.
    static bool isLikelyPersonal(const ScanReport::KnownItem& entry) {
        return entry.catalogId.startsWith(u"personal.likely");
    }

    static QString likelyPersonalAdvice(const std::optional<QString>& app) {
        const QString name = app && !app->isEmpty() ? *app : QStringLiteral("its app");
        return QStringLiteral("This likely holds your own data that %1 keeps, such as messages, "
                              "notes or logins. Remove what you don't need inside %1.")
            .arg(name);
    }

    // A Flatpak runtime no installed app uses: only flatpak may remove it,
    // and one command removes all such runtimes of an installation.
    static bool isUnusedRuntime(const ScanReport::KnownItem& entry) {
        return entry.catalogId == u"flatpak.unused_runtime";
    }

    QString unusedRuntimeAdvice(const QString& path) const {
        const QString where =
            insideHome(path) ? QStringLiteral("--user") : QStringLiteral("--system");
        return QStringLiteral("No installed app uses this runtime. Flatpak removes the runtimes no "
                              "app uses: flatpak uninstall ") +
               where + QStringLiteral(" --unused");
    }

    // "Flatpak runtime org.gnome.Platform 45" from ".../runtime/ID/ARCH/BRANCH".
    static std::optional<QString> runtimeName(const QString& path) {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() < 4 || parts.at(parts.size() - 4) != u"runtime")
            return std::nullopt;
        return QStringLiteral("Flatpak runtime ") + parts.at(parts.size() - 3) + u' ' +
               parts.last();
    }

    QString displayName(const ScanReport::KnownItem& entry, const QString* label,
                        std::optional<QStringView> suffix, bool hasParts) const {
        if (isUnusedRuntime(entry))
            if (const std::optional<QString> name = runtimeName(entry.path))
                return *name;
        if (entry.catalogId == u"system.ios_backups") {
            const auto device = backupDevices_.constFind(keyOf(entry.path));
            if (device != backupDevices_.cend())
                return QStringLiteral("Backup of ") + **device;
        }
        const QStringView last = lastComponent(entry.path);
        const QStringView extension = extensionOf(last);
        const auto isExtension = [&](const char16_t* word) {
            return extension.compare(QStringView(word), Qt::CaseInsensitive) == 0;
        };
        for (const char16_t* kept : {u"dmg", u"pkg", u"xip", u"ipsw", u"iso", u"zip"})
            if (isExtension(kept))
                return last.toString();
        if (isExtension(u"app"))
            return withoutExtension(last).toString();

        if (label && !suffix && !hasParts)
            return *label; // shared, no copy
        // Built in one buffer: this runs for most items of a large report.
        const QString app = label ? QString() : entry.app.value_or(QStringLiteral("App"));
        const QString kind = label ? QString() : CleanupPlanner::kindWord(entry.kind);
        const QLatin1StringView separator(": ");
        const QLatin1StringView rest(", the rest");
        QString name;
        name.reserve((label ? label->size() : app.size() + 1 + kind.size()) +
                     (suffix ? separator.size() + suffix->size() : 0) +
                     (hasParts ? rest.size() : 0));
        if (label)
            name += *label;
        else
            ((name += app) += u' ') += kind;
        if (suffix)
            (name += separator) += *suffix;
        if (hasParts)
            name += rest;
        return name;
    }

    std::optional<CleanupItem> appCachesItem(PartSizes& partSizes) const {
        struct Part {
            const QString* path;
            QString name;
            qint64 bytes;
            bool fromLibrary;
        };
        std::vector<Part> candidates;
        if (report_.library)
            for (const auto& entry : listOf(report_.library->caches)) {
                if (entry.apple.value_or(false) || excluded(entry.path))
                    continue;
                candidates.push_back({&entry.path,
                                      entry.matchedApp.value_or(entry.name.value_or(
                                          lastComponent(entry.path).toString())),
                                      entry.bytes.value_or(0), true});
            }
        for (const auto& entry : listOf(report_.appCaches)) {
            if (excluded(entry.path))
                continue;
            candidates.push_back(
                {&entry.path, entry.owner.value_or(entry.name.value_or(QStringLiteral("An app"))),
                 entry.bytes.value_or(0), false});
        }

        // Parts the path rule refuses, that lie outside the home or outside the
        // places caches live in are dropped silently: the report is not
        // trusted to send only caches here, and these are deleted for good.
        std::vector<Part> parts;
        for (Part& candidate : candidates)
            if (!verdictOn(*candidate.path) && inCachePlace(*candidate.path, home_, platform_))
                parts.push_back(std::move(candidate));

        qint64 total = 0;
        for (const Part& part : parts)
            partSizes.add(*part.path, part.bytes);
        partSizes.finish();
        // A part a cleanup took since the scan is gone from the folder that
        // held it as well, but no part of the item any more.
        if (taken_)
            std::erase_if(parts, [&](const Part& part) { return taken_->took(*part.path); });
        for (const Part& part : parts)
            total = saturatingAdd(total, part.bytes);

        if (total < kSmallestItem)
            return std::nullopt;

        std::stable_sort(parts.begin(), parts.end(),
                         [](const Part& a, const Part& b) { return a.bytes > b.bytes; });
        QStringList names;
        QSet<PathKey> named; // views into `parts`, which stays put from here on
        QStringList paths;
        paths.reserve(static_cast<qsizetype>(parts.size()));
        for (const Part& part : parts) {
            const qsizetype before = named.size();
            named.insert(keyOf(part.name));
            if (named.size() != before)
                names << part.name;
            paths << *part.path;
        }
        QString detail = names.mid(0, 3).join(QStringLiteral(", "));
        if (names.size() > 3)
            detail += QStringLiteral(" and %1 more").arg(names.size() - 3);
        detail += kDot + platform_.cachesFolderText;
        if (std::any_of(parts.begin(), parts.end(),
                        [](const Part& part) { return !part.fromLibrary; }))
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
    artifactItem(const ScanReport::ProjectArtifacts::Artifact& artifact) const {
        if (artifact.bytes.value_or(0) < kSmallestItem || excluded(artifact.path))
            return std::nullopt;
        CleanupItem item;
        item.id = joined(u"artifact:", artifact.path);
        item.name = CleanupPlanner::artifactLabel(artifact.type, artifact.path) +
                    (QStringLiteral(" in ") += lastComponent(parentFolder(artifact.path)));
        item.detail = homeRelative(artifact.path);
        if (artifact.projectModifiedDaysAgo)
            item.detail += kDot + QStringLiteral("project untouched for ") +
                           dayCountText(*artifact.projectModifiedDaysAgo);
        item.paths = QStringList{artifact.path};
        item.bytes = artifact.bytes.value_or(0);
        item.group = RiskGroup::Redownload;
        item.disposal = homeOnly(CleanupItem::Disposal::moveToTrash(), artifact.path);
        item.about = kArtifactAbout;
        item.modifiedDaysAgo = artifact.projectModifiedDaysAgo;
        return item;
    }

    std::optional<CleanupItem> libraryItem(const ScanReport::LibraryEntry& entry,
                                           const PartSizes& partSizes) const {
        if (entry.apple.value_or(false))
            return std::nullopt;
        const qint64 bytes = bytesLeft(entry.bytes.value_or(0), partSizes.insideFolder(entry.path));
        if (bytes < kSmallestItem || excluded(entry.path))
            return std::nullopt;
        CleanupItem item;
        item.id = joined(u"library:", entry.path);
        item.bytes = bytes;
        if (entry.orphanGuess.value_or(false)) {
            item.name = entry.name.value_or(lastComponent(entry.path).toString());
            item.group = RiskGroup::Unknown;
            item.about = kLeftBehindAbout;
        } else if (entry.orphanGuess == false && entry.matchedApp) {
            // Without a verdict on being left behind, a matched app is not enough.
            const auto app = apps_.constFind(keyOf(*entry.matchedApp));
            const QString appName =
                app != apps_.cend() && (*app)->name ? *(*app)->name : *entry.matchedApp;
            item.name = appName + QStringLiteral(" data");
            item.group = RiskGroup::YourData;
            item.about = QStringLiteral("Data that ") + appName +
                         QStringLiteral(" keeps. It can include things you made or saved in ") +
                         appName + u'.';
        } else {
            item.name = entry.name.value_or(lastComponent(entry.path).toString());
            item.group = RiskGroup::Unknown;
            item.about = kUnrecognisedAbout;
        }
        item.detail = homeRelative(entry.path);
        item.paths = QStringList{entry.path};
        item.disposal = homeOnly(CleanupItem::Disposal::moveToTrash(), entry.path);
        return item;
    }

    // The large files that no item of `offered` holds already: one file is
    // never offered twice, with two pieces of advice. A place too broad to be
    // one thing (the whole disk, a whole home) holds nothing, as for known paths.
    // A file that is itself a listed app (an AppImage its menu entry starts)
    // is left to the Apps screen, which removes it with its launcher: moved
    // alone, it would leave a menu entry that starts nothing.
    QList<CleanupItem> largeFileItems(const QList<CleanupItem>& offered) const {
        QList<CleanupItem> items;
        if (!report_.largeFiles)
            return items;
        QSet<PathKey> places;
        for (const CleanupItem& item : offered)
            for (const QString& path : item.paths)
                if (!tooBroad(path))
                    places.insert(keyOf(path));
        const auto inPlace = [&](QStringView path) {
            for (qsizetype slash = path.indexOf(u'/', 1); slash > 0;
                 slash = path.indexOf(u'/', slash + 1))
                if (places.contains(keyOf(path.left(slash))))
                    return true;
            return places.contains(keyOf(path));
        };
        QSet<PathKey> apps;
        for (const auto& app : listOf(report_.apps))
            apps.insert(keyOf(app.path));
        for (const auto& file : listOf(report_.largeFiles->items)) {
            if (excluded(file.path) || inPlace(file.path) || apps.contains(keyOf(file.path)))
                continue;
            CleanupItem item;
            item.id = joined(u"large:", file.path);
            item.name = lastComponent(file.path).toString();
            item.detail = homeRelative(parentFolder(file.path));
            if (file.type)
                item.detail += kDot + *file.type;
            item.paths = QStringList{file.path};
            item.bytes = file.bytes.value_or(0);
            item.group = RiskGroup::Personal;
            item.disposal = largeFileDisposal(file.path);
            item.about = inAppData(file.path) ? kLargeAppFileAbout : kLargeFileAbout;
            item.modifiedDaysAgo = file.modifiedDaysAgo;
            items << std::move(item);
        }
        return items;
    }

    // A user's file outside the home (in /tmp, on another disk) is theirs,
    // not the system's: it gets the outside-the-home reason whatever folder
    // the path rule protects it by. Where no administrator could remove it,
    // it is simply left to the user. A file directly in the home is no main
    // folder, as the path rule calls it, but nothing at that level is
    // removed either: it too is left to the user.
    CleanupItem::Disposal largeFileDisposal(const QString& path) const {
        if (!insideHome(path)) {
            if (platform_.hasAdminOperations)
                return CleanupItem::Disposal::manual(kNeedsAdmin, kOutsideHomeReason);
            return CleanupItem::Disposal::manual(
                QStringLiteral("Outside home"),
                QStringLiteral("This is outside your home folder, so Quillmoor leaves it to "
                               "you. Delete it in the ") +
                    platform_.fileManagerName + QStringLiteral(" if you don't need it."));
        }
        CleanupItem::Disposal disposal = homeOnly(CleanupItem::Disposal::moveToTrash(), path);
        const auto* manual = disposal.asManual();
        if (manual && manual->label == u"Too broad" && parentFolder(path) == home_)
            return CleanupItem::Disposal::manual(
                QStringLiteral("Left to you"),
                QStringLiteral("Quillmoor removes nothing that lies directly in your home "
                               "folder. Move it to the Trash in the ") +
                    platform_.fileManagerName + QStringLiteral(" if you don't need it."));
        return disposal;
    }

    // At most one item per entry of the lists that give items, so the list
    // is allocated once.
    size_t mostItems() const {
        size_t count = known_.size() + 1; // and the app caches' one item
        if (report_.projectArtifacts)
            count += listOf(report_.projectArtifacts->items).size();
        if (report_.library)
            count += listOf(report_.library->applicationSupport).size() +
                     listOf(report_.library->containers).size() +
                     listOf(report_.library->groupContainers).size();
        return count;
    }

    // Sorted by size, largest first; equal sizes keep their order. Sorts
    // positions, then puts each item in its place by following the cycles of
    // that order: each item moves once, within the list's own memory.
    static QList<CleanupItem> largestFirst(QList<CleanupItem> items) {
        const auto count = static_cast<size_t>(items.size());
        CleanupItem* const at = items.data();
        std::vector<qint64> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = at[i].bytes;
        std::vector<size_t> order(count); // position -> the item that goes there
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return bytes[a] > bytes[b]; });
        for (size_t start = 0; start < count; ++start) {
            if (order[start] == start)
                continue;
            CleanupItem held = std::move(at[start]);
            size_t place = start;
            for (size_t from = order[place]; from != start; from = order[place]) {
                at[place] = std::move(at[from]);
                order[place] = place;
                place = from;
            }
            at[place] = std::move(held);
            order[place] = place;
        }
        return items;
    }

    // A name that several items share gets the item's last path component in
    // brackets, unless the name already holds it.
    static void uniqueNames(QList<CleanupItem>& items) {
        QHash<PathKey, size_t> slotOf; // name -> its place in counts
        slotOf.reserve(items.size());
        std::vector<int> counts;
        std::vector<size_t> countOf; // per item
        countOf.reserve(static_cast<size_t>(items.size()));
        for (const CleanupItem& item : std::as_const(items)) {
            const PathKey name = keyOf(item.name);
            auto slot = slotOf.constFind(name);
            if (slot == slotOf.cend()) {
                slot = slotOf.insert(name, counts.size());
                counts.push_back(0);
            }
            ++counts[*slot];
            countOf.push_back(*slot);
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            CleanupItem& item = items[i];
            if (counts[countOf[static_cast<size_t>(i)]] < 2 || item.paths.size() != 1)
                continue;
            const QStringView last = lastComponent(item.paths.front());
            if (!item.name.contains(last))
                item.name += (QStringLiteral(" (") += last) + u')';
        }
    }

    const ScanReport& report_;
    const Platform& platform_;
    const QString& home_;
    const QString& userHome_;
    const CleanedSince* taken_; // none: nothing left out
    const std::vector<ScanReport::KnownItem>& known_;
    mutable QHash<PathKey, int> refusalOf_; // a place in refusals_, -1 for none
    mutable std::vector<Refusal> refusals_;
    // Keys are views into the report and the ignored set, which outlive the run.
    KnownPathIndex index_;
    // The folders judged likely personal, and every folder that holds one.
    QSet<PathKey> likely_;
    QSet<PathKey> holdsLikely_;
    CatalogNames names_;
    QHash<PathKey, const QString*> backupDevices_;     // path -> device name
    QHash<PathKey, const ScanReport::AppEntry*> apps_; // bundle id -> first app
};

CleanupPlanner::CleanupPlanner(ScanReport report, QSet<QString> ignored, const Platform& platform,
                               QString home, QString userHome)
    : owned_(std::move(report)), report_(&*owned_), ignored_(std::move(ignored)),
      platform_(&platform), home_(std::move(home)), userHome_(std::move(userHome)) {}

CleanupPlanner::CleanupPlanner(Borrow, const ScanReport& report, QSet<QString> ignored,
                               const Platform& platform, QString home, QString userHome)
    : report_(&report), ignored_(std::move(ignored)), platform_(&platform), home_(std::move(home)),
      userHome_(std::move(userHome)) {}

CleanupPlanner CleanupPlanner::borrowing(const ScanReport& report, QSet<QString> ignored,
                                         const Platform& platform, QString home, QString userHome) {
    return CleanupPlanner(Borrow{}, report, std::move(ignored), platform, std::move(home),
                          std::move(userHome));
}

CleanupPlanner& CleanupPlanner::leavingOut(CleanedSince cleaned) {
    taken_ = std::move(cleaned);
    return *this;
}

CleanupPlan CleanupPlanner::plan() const {
    return Run(*this).plan();
}

std::optional<CleanupItem> CleanupPlanner::trashItem(qint64 bytes) const {
    const QString trash = platform_->trashFolder(home_);
    ScanReport::KnownItem entry;
    const auto& known = listOf(report_->known);
    const auto found =
        std::find_if(known.begin(), known.end(),
                     [&](const ScanReport::KnownItem& k) { return k.path == trash; });
    if (found != known.end()) {
        entry = *found;
    } else {
        // The catalogue's Trash, as the scanner reports it when it holds something.
        entry.catalogId = QStringLiteral("system.trash");
        entry.group = QStringLiteral("system");
        entry.app = QStringLiteral("Trash");
        entry.kind = QStringLiteral("trash");
        entry.risk = QStringLiteral("medium");
        entry.action = QStringLiteral("command:finder.empty_trash");
        entry.path = trash;
        entry.note =
            QStringLiteral("Files you moved to the Trash; emptying it deletes them for good.");
    }
    // Over the smallest size offered, so the one entry makes its item.
    entry.bytes = std::max(bytes, kSmallestItem);
    ScanReport alone;
    alone.host = report_->host;
    alone.known = std::vector<ScanReport::KnownItem>{std::move(entry)};
    const CleanupPlan plan =
        CleanupPlanner(std::move(alone), ignored_, *platform_, home_, userHome_).plan();
    std::optional<CleanupItem> item = plan.item(QStringLiteral("known:") + trash);
    if (item)
        item->bytes = bytes;
    return item;
}

namespace {

struct Word {
    QLatin1StringView word;
    QString text;
};

// A word of a short fixed table, or nothing. Searched in order: the tables are
// small, and hashing each lookup would cost more.
const QString* wordIn(const std::vector<Word>& table, const std::optional<QString>& word) {
    if (!word)
        return nullptr;
    for (const Word& entry : table)
        if (*word == entry.word)
            return &entry.text;
    return nullptr;
}

} // namespace

QString CleanupPlanner::kindWord(const std::optional<QString>& kind) {
    static const std::vector<Word> words = {
        {"cache"_L1, "cache"},
        {"package_cache"_L1, "package cache"},
        {"build"_L1, "build data"},
        {"log"_L1, "logs"},
        {"installer"_L1, "installer"},
        {"backup"_L1, "backup"},
        {"model"_L1, "models"},
        {"vm_disk"_L1, "virtual machine"},
        {"simulator"_L1, "simulators"},
        {"sdk_runtime"_L1, "SDK"},
        {"device_support"_L1, "device support files"},
        {"media_cache"_L1, "media cache"},
        {"app_data"_L1, "data"},
        {"user_data"_L1, "files"},
        {"sync"_L1, "synced files"},
        {"trash"_L1, "Trash"},
        {"system"_L1, "system data"},
        {"archive"_L1, "archives"},
        {"render"_L1, "render files"},
        {"library"_L1, "library"},
    };
    static const QString other = QStringLiteral("data");
    const QString* word = wordIn(words, kind);
    return word ? *word : other;
}

QString CleanupPlanner::artifactLabel(const std::optional<QString>& type, const QString& path) {
    static const std::vector<Word> labels = {
        {"python_venv"_L1, "Python environment"},
        {"rust_target"_L1, "Rust build output"},
        {"gradle_project_cache"_L1, "Gradle cache"},
        {"xcode_derived_data"_L1, "Xcode build data"},
    };
    const QString* label = wordIn(labels, type);
    return label ? *label : lastComponent(path).toString();
}

} // namespace qm
