/*
 * Builds, once in the constructor, a case-folded index from every name an installed program
 * answers to, to the name shown for it. Desktop entries, program folders, Flatpak and Snap folders
 * and dpkg's status file each have their own reader, and all of them feed add(). add keeps the
 * first shown name that claims a key, so the constructor's order decides which one wins: desktop
 * entries first, then program folders, Flatpaks, snaps and packages. answering() only looks the
 * folded name up.
 */
#include "platform/InstalledPrograms.h"

#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

QStringList entriesOf(const QString& folder, const QStringList& filters = {}) {
    // QDir::System keeps special files and broken links in the list; sorting by name makes the
    // first of two entries claiming one key the same every time. A missing folder gives an empty
    // list.
    return QDir(folder).entryList(filters, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Launchers that start another program name no program of their own.
bool isLauncher(const QString& program) {
    // A program named one of these starts something else, so its name would answer for every app
    // it launches; the match is exact and case-sensitive.
    static const QStringList launchers = {"env", "flatpak", "snap", "sh", "bash"};
    return launchers.contains(program);
}

QString lastDottedPart(const QString& id) {
    // The text after the last dot, or the whole id when it has none: org.example.Editor gives
    // Editor.
    return id.section(u'.', -1);
}

bool sameFile(const QString& a, const QString& b) {
    // A bare name from Exec= is never compared by file, so only an absolute program path can match
    // `except` through links.
    if (!a.startsWith(u'/'))
        return false;
    const QString real = QFileInfo(a).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(b).canonicalFilePath();
}

} // namespace

InstalledPrograms::InstalledPrograms(const QString& systemRoot, const QString& home,
                                     const QString& except, const QString& exceptId) {
    for (const char* folder :
         {"/usr/share/applications", "/usr/local/share/applications",
          "/var/lib/flatpak/exports/share/applications", "/var/lib/snapd/desktop/applications"})
        readDesktopEntries(systemRoot + QLatin1String(folder), except);
    readDesktopEntries(home + QStringLiteral("/.local/share/applications"), except, exceptId);
    readDesktopEntries(home + QStringLiteral("/.local/share/flatpak/exports/share/applications"),
                       except);
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/usr/local/bin", "/usr/games",
                               "/var/lib/flatpak/exports/bin", "/snap/bin"})
        readPrograms(systemRoot + QLatin1String(folder), {});
    readPrograms(home + QStringLiteral("/.local/share/flatpak/exports/bin"), {});
    // Only ~/.local/bin and ~/bin drop `except` and its links; the system's folders are read in
    // full.
    readPrograms(home + QStringLiteral("/.local/bin"), except);
    readPrograms(home + QStringLiteral("/bin"), except);
    readFlatpaks(systemRoot + QStringLiteral("/var/lib/flatpak/app"));
    readFlatpaks(home + QStringLiteral("/.local/share/flatpak/app"));
    readSnaps(systemRoot + QStringLiteral("/snap"));
    readPackages(systemRoot + QStringLiteral("/var/lib/dpkg/status"));
}

std::optional<QString> InstalledPrograms::answering(QStringView name) const {
    const auto found = names_.constFind(name.toString().toCaseFolded());
    if (found == names_.cend())
        return std::nullopt;
    return *found;
}

void InstalledPrograms::add(const QString& key, const QString& shown) {
    const QString folded = key.toCaseFolded();
    // Empty keys (an entry without Name=) are dropped, and a key already present keeps the shown
    // name it was first given.
    if (!key.isEmpty() && !names_.contains(folded))
        names_.insert(folded, shown);
}

void InstalledPrograms::readDesktopEntries(const QString& folder, const QString& except,
                                           const QString& exceptId) {
    for (const QString& file : entriesOf(folder, {QStringLiteral("*.desktop")})) {
        if (!exceptId.isEmpty() && file == exceptId + QStringLiteral(".desktop"))
            continue;
        const DesktopEntryIndex::Entry entry = DesktopEntryIndex::read(folder + u'/' + file);
        const QString program = DesktopEntryIndex::execProgram(entry.exec);
        // The app's own menu entries.
        if (!except.isEmpty() && (program == except || sameFile(program, except)))
            continue;
        const QString id = file.chopped(8);
        // The shown name is Name=, or the file id when there is none; every key added below points
        // at it.
        const QString shown = entry.name.isEmpty() ? id : entry.name;
        add(id, shown);
        add(lastDottedPart(id), shown);
        add(entry.name, shown);
        // Only the program's last path component, so /usr/bin/foo and foo give the same key.
        const QString programName = program.section(u'/', -1);
        if (!isLauncher(programName))
            add(programName, shown);
    }
}

void InstalledPrograms::readPrograms(const QString& folder, const QString& except) {
    for (const QString& name : entriesOf(folder)) {
        if (!except.isEmpty() && sameFile(folder + u'/' + name, except))
            continue;
        add(name, name);
    }
}

void InstalledPrograms::readFlatpaks(const QString& folder) {
    for (const QString& id : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        add(id, id);
        add(lastDottedPart(id), id);
    }
}

void InstalledPrograms::readSnaps(const QString& folder) {
    // The bin folder holds the snaps' exported programs and is no snap itself.
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name != u"bin")
            add(name, name);
}

// dpkg's status file: the packages whose Status ends in "installed".
void InstalledPrograms::readPackages(const QString& statusFile) {
    QFile file(statusFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString package;
    bool installed = false;
    // Ends one stanza: its package is added when its Status said installed, and both are reset for
    // the next.
    const auto flush = [&] {
        if (installed)
            add(package, package);
        package.clear();
        installed = false;
    };
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            flush();
        else if (line.startsWith("Package: "))
            package = QString::fromUtf8(line.mid(9)).trimmed();
        else if (line.startsWith("Status: "))
            installed = line.endsWith(" installed");
    }
    // The last stanza may end at the end of the file without a blank line after it.
    flush();
}

} // namespace qm
