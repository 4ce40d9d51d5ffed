// The table of the desktop's own folders: the file as the scanner reads it,
// the same rows built into the program, and how names match.

#include "platform/DesktopFolders.h"

#include "platform/Platform.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace Qt::StringLiterals;

// Reads the table from the source tree at test time; EXPECT is used because the function returns a
// value, and a failed open yields empty text.
QString tableText() {
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/desktop.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(DesktopFolders, EveryRecordIsWellFormedAndBuiltIn) {
    // Records are counted exactly as the lines the scanner keeps: neither empty nor starting with
    // '#'.
    int records = 0;
    const QStringList lines = tableText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++records;
        const QStringList f = line.split(u'\t');
        // Exactly two tab-separated fields: the kind and the name.
        ASSERT_EQ(f.size(), 2) << "line " << i + 1;
        EXPECT_TRUE(f[0] == u"desktop" || f[0] == u"program" || f[0] == u"installation")
            << "line " << i + 1;
        // A name may be a glob, but never empty, never a path and never a lone "*" that would
        // match every folder.
        EXPECT_FALSE(f[1].isEmpty() || f[1].contains(u'/') || f[1] == u"*") << "line " << i + 1;
    }
    const DesktopFolders& built = DesktopFolders::builtIn();
    // One built-in row per record in the file, so the compiled table holds every record.
    EXPECT_EQ(static_cast<int>(built.names.size()), records);
    // The table compiled into the program is built from this file, so after an edit the two differ
    // until the program is rebuilt.
    EXPECT_EQ(DesktopFolders::parse(tableText()).names.size(), built.names.size())
        << "rebuild to take in the file's changes";
    // Linux uses the very same built-in object; macOS has no table at all.
    EXPECT_EQ(Platform::forLinux().desktopFolders, &built);
    EXPECT_EQ(Platform::forMacOS().desktopFolders, nullptr);
}

TEST(DesktopFolders, ParseSkipsWhatIsNoRecord) {
    // Of the eight lines, only three are kept: the CRLF line loses its carriage return, the
    // program row and the glob. The comment, the blank line, the unknown kind, the name with a
    // slash, the empty name and the line with three fields are dropped.
    const DesktopFolders table = DesktopFolders::parse(
        u"# comment\n\ndesktop\tdconf\r\nprogram\tQuillmoor\nother\tx\ndesktop\ta/b\n"
        u"desktop\t\ndesktop\tx\ty\ndesktop\tgnome*\n");
    ASSERT_EQ(table.names.size(), 3u);
    EXPECT_EQ(table.names[0].pattern, "dconf");
    EXPECT_EQ(table.names[1].kind, DesktopFolders::Kind::Program);
    EXPECT_EQ(table.names[2].pattern, "gnome*");
}

// Each path is relative to the home and split into segments before the lookup. In these rows, a
// match is a folder entry directly under one of the four places (.config, .local/share,
// .local/state, .cache), in any letter case. Installation and Program rows also cover what lies
// beneath the entry, while Desktop rows answer only for the entry itself, so ".config/sway/config"
// gets nullopt. The places themselves and folders elsewhere, like Documents or .var/app, match
// nothing.
TEST(DesktopFolders, AFolderOfTheTableIsOneEntryOfTheFourPlaces) {
    using Kind = DesktopFolders::Kind;
    const struct {
        const char* inHome;
        std::optional<Kind> expected;
    } rows[] = {
        {".config/dconf", Kind::Desktop},
        {".config/DConf", Kind::Desktop},
        {".local/share/flatpak", Kind::Installation},
        {".local/share/Flatpak/repo/objects/ab/big.filez", Kind::Installation},
        {".local/share/containers/storage/overlay/l", Kind::Installation},
        {".local/share/docker/vfs/dir/x", Kind::Installation},
        {".local/state/wireplumber", Kind::Desktop},
        {".cache/mesa_shader_cache_db", Kind::Desktop},
        {".config/gnome-initial-setup-done", Kind::Desktop},
        {".local/share/org.gnome.Shell", Kind::Desktop},
        {".local/share/flatpak/app/org.example.Notes", Kind::Installation},
        // Named exactly: the desktop's prefixes are apps' names too.
        {".config/kdeglobals", Kind::Desktop},
        {".local/share/gnome-shell", Kind::Desktop},
        {".cache/kdenlive", std::nullopt},
        {".config/kdevelop", std::nullopt},
        {".cache/gnome-builder", std::nullopt},
        {".local/share/org.gnome.Builder", std::nullopt},
        // Desktops, sessions and their tools, in the places they use.
        {".config/cosmic", Kind::Desktop},
        {".local/state/cosmic-comp", Kind::Desktop},
        {".config/budgie-desktop", Kind::Desktop},
        {".config/sway", Kind::Desktop},
        {".config/hypr", Kind::Desktop},
        {".config/niri", Kind::Desktop},
        {".config/labwc", Kind::Desktop},
        {".config/wayfire.ini", Kind::Desktop},
        {".config/river", Kind::Desktop},
        {".config/i3", Kind::Desktop},
        {".config/awesome", Kind::Desktop},
        {".config/bspwm", Kind::Desktop},
        {".local/share/qtile", Kind::Desktop},
        {".config/waybar", Kind::Desktop},
        {".config/qt5ct", Kind::Desktop},
        {".config/qt6ct", Kind::Desktop},
        {".config/Kvantum", Kind::Desktop},
        {".config/xsettingsd", Kind::Desktop},
        {".local/share/konsole", Kind::Desktop},
        {".local/share/klipper", Kind::Desktop},
        {".local/share/kactivitymanagerd", Kind::Desktop},
        {".config/kglobalshortcutsrc", Kind::Desktop},
        {".config/sway/config", std::nullopt},
        {".local/share/applications/paint.desktop", std::nullopt},
        {".config", std::nullopt},
        {".local/share", std::nullopt},
        {"Documents/dconf", std::nullopt},
        {".var/app/dconf", std::nullopt},
        {".config/paint", std::nullopt},
        {".config/mattermost", std::nullopt},
        {".config/Quillmoor", Kind::Program},
        {".local/share/quillmoor/scan.sh", Kind::Program},
        {".cache/QUILLMOOR/x/y", Kind::Program},
    };
    for (const auto& row : rows) {
        const QString text = QString::fromUtf8(row.inHome);
        EXPECT_EQ(DesktopFolders::builtIn().kindOf(QStringView(text).split(u'/')), row.expected)
            << row.inHome;
    }
}

