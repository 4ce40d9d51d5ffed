/*
 * Classifies folders in a home by a table of folder names that is parsed once from a built-in byte
 * table. parse keeps names of kind desktop, program or installation and stores each in names and
 * in rows_ at the same index, so a row from rows_.firstMatch indexes names. kindOf first matches
 * the leading components against one of the fixed places and then looks up the component right
 * after it.
 */
#include "platform/DesktopFolders.h"

#include "platform/TableRecords.h"

#include <cstddef>

namespace qm {

extern const unsigned char kDesktopFoldersTable[];
extern const std::size_t kDesktopFoldersTable_SIZE;

namespace {

// How many components of `inHome` name one of the places, or 0.
qsizetype placeDepth(const QList<QStringView>& inHome) {
    // Built once, on the first call, from places(), each split into its components.
    static const std::vector<QList<QStringView>> placeParts = [] {
        std::vector<QList<QStringView>> parts;
        for (const QString& place : DesktopFolders::places())
            parts.push_back(QStringView(place).split(u'/'));
        return parts;
    }();
    for (const QList<QStringView>& want : placeParts) {
        // A match needs at least one component after the place, so the lookup at inHome[depth] in
        // kindOf stays in range.
        if (inHome.size() <= want.size())
            continue;
        bool matches = true;
        for (qsizetype i = 0; matches && i < want.size(); ++i)
            matches = inHome[i] == want[i];
        if (matches)
            return want.size();
    }
    return 0;
}

} // namespace

const QStringList& DesktopFolders::places() {
    static const QStringList list = {".config", ".local/share", ".local/state", ".cache"};
    return list;
}

DesktopFolders DesktopFolders::parse(QStringView text) {
    DesktopFolders table;
    forEachTableRecord(text, 2, [&table](const QList<QStringView>& fields) {
        // Only a single nonempty component is kept, since lookups compare one path component at a
        // time.
        if (fields[1].isEmpty() || fields[1].contains(u'/'))
            return;
        if (fields[0] == u"desktop")
            table.names.push_back({Kind::Desktop, fields[1].toString()});
        else if (fields[0] == u"program")
            table.names.push_back({Kind::Program, fields[1].toString()});
        else if (fields[0] == u"installation")
            table.names.push_back({Kind::Installation, fields[1].toString()});
        else
            return;
        table.rows_.add(fields[1]);
    });
    return table;
}

const DesktopFolders& DesktopFolders::builtIn() {
    static const DesktopFolders table =
        parse(QString::fromUtf8(reinterpret_cast<const char*>(kDesktopFoldersTable),
                                static_cast<qsizetype>(kDesktopFoldersTable_SIZE)));
    return table;
}

std::optional<DesktopFolders::Kind> DesktopFolders::kindOf(const QList<QStringView>& inHome) const {
    const qsizetype depth = placeDepth(inHome);
    if (depth == 0)
        return std::nullopt;
    const std::optional<Kind> kind = kindOfName(inHome[depth]);
    // Program and installation names count at any depth below them; a desktop name counts only as
    // the last component, e.g. ".config/x" but not ".config/x/y".
    if (kind == Kind::Program || kind == Kind::Installation || (kind && inHome.size() == depth + 1))
        return kind;
    return std::nullopt;
}

std::optional<DesktopFolders::Kind> DesktopFolders::kindOfName(QStringView name) const {
    const std::optional<size_t> row = rows_.firstMatch(name);
    if (!row)
        return std::nullopt;
    return names[*row].kind;
}

} // namespace qm
