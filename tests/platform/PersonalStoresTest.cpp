// The table of personal stores: the file as the scanner reads it, the same
// rows built into the program, and how patterns match.

#include "platform/PersonalStores.h"

#include "platform/Platform.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>

namespace qm {
namespace {

QString tableText() {
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/stores.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QList<QStringView> parts(const QString& relative) {
    return QStringView(relative).split(u'/', Qt::SkipEmptyParts);
}

TEST(PersonalStores, EveryRecordIsWellFormedAndEveryCategoryHasStores) {
    const std::set<QString> kinds = {"path", "flatpak", "snap", "file", "cache_part"};
    const std::set<QString> categories = {"browser",  "messenger", "mail",        "calendar",
                                          "password", "wallet",    "credentials", "notes",
                                          "work",     "library",   "vm",          "game"};
    std::set<QString> seen;
    int records = 0;
    const QStringList lines = tableText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++records;
        const QStringList f = line.split(u'\t');
        ASSERT_EQ(f.size(), 4) << "line " << i + 1;
        EXPECT_TRUE(kinds.count(f[0])) << "line " << i + 1;
        EXPECT_TRUE(categories.count(f[1])) << "line " << i + 1;
        EXPECT_FALSE(f[2].isEmpty()) << "line " << i + 1 << ": every store names its app";
        if (f[0] == u"path" || f[0] == u"cache_part")
            EXPECT_TRUE(f[3].startsWith(u"~/") && f[3].size() > 2 && !f[3].endsWith(u'/'))
                << "line " << i + 1;
        else
            EXPECT_FALSE(f[3].contains(u'/') || f[3].isEmpty()) << "line " << i + 1;
        seen.insert(f[1]);
    }
    EXPECT_EQ(seen, categories);
    // The built-in table holds every record of the file: none was dropped.
    const PersonalStores& built = PersonalStores::builtIn();
    EXPECT_EQ(
        static_cast<int>(built.places.size() + built.fileNames.size() + built.cacheParts.size()),
        records);
    const PersonalStores read = PersonalStores::parse(tableText());
    EXPECT_EQ(read.places.size(), built.places.size()) << "rebuild to take in the file's changes";
    EXPECT_EQ(Platform::forLinux().personalStores, &built);
    EXPECT_EQ(Platform::forMacOS().personalStores, nullptr);
}

TEST(PersonalStores, PatternsMatchStoresTheirContentsAndTheirHolders) {
    const PersonalStores stores =
        PersonalStores::parse(u"# a comment\n"
                              "path\tmessenger\tSignal\t~/.config/Signal\n"
                              "flatpak\tmessenger\tSignal\torg.signal.Signal\n"
                              "snap\tbrowser\tFirefox\tfirefox\n"
                              "file\tpassword\tKeePass\t*.kdbx\n"
                              "cache_part\tcredentials\tHugging Face\t~/.cache/huggingface/hub\n"
                              "path\tbroken\n"
                              "path\tnotes\tNotes\tnot-in-the-home\n");
    ASSERT_EQ(stores.places.size(), 3u);
    ASSERT_EQ(stores.cacheParts.size(), 1u);
    const struct {
        const char* path;
        const char* owner; // null: in no store
        const char* below; // the apps whose stores it holds, joined
    } cases[] = {
        {".config/Signal", "Signal", ""},
        {".config/Signal/sql/db.sqlite", "Signal", ""},
        {".config/Signals", nullptr, ""},
        {".config", nullptr, "Signal"},
        {".var/app/org.signal.Signal/config/Signal", "Signal", ""},
        {".var/app/org.signal.Signal/cache", nullptr, ""},
        {".var/app/org.signal.Signal", nullptr, "Signal"},
        {"snap/firefox/common/.mozilla", "Firefox", ""},
        {"snap/firefox/2415/.cache/x", nullptr, ""},
        {"snap/firefox", nullptr, "Firefox"},
        {"snap", nullptr, "Firefox"},
        {".cache/huggingface/hub", nullptr, ""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString* owner = stores.storeOwner(parts(path));
        EXPECT_EQ(owner ? owner->toStdString() : std::string("none"), c.owner ? c.owner : "none")
            << c.path;
        EXPECT_EQ(stores.appsBelow(parts(path)).join(u',').toStdString(), c.below) << c.path;
    }
    for (const char* name : {"vault.kdbx", ".kdbx"})
        EXPECT_TRUE(stores.fileOwner(QString::fromUtf8(name))) << name;
    for (const char* name : {"vault.kdbx.txt", "kdbx"})
        EXPECT_FALSE(stores.fileOwner(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace qm
