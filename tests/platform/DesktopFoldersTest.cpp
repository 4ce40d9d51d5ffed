// The table of the desktop's own folders: the file as the scanner reads it,
// the same rows built into the program, and how names match.

#include "platform/DesktopFolders.h"

#include "platform/Platform.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm {
namespace {

QString tableText() {
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/desktop.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(DesktopFolders, EveryRecordIsWellFormedAndBuiltIn) {
    int records = 0;
    const QStringList lines = tableText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++records;
        const QStringList f = line.split(u'\t');
        ASSERT_EQ(f.size(), 2) << "line " << i + 1;
        EXPECT_TRUE(f[0] == u"desktop" || f[0] == u"program") << "line " << i + 1;
        EXPECT_FALSE(f[1].isEmpty() || f[1].contains(u'/') || f[1] == u"*") << "line " << i + 1;
    }
    const DesktopFolders& built = DesktopFolders::builtIn();
    EXPECT_EQ(static_cast<int>(built.names.size()), records);
    EXPECT_EQ(DesktopFolders::parse(tableText()).names.size(), built.names.size())
        << "rebuild to take in the file's changes";
    EXPECT_EQ(Platform::forLinux().desktopFolders, &built);
    EXPECT_EQ(Platform::forMacOS().desktopFolders, nullptr);
}

TEST(DesktopFolders, ParseSkipsWhatIsNoRecord) {
    const DesktopFolders table = DesktopFolders::parse(
        u"# comment\n\ndesktop\tdconf\r\nprogram\tQuillmoor\nother\tx\ndesktop\ta/b\n"
        u"desktop\t\ndesktop\tx\ty\ndesktop\tgnome*\n");
    ASSERT_EQ(table.names.size(), 3u);
    EXPECT_EQ(table.names[0].pattern, "dconf");
    EXPECT_EQ(table.names[1].kind, DesktopFolders::Kind::Program);
    EXPECT_EQ(table.names[2].pattern, "gnome*");
}

TEST(DesktopFolders, AFolderOfTheTableIsOneEntryOfTheFourPlaces) {
    using Kind = DesktopFolders::Kind;
    const struct {
        const char* inHome;
        std::optional<Kind> expected;
    } rows[] = {
        {".config/dconf", Kind::Desktop},
        {".config/DConf", Kind::Desktop},
        {".local/share/flatpak", Kind::Desktop},
        {".local/state/wireplumber", Kind::Desktop},
        {".cache/mesa_shader_cache_db", Kind::Desktop},
        {".config/gnome-initial-setup-done", Kind::Desktop},
        {".local/share/org.gnome.Shell", Kind::Desktop},
        {".local/share/flatpak/app/org.example.Notes", std::nullopt},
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

} // namespace
} // namespace qm
