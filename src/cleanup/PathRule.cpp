#include "cleanup/PathRule.h"

#include "platform/DesktopFolders.h"
#include "platform/PersonalStores.h"

#include <QList>
#include <algorithm>
#include <array>

namespace qm {

Refusal inexactPathRefusal() {
    return {QStringLiteral("Not here"),
            QStringLiteral("This path isn't exact, so Quillmoor won't touch it.")};
}

namespace {

// The ASCII characters that make a path inexact: wildcards and NUL.
constexpr std::array<bool, 128> kInexactAscii = [] {
    std::array<bool, 128> inexact{};
    for (char c : {'~', '*', '?', '[', '\0'})
        inexact[static_cast<unsigned char>(c)] = true;
    return inexact;
}();

Refusal notHere() {
    return inexactPathRefusal();
}

const QString kMainOfHome = QStringLiteral("a main folder of your home folder");

Refusal tooBroad(const QString& place) {
    return {QStringLiteral("Too broad"),
            QStringLiteral("This is %1. Pick things inside it instead.").arg(place)};
}

// How many components of the relative path `prefix` begin `components`
// (from its component `from` on): 0 when they don't (or it has none). Walks
// the text in place: this runs for every list of the profile on every path judged.
qsizetype matchedComponents(const QList<QStringView>& components, QStringView prefix,
                            qsizetype from = 0) {
    qsizetype index = from;
    for (qsizetype at = 0; at < prefix.size();) {
        qsizetype end = at;
        while (end < prefix.size() && prefix[end] != u'/')
            ++end;
        if (end > at) {
            if (index >= components.size() || components[index] != prefix.sliced(at, end - at))
                return 0;
            ++index;
        }
        at = end + 1;
    }
    return index - from;
}

// Whether `components` begins with the components of the relative path `prefix`.
bool beginsWith(const QList<QStringView>& components, QStringView prefix) {
    return matchedComponents(components, prefix) > 0;
}

bool equals(const QList<QStringView>& components, QStringView relative) {
    const qsizetype matched = matchedComponents(components, relative);
    return matched > 0 && matched == components.size();
}

const QString kCanLoseData =
    QStringLiteral(" Deleting files here can lose data or delete it in the cloud.");

Refusal inTheApp(const QString& message) {
    return {QStringLiteral("In the app"), message};
}

// Linux has no Messages app or keychains; it names its own kinds of store.
QString appManaged(const Platform& platform) {
    return (platform.kind == Platform::Kind::MacOS
                ? QStringLiteral("Mail, Messages, keychains and synced folders are managed by "
                                 "their apps.")
                : QStringLiteral("Mail, browser profiles, keys and keyrings are managed by their "
                                 "apps.")) +
           kCanLoseData;
}

// A store of the table, or a file whose name makes it one: named after its app.
std::optional<Refusal> personalStore(const PersonalStores::Standing& standing) {
    if (!standing.owner)
        return std::nullopt;
    return inTheApp(QStringLiteral("This is managed by %1.").arg(*standing.owner) + kCanLoseData);
}

Refusal systemRefusal(const Platform& platform) {
    return {QStringLiteral("System"),
            QStringLiteral("This is part of %1. Quillmoor never removes system files.")
                .arg(platform.systemName)};
}

Refusal programsOwn() {
    return inTheApp(QStringLiteral("This is managed by Quillmoor.") + kCanLoseData);
}

// The program's data folder of the home the path lies in, wherever
// $XDG_DATA_HOME puts it, or the path inside it. The profile gives the
// folder's path below the home (the whole path for an absolute
// $XDG_DATA_HOME); the path's components are compared with it in place.
bool inDataFolder(const QList<QStringView>& parts, qsizetype homeDepth, const Platform& platform) {
    // An absolute $XDG_DATA_HOME puts the folder in one place for any home.
    const bool anyHome =
        platform.kind == Platform::Kind::Linux && platform.xdgDataHome.startsWith(u'/');
    if (!anyHome && homeDepth == 0)
        return false;
    return matchedComponents(parts, platform.dataFolder(QString()), anyHome ? 0 : homeDepth) > 0;
}

// Whether `path` holds the text of Docker's VM folder. That text begins
// with a whole component, so the search runs only on the few paths that
// hold that component.
bool inDockerVmFolder(QStringView path, const QList<QStringView>& parts, const Platform& platform) {
    const QStringView folder = platform.dockerVmFolder;
    if (folder.isEmpty())
        return false;
    if (folder.startsWith(u'/')) {
        const QStringView rest = folder.sliced(1);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash > 0 && std::find(parts.cbegin(), parts.cend(), rest.first(slash)) == parts.cend())
            return false;
    }
    return path.contains(folder);
}

// A folder of the home below its first level that holds stores.
std::optional<Refusal> holdsPersonalStores(const PersonalStores::Standing& standing,
                                           const Platform& platform) {
    const QStringList& apps = standing.appsBelow;
    if (apps.isEmpty())
        return std::nullopt;
    if (apps.size() > 1)
        return inTheApp(appManaged(platform));
    return inTheApp(QStringLiteral("This holds data that %1 manages.").arg(apps.front()) +
                    kCanLoseData);
}

// The non-empty components of `path`: a plain scan, far cheaper than a
// general split on the planner's hundreds of thousands of paths.
QList<QStringView> componentsOf(QStringView path) {
    QList<QStringView> parts;
    parts.reserve(16);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/')
            continue;
        if (i > start)
            parts << path.sliced(start, i - start);
        start = i + 1;
    }
    return parts;
}

} // namespace

