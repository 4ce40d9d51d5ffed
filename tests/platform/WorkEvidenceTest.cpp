// The names of the user's own work: the file as the scanner reads it, the
// same rows built into the program, and how names match.

#include "platform/WorkEvidence.h"

#include "platform/Platform.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm {
namespace {

QString tableText() {
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/evidence.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(WorkEvidence, EveryRecordIsWellFormedAndBuiltIn) {
    int records = 0;
    const QStringList lines = tableText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++records;
        const QStringList f = line.split(u'\t');
        ASSERT_EQ(f.size(), 2) << "line " << i + 1;
        EXPECT_TRUE(f[0] == u"folder" || f[0] == u"file") << "line " << i + 1;
        EXPECT_FALSE(f[1].isEmpty() || f[1].contains(u'/') || f[1] == u"*") << "line " << i + 1;
    }
    const WorkEvidence& built = WorkEvidence::builtIn();
    EXPECT_EQ(static_cast<int>(built.names.size()), records);
    EXPECT_EQ(WorkEvidence::parse(tableText()).names.size(), built.names.size())
        << "rebuild to take in the file's changes";
    EXPECT_EQ(Platform::forLinux().workEvidence, &built);
    EXPECT_EQ(Platform::forMacOS().workEvidence, nullptr);
}

TEST(WorkEvidence, ParseSkipsWhatIsNoRecord) {
    const WorkEvidence table = WorkEvidence::parse(u"# comment\n\nfolder\tdrafts\r\nfile\t*.ics\n"
                                                   u"other\tx\nfolder\ta/b\nfile\t\nfile\tx\ty\n");
    ASSERT_EQ(table.names.size(), 2u);
    EXPECT_EQ(table.names[0].kind, WorkEvidence::Kind::Folder);
    EXPECT_EQ(table.names[0].pattern, "drafts");
    EXPECT_EQ(table.names[1].kind, WorkEvidence::Kind::File);
}

// Any letter case, "*" for any text, the first matching row whatever its
// shape; a name is never matched in part.
TEST(WorkEvidence, NamesMatchInAnyLetterCase) {
    const WorkEvidence table = WorkEvidence::parse(u"folder\tautosaves\nfolder\tLocalHistory\n"
                                                   u"file\t*.ics\nfile\t.zsh_history\n"
                                                   u"file\tdraft*\nfolder\tdraft-folder\n");
    const struct {
        const char* name;
        int row; // -1: no match
    } cases[] = {
        {"autosaves", 0},    {"AutoSaves", 0}, {"AUTOSAVES", 0},   {"localhistory", 1},
        {"LOCALHISTORY", 1}, {"Work.ICS", 2},  {".ics", 2},        {".ZSH_HISTORY", 3},
        {"draft-folder", 4}, {"autosave", -1}, {"autosaves2", -1}, {"x.ics.bak", -1},
        {"zsh_history", -1}, {"my-draft", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        const WorkEvidence::Name* found = table.match(QString::fromUtf8(c.name));
        EXPECT_EQ(found ? int(found - table.names.data()) : -1, c.row) << c.name;
    }
    // The built-in table knows the names of the user's own work.
    for (const char* name : {"Autosaves", "LocalHistory", "fish_history", "contacts.VCF"})
        EXPECT_TRUE(WorkEvidence::builtIn().match(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(WorkEvidence::builtIn().match(u"thumbnails"));
}

} // namespace
} // namespace qm
