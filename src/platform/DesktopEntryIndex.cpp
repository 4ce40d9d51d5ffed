/*
 * Reads desktop application entries and maps the programs they start to each entry's name and id.
 * The constructor walks every folder's *.desktop files in sorted order and reads each with read.
 * It takes the first word of Exec= through execProgram, locates that program with findProgram, and
 * stores the program's link-resolved path in matches_. nameFor and idFor resolve a queried path
 * the same way and look it up through find. entryPathForId and applicationFolders are separate
 * static helpers that locate an entry by id and build the folder list.
 */
#include "platform/DesktopEntryIndex.h"

#include "platform/Platform.h"
#include "platform/SmallFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace qm {

namespace {

// Undoes the escapes of a string value: \s \n \t \r \\ (others are kept).
QString unescapeValue(QStringView value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end has nothing to escape, so it is kept as written.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        // An unknown escape keeps both characters, so "\;" stays "\;".
        default:
            result += c;
            result += next;
        }
    }
    return result;
}

QString findProgram(const QString& program, const QStringList& programFolders) {
    // A relative path with a slash would depend on the working folder, so only an absolute one is
    // accepted and anything else gives an empty result.
    if (program.contains(u'/'))
        return QDir::isAbsolutePath(program) ? program : QString();
    // The first folder holding an executable regular file of that name wins, as in a PATH search.
    for (const QString& folder : programFolders) {
        const QFileInfo candidate(folder + u'/' + program);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return {};
}

} // namespace

DesktopEntryIndex::Entry DesktopEntryIndex::read(const QString& path) {
    Entry entry;
    const std::optional<QByteArray> bytes = readSmallFile(path, kMaxEntryBytes);
    if (!bytes)
        return entry;
    const QString text = QString::fromUtf8(*bytes);
    bool inMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only keys inside the main group count; any other group header turns reading off
            // until the main group appears again.
            inMain = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no "=" (-1) and lines starting with "=" (0), which have no key.
        if (equals <= 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        // Keys are compared exactly, so localized keys such as "Name[de]" are ignored; when a key
        // repeats, its last value wins.
        if (key == u"Type")
            entry.application = value == u"Application";
        else if (key == u"Hidden")
            entry.hidden = value == u"true";
        else if (key == u"Name")
            entry.name = unescapeValue(value);
        else if (key == u"Exec")
            entry.exec = value.toString();
        else if (key == u"Icon")
            entry.icon = unescapeValue(value);
    }
    return entry;
}

QString DesktopEntryIndex::execProgram(const QString& value) {
    // Words are split at spaces outside double quotes; inside them a
    // backslash escapes ", `, $ and itself.
    const QString exec = unescapeValue(value);
    QString word;
    bool quoted = false;
    bool started = false;
    // Spaces before the first word are skipped because started is still false; a pair of quotes
    // starts a word even when it is empty.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                // Only ", `, $ and backslash are escaped inside quotes; any other backslash stays
                // in the word.
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (started)
                return word;
        } else if (c == u'"') {
            quoted = true;
            started = true;
        } else {
            word += c;
            started = true;
        }
    }
    // An unclosed quote makes the whole value unusable, e.g. "\"/opt/run" gives an empty program.
    return quoted ? QString() : word;
}

DesktopEntryIndex::DesktopEntryIndex(const QStringList& folders,
                                     const QStringList& programFolders) {
    QSet<QString> seenIds;
    for (const QString& folder : folders) {
        const QDir root(folder);
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
        // Sorting fixes the order, so when two entries start one program, the first relative path
        // in sorted order wins.
        files.sort();
        for (const QString& relative : files) {
            // The entry's id is its path inside the folder with "/" as "-".
            QString id = relative;
            id.replace(u'/', u'-');
            // The id is recorded before the entry is read, so even a hidden or non-application
            // entry shadows the same id in later folders.
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);

            const Entry entry = read(root.filePath(relative));
            if (!entry.application || entry.hidden || entry.name.isEmpty())
                continue;
            const QString program = findProgram(execProgram(entry.exec), programFolders);
            if (program.isEmpty())
                continue;
            // canonicalFilePath is empty when the program no longer resolves, and such a program
            // is not indexed.
            const QString resolved = QFileInfo(program).canonicalFilePath();
            if (!resolved.isEmpty() && !matches_.contains(resolved))
                matches_.insert(resolved, {entry.name, id.chopped(8)});
        }
    }
}

std::optional<QString> DesktopEntryIndex::entryPathForId(const QString& id,
                                                         const QStringList& folders) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern already excludes "/", so an id can't reach another folder; "." and ".." fit the
    // pattern and are refused separately.
    if (id == u"." || id == u".." || !plain.match(id).hasMatch())
        return std::nullopt;
    for (const QString& folder : folders) {
        const QFileInfo entry(folder + u'/' + id + QStringLiteral(".desktop"));
        if (entry.isFile())
            return entry.filePath();
    }
    return std::nullopt;
}

QStringList DesktopEntryIndex::applicationFolders(const QString& home, const Platform& platform) {
    const auto absoluteFolders = [](const QString& list) {
        QStringList folders;
        // Relative entries of $XDG_DATA_DIRS are dropped; if none are left, the two standard
        // folders are used instead.
        for (const QString& folder : list.split(u':', Qt::SkipEmptyParts))
            if (folder.startsWith(u'/'))
                folders << folder;
        return folders;
    };
    QStringList dataFolders = absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (dataFolders.isEmpty())
        dataFolders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The home's own data folder goes first so its entries shadow system ones of the same id.
    dataFolders.prepend(platform.xdgDataFolder(home));
    QStringList folders;
    for (const QString& folder : dataFolders)
        folders << folder + QStringLiteral("/applications");
    return folders;
}

const DesktopEntryIndex::Match* DesktopEntryIndex::find(const QString& path) const {
    // Keys are link-resolved paths; a path that doesn't resolve is looked up as given.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const auto found = matches_.constFind(resolved.isEmpty() ? path : resolved);
    return found == matches_.constEnd() ? nullptr : &*found;
}

std::optional<QString> DesktopEntryIndex::nameFor(const QString& path) const {
    if (const Match* match = find(path))
        return match->name;
    return std::nullopt;
}

std::optional<QString> DesktopEntryIndex::idFor(const QString& path) const {
    if (const Match* match = find(path))
        return match->id;
    return std::nullopt;
}

} // namespace qm
