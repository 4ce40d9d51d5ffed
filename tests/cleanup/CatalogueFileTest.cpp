// The scanner's catalogue file and the places the script adds itself: every
// id has a label the plan shows, every tool command may run.

#include "cleanup/KnownItemLabels.h"
#include "cleanup/ToolCommand.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

namespace qm {
namespace {

QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

struct Place {
    int line;
    QStringList fields;
};

std::vector<Place> places() {
    std::vector<Place> result;
    const QStringList lines =
        readText(QStringLiteral(QM_SOURCE_DIR "/resources/catalogue.tsv")).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        result.push_back({i + 1, line.split(u'\t')});
    }
    return result;
}

TEST(CatalogueFile, EveryRecordIsWellFormed) {
    const auto all = places();
    ASSERT_GT(all.size(), 50u);
    const QRegularExpression id(QStringLiteral("^[a-z0-9_]+\\.[a-z0-9_]+$"));
    const std::set<QString> risks = {"", "safe", "low", "medium", "high"};
    for (const auto& p : all) {
        const QString& kind = p.fields[0];
        if (kind == u"tool_folder") {
            EXPECT_EQ(p.fields.size(), 2) << "line " << p.line;
            EXPECT_TRUE(p.fields.value(1).startsWith(u"~/")) << "line " << p.line;
            continue;
        }
        ASSERT_EQ(kind, u"place") << "line " << p.line;
        ASSERT_EQ(p.fields.size(), 10) << "line " << p.line;
        EXPECT_TRUE(id.match(p.fields[1]).hasMatch()) << "line " << p.line;
        EXPECT_TRUE(risks.count(p.fields[5])) << "line " << p.line;
        const QString& pattern = p.fields[8];
        EXPECT_TRUE(pattern.startsWith(u"~/") || pattern.startsWith(u"@data/") ||
                    pattern.startsWith(u'/'))
            << "line " << p.line;
        EXPECT_FALSE(p.fields[9].isEmpty()) << "line " << p.line << ": a note says what it is";
    }
}

// Ids of the catalogue file and of the places the script finds itself
// (flatpak runtimes, snap revisions, swap files, device backups).
std::set<QString> allIds() {
    std::set<QString> ids;
    for (const auto& p : places())
        if (p.fields[0] == u"place")
            ids.insert(p.fields[1]);
    // The script and its parts.
    QString script = readText(QStringLiteral(QM_SOURCE_DIR "/resources/scan.sh"));
    const QDir parts(QStringLiteral(QM_SOURCE_DIR "/resources/scanner"));
    for (const QString& part : parts.entryList({QStringLiteral("*.sh")}, QDir::Files))
        script += readText(parts.filePath(part));
    const QRegularExpression added(QStringLiteral("add_known ([a-z0-9_]+\\.[a-z0-9_]+) "));
    for (auto it = added.globalMatch(script); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

// The label table is the plan's fixed list; places added for Linux homes
// and the ones the script finds itself are named from their app and kind
// (device backups from the device). Any other id needs a label.
TEST(CatalogueFile, EveryIdHasALabel) {
    const std::set<QString> namedFromAppAndKind = {
        "cargo.registry",    "go.build_cache",    "go.mod_cache", "pnpm.store",
        "thumbnails.cache",  "uv.cache",          "yarn.cache",   "flatpak.unused_runtime",
        "snap.old_revision", "system.ios_backups"};
    const auto ids = allIds();
    EXPECT_TRUE(ids.count(QStringLiteral("flatpak.unused_runtime")));
    std::set<QString> unlabelled;
    for (const QString& id : ids)
        if (!knownItemLabels().contains(id))
            unlabelled.insert(id);
    EXPECT_EQ(unlabelled, namedFromAppAndKind);
    for (const auto& p : places()) {
        if (p.fields[0] == u"place" && namedFromAppAndKind.count(p.fields[1])) {
            EXPECT_FALSE(p.fields[3].isEmpty()) << "line " << p.line << ": no app to name it by";
            EXPECT_FALSE(p.fields[4].isEmpty()) << "line " << p.line << ": no kind to name it by";
        }
    }
}

TEST(CatalogueFile, EveryToolCommandMayRun) {
    int commands = 0;
    for (const auto& p : places()) {
        if (p.fields[0] != u"place" || !p.fields[6].startsWith(u"command:"))
            continue;
        const QString command = p.fields[6].mid(8);
        ++commands;
        // Emptying the Trash is the Trash's own action, never a tool's.
        if (command == u"finder.empty_trash")
            continue;
        EXPECT_TRUE(ToolCommand::allowList().count(command)) << command.toStdString();
    }
    EXPECT_GT(commands, 5);
}

} // namespace
} // namespace qm