// Exact names are looked up and globs matched apart, yet the first row that
// matches still decides, in any letter case.
TEST(DesktopFolders, TheFirstMatchingRowDecidesWhateverItsShape) {
    using Kind = DesktopFolders::Kind;
    // The rows alternate between glob and exact shapes, so the first match decides even when an
    // exact row comes after a glob.
    const DesktopFolders table = DesktopFolders::parse(
        u"desktop\tfoo*\nprogram\tfoobar\nprogram\tBaz\ndesktop\tbaz\ndesktop\t*qux\n"
        u"program\tzzqux\n");
    // "foobar" hits foo* in row 1 before the exact row 2, so it is Desktop. "baz" hits "Baz" (row
    // 3, Program) before "baz" (row 4, Desktop), since case is ignored. "zzqux" hits *qux in row 5
    // before the exact row 6. "fo" is too short for foo*, and nothing matches the empty name
    // because there is no bare "*".
    const struct {
        const char* name;
        std::optional<Kind> expected;
    } rows[] = {
        {"foobar", Kind::Desktop},                         // the glob comes first
        {"FOO", Kind::Desktop},    {"BAZ", Kind::Program}, // the first of two exact rows
        {"baz", Kind::Program},    {"zzqux", Kind::Desktop}, {"ZZQUX", Kind::Desktop},
        {"fo", std::nullopt},      {"bazz", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(table.kindOfName(QString::fromUtf8(row.name)), row.expected) << row.name;
}

// The built-in table answers every name as reading its rows in turn would.
TEST(DesktopFolders, LookupsAnswerAsReadingEveryRow) {
    const DesktopFolders& table = DesktopFolders::builtIn();
    // The reference answer: each row becomes an anchored, case-insensitive regular expression, and
    // the first one that matches the whole name gives the kind.
    const auto byReading = [&](const QString& name) -> std::optional<DesktopFolders::Kind> {
        for (const auto& row : table.names) {
            const QString pattern =
                QRegularExpression::escape(row.pattern).replace(u"\\*"_s, u".*"_s);
            if (QRegularExpression(u"\\A"_s + pattern + u"\\z"_s,
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(name)
                    .hasMatch())
                return row.kind;
        }
        return std::nullopt;
    };
    // Probes built from every row: the pattern with '*' filled, its upper case, one letter more at
    // either end, and one letter less. "foo*" gives "foox-y", "FOOX-Y", "foox-yz", "afoox-y" and
    // "foox-", which covers exact hits, case and near misses.
    QStringList names;
    for (const auto& row : table.names) {
        QString filled = row.pattern;
        filled.replace(u'*', u"x-y"_s);
        names << filled << filled.toUpper() << filled + u"z"_s << u"a"_s + filled
              << filled.chopped(1);
    }
    for (const QString& name : names)
        EXPECT_EQ(table.kindOfName(name), byReading(name)) << qPrintable(name);
}

} // namespace
} // namespace qm