std::optional<Refusal> refusalReason(QStringView path, const Platform& platform) {
    if (!path.startsWith(u'/'))
        return notHere();
    // Wildcards, and two characters kept on purpose: the system reads a path
    // only up to a NUL, and a replacement character stands for a byte that
    // wasn't UTF-8 and is written back as other bytes, so such a text names
    // another place. One pass over the text for all six.
    for (QChar c : path) {
        const char16_t u = c.unicode();
        if (u < kInexactAscii.size() ? kInexactAscii[u] : u == QChar::ReplacementCharacter)
            return notHere();
    }

    const QList<QStringView> parts = componentsOf(path);
    for (QStringView part : parts) {
        if (part == u".." || part == u".")
            return notHere();
    }
    const qsizetype n = parts.size();
    if (n == 0)
        return Refusal{QStringLiteral("Too broad"), QStringLiteral("This is the whole disk.")};

    const QStringView top = parts[0];
    // Where a home folder's own contents begin: /Users/NAME/..., /home/NAME/...,
    // /var/home/NAME/..., /root/... Every home rule below applies to every
    // home form; a home under a system top (/var/home) is still a home.
    qsizetype homeDepth = 0;
    // A top's depth is the number of components it matched.
    for (const QString& homes : platform.homesTops) {
        const qsizetype depth = matchedComponents(parts, homes);
        if (depth > 0 && n > depth)
            homeDepth = std::max(homeDepth, depth + 1);
    }
    for (const QString& single : platform.singleHomeTops)
        homeDepth = std::max(homeDepth, matchedComponents(parts, single));

    if ((homeDepth == 0 && platform.systemTops.contains(top)) ||
        (top == u"private" && n > 1 && platform.privateSystemFolders.contains(parts[1]))) {
        return systemRefusal(platform);
    }

    for (QStringView part : parts) {
        if (part.endsWith(platform.photosLibrarySuffix))
            return Refusal{
                QStringLiteral("In Photos"),
                QStringLiteral(
                    "Remove photos inside the Photos app, so your library stays intact.")};
    }

    const QList<QStringView> inHome = homeDepth > 0 ? parts.mid(homeDepth) : QList<QStringView>();

    if (inDataFolder(parts, homeDepth, platform))
        return programsOwn();

    if (inHome.size() > 1 && inHome[0] == platform.libraryTop &&
        platform.libraryAppManaged.contains(inHome[1]))
        return inTheApp(appManaged(platform));
    for (const QString& managed : platform.homeAppManaged) {
        if (beginsWith(inHome, managed))
            return inTheApp(appManaged(platform));
    }
    // One walk over the store table answers both store questions below.
    const PersonalStores::Standing stores =
        platform.personalStores ? platform.personalStores->standing(inHome, parts.last())
                                : PersonalStores::Standing{};
    if (auto refusal = personalStore(stores))
        return refusal;
    // Shared by every app, whatever an app's name happens to match; a store
    // among them is named by the app that keeps it (above). An installation
    // is refused with all it holds: its tool alone may change it.
    if (platform.desktopFolders) {
        if (const auto kind = platform.desktopFolders->kindOf(inHome))
            return *kind == DesktopFolders::Kind::Program ? programsOwn() : systemRefusal(platform);
    }

    if (parts.last() == platform.dockerDiskImage || inDockerVmFolder(path, parts, platform))
        return Refusal{QStringLiteral("Use Docker"),
                       QStringLiteral("Docker's disk image must be cleaned from inside Docker.")};

    const QString& mainOfHome = kMainOfHome;
    if (homeDepth == 1 && n == 1)
        return tooBroad(QStringLiteral("a whole home folder"));
    if (n == 1) {
        if (platform.mainTops.contains(top))
            return tooBroad(QStringLiteral("a main folder of your disk"));
        return std::nullopt;
    }
    if (homeDepth > 0 && inHome.isEmpty()) {
        if (!platform.sharedHome.isEmpty() && equals(parts, platform.sharedHome))
            return tooBroad(QStringLiteral("the folder every account on this %1 shares")
                                .arg(platform.machineName));
        return tooBroad(QStringLiteral("a whole home folder"));
    }
    if (homeDepth > 0 && inHome.size() == 1)
        return tooBroad(mainOfHome);
    if (top == platform.libraryTop && n == 2)
        return tooBroad(QStringLiteral("a main folder of /Library"));
    for (const QString& broad : platform.homeBroadFolders) {
        if (equals(inHome, broad))
            return tooBroad(mainOfHome);
    }
    return holdsPersonalStores(stores, platform);
}

bool tooBroadForOneThing(QStringView path, const Platform& platform) {
    return tooBroadForOneThing(refusalReason(path, platform));
}

bool tooBroadForOneThing(const std::optional<Refusal>& refusal) {
    return refusal && refusal->title == u"Too broad" && *refusal != tooBroad(kMainOfHome);
}

} // namespace qm
