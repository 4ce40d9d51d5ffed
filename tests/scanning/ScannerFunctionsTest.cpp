// The scanner script's phases one at a time: the script is sourced (which
// only defines its functions) and one function is called on a table of
// inputs.

#include "platform/PersonalStores.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using test::FakeHome;
using Layout = FakeHome::Layout;

// Runs `code` in bash after sourcing the script; "$1"... are `arguments`.
Subprocess::Result sourced(const QString& code, const QStringList& arguments,
                           const QString& sysroot = {}) {
    Subprocess::Options o(QStringLiteral("/"));
    o.executable = QStringLiteral("/bin/bash");
    o.arguments =
        QStringList{"-c", "source \"$0\" || exit 99\n" + code, test::scanScriptPath()} + arguments;
    QStringList env = Subprocess::withVariable(Subprocess::currentEnvironment(),
                                               "QUILLMOOR_SCAN_SYSROOT", sysroot);
    env.removeIf([](const QString& e) { return e.startsWith(u"XDG_DATA_HOME="); });
    o.environment = env;
    o.output = Subprocess::Target::pipe();
    o.error = Subprocess::Target::pipe();
    return Subprocess::run(o, std::chrono::seconds(60));
}

TEST(ScannerFunctions, SourcingRunsNothing) {
    const auto run =
        sourced("declare -F main parse_args report_run >/dev/null && echo defined", {});
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    EXPECT_EQ(run.output, "defined\n");
    EXPECT_TRUE(run.error.isEmpty()) << run.error.constData();
}

TEST(ScannerFunctions, InsideComparesWholeComponents) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/a/b", "/a", true},    {"/a", "/a", true},         {"/ab", "/a", false},
        {"/a", "/a/b", false},   {"/x/y", "/", true},        {"/a*/b", "/a*", true},
        {"/ab/c", "/a*", false}, {"/a[b]/c", "/a[b]", true}, {"/ab/c", "/a[b]", false},
        {"/a?/c", "/a?", true},  {"/ax/c", "/a?", false},
    };
    for (const auto& c : cases) {
        const auto run = sourced("inside \"$1\" \"$2\" && echo yes || echo no", {c.path, c.folder});
        ASSERT_TRUE(run.exit && run.exit->succeeded()) << c.path;
        EXPECT_EQ(run.output, c.inside ? "yes\n" : "no\n") << c.path << " in " << c.folder;
    }
}

// The script judges paths against the store table as the program's path rule
// does, for every row: the store, what lies in it, every folder above it,
// the cache beside a Flatpak's or a snap's data, a sibling named like it,
// the parts of caches and file names anywhere.
TEST(ScannerFunctions, StoreVerdictsAgreeWithThePathRule) {
    const PersonalStores& stores = PersonalStores::builtIn();
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    const auto concrete = [](QStringList components) {
        for (QString& c : components)
            if (c == u"*")
                c = QStringLiteral("v1");
        return components;
    };
    QStringList relatives;
    for (const PersonalStores::Place& place : stores.places) {
        const QStringList c = concrete(place.components);
        for (qsizetype n = 1; n <= c.size(); ++n)
            relatives << c.mid(0, n).join(u'/');
        relatives << c.join(u'/') + "/inner/file.txt";
        QStringList sibling = c;
        sibling.last() += "-other";
        relatives << sibling.join(u'/');
        if (!place.except.isEmpty()) {
            QStringList beside = c;
            beside.last() = place.except;
            relatives << beside.join(u'/') << beside.join(u'/') + "/x";
        }
    }
    for (const PersonalStores::Place& part : stores.cacheParts)
        relatives << part.components.join(u'/');
    for (const PersonalStores::FileName& file : stores.fileNames) {
        QString name = file.pattern;
        name.replace(u'*', QStringLiteral("abc"));
        relatives << "Documents/" + name << ".cache/x/" + name + ".part";
    }
    relatives.removeDuplicates();

    std::map<QString, QString> expected;
    QByteArray rows;
    for (const QString& relative : relatives) {
        const QList<QStringView> in = QStringView(relative).split(u'/', Qt::SkipEmptyParts);
        QString verdict;
        if (stores.storeOwner(in) || stores.fileOwner(in.last()))
            verdict = QStringLiteral("store");
        else if (in.size() >= 2 && !stores.appsBelow(in).isEmpty())
            verdict = QStringLiteral("holder");
        expected[h + "/" + relative] = verdict;
        rows += (h + "/" + relative).toUtf8() + "\n";
    }
    const QString list = fh.outFolder() + "/rows";
    FakeHome::writeText(list, rows);
    const auto run =
        sourced("W=$3 && home=$1 && mkdir -p \"$W\" && read_stores && cp \"$2\" \"$W/r\" "
                "&& drop_personal_rows \"$W/r\" 1 \"$W/dropped\" && cat \"$W/dropped\"",
                {h, list, fh.outFolder() + "/w"});
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    std::map<QString, QString> judged;
    for (const QString& line : QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        judged[line.mid(tab + 1)] = line.left(tab);
    }
    ASSERT_GT(relatives.size(), 1000);
    for (const auto& [path, verdict] : expected) {
        const auto found = judged.find(path);
        EXPECT_EQ(found == judged.end() ? QString() : found->second, verdict) << path.toStdString();
    }
}

// Home names with glob characters, blanks and a leading dash are taken as
// they are; a tab or a line break in a home's name is refused.
TEST(ScannerFunctions, CheckHomeTakesNamesLiterally) {
    FakeHome fh(Layout::Linux);
    const struct {
        const char* name;
        QString home;
        bool accepted;
    } cases[] = {
        {"glob characters", fh.root() + "/home/[a]*?", true},
        {"blank and dash", fh.root() + "/home/-a b", true},
        {"trailing slashes", fh.root() + "/home/plain//", true},
        {"tab", fh.root() + "/home/a\tb", false},
        {"line feed", fh.root() + "/home/a\nb", false},
        {"relative", QStringLiteral("home/x"), false},
        {"missing", fh.root() + "/home/nobody-here", false},
    };
    for (const auto& c : cases) {
        if (!c.home.endsWith("nobody-here") && c.home.startsWith('/')) {
            ASSERT_TRUE(QDir().mkpath(c.home)) << c.name;
        }
        // A decoy the glob would match.
        ASSERT_TRUE(QDir().mkpath(fh.root() + "/home/a"));
        const auto run = sourced("home=$1; check_home; printf '%s|%s' \"$home\" \"$home_real\"",
                                 {c.home}, fh.sysroot());
        ASSERT_TRUE(run.exit) << c.name;
        if (c.accepted) {
            QString expected = c.home;
            while (expected.endsWith('/'))
                expected.chop(1);
            EXPECT_EQ(run.exit->status(), 0) << c.name << run.error.constData();
            EXPECT_EQ(QString::fromUtf8(run.output), expected + '|' + expected) << c.name;
        } else {
            EXPECT_EQ(run.exit->status(), 2) << c.name;
            EXPECT_TRUE(run.error.startsWith("scan.sh: ")) << c.name;
        }
    }
}

// A catalogue pattern expands inside the home only, whatever its name holds.
TEST(ScannerFunctions, PatternsExpandUnderTheHomeOnly) {
    FakeHome fh(Layout::Linux);
    for (const QString& name :
         {QStringLiteral("[ab]"), QStringLiteral("a*"), QStringLiteral("a?")}) {
        const QString home = fh.root() + "/home/" + name;
        for (const QString& h : {home, fh.root() + "/home/a", fh.root() + "/home/ab"})
            FakeHome::writeFile(h + "/.nvm/versions/node/v1/bin/node", 1024);
        const auto run =
            sourced("home=$1; pattern_bases; expand_pattern '~/.nvm/versions/node/*' found;"
                    " printf '%s\\n' \"${found[@]}\"",
                    {home}, fh.sysroot());
        ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
        EXPECT_EQ(QString::fromUtf8(run.output), home + "/.nvm/versions/node/v1\n")
            << name.toStdString();
    }
}

// Files listed by the walk that vanished, or that are no regular files any
// more, never reach the large files; the rest does.
TEST(ScannerFunctions, LargeFilesSkipVanishedAndOddFiles) {
    FakeHome fh(Layout::Linux);
    const QString h = fh.home();
    FakeHome::writeFile(h + "/kept.bin", 64 * 1024);
    FakeHome::writeFile(h + "/vanished.bin", 64 * 1024);
    QFile::remove(h + "/vanished.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(h + "/pipe.bin").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(h + "/zero.bin").constData()), 0);
    const QString work = fh.outFolder() + "/w";
    ASSERT_TRUE(QDir().mkpath(work));
    FakeHome::writeText(work + "/big.txt",
                        QFile::encodeName(h + "/kept.bin\n" + h + "/vanished.bin\n" + h +
                                          "/pipe.bin\n" + h + "/zero.bin\n"));
    const auto run = sourced("home=$1 W=$2 now=$EPOCHSECONDS BIG_FILE_BYTES=1000; check_home;"
                             " find_homes; find_large_files 2>/dev/null; cut -f1 \"$W/large.tsv\"",
                             {h, work}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    EXPECT_EQ(QString::fromUtf8(run.output), h + "/kept.bin\n");
}

// Desktop entries: only regular files are read; a name that is not UTF-8 is
// left empty, tabs never move a text into another field.
TEST(ScannerFunctions, DesktopEntriesAreReadSafely) {
    FakeHome fh(Layout::Linux);
    const QString apps = fh.home() + "/.local/share/applications";
    FakeHome::writeText(apps + "/bad.desktop",
                        "[Desktop Entry]\nName=B\xff\nExec=/bin/bad\nStartupWMClass=Bad\n");
    FakeHome::writeText(apps + "/tabs.desktop",
                        "[Desktop Entry]\nName=T\tab\nExec=\"/x y/t\" %U\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(apps + "/pipe.desktop").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(apps + "/zero.desktop").constData()), 0);
    const QString work = fh.outFolder() + "/w";
    ASSERT_TRUE(QDir().mkpath(work));
    const auto run =
        sourced("home=$1 W=$2; read_desktop_entries; tr '\\037' '|' <\"$W/desktop.rows\"",
                {fh.home(), work}, fh.sysroot());
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    EXPECT_EQ(run.output, "local|appimagekit-tool|" + QFile::encodeName(fh.home()) +
                              "/Applications/Tool-2.4.1-x86_64.AppImage|Tool|2.4.1|\n"
                              "local|bad|/bin/bad|||Bad\n"
                              "local|tabs|/x y/t|T ab||\n");
}

// While du or find measure one root, the last progress line is repeated for
// every 256 folders they report, so a root that takes long does not look
// stalled. Of find's records, the files' paths pass through, one a line, when
// they are usable.
TEST(ScannerFunctions, MeasuringRepeatsTheProgressLineWhileFoldersComeIn) {
    const auto run =
        sourced("last_percent=40 root=\"$1\"\n"
                "{ printf 'D\\0/data/big.iso\\0/data/bad\\377.iso\\0/data/two\\nlines\\0';"
                " for i in $(seq 300); do printf 'D\\0'; done; } | progress_ticks",
                {"/data"});
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    EXPECT_EQ(run.output, "/data/big.iso\n");
    EXPECT_EQ(run.error, "@progress 40 Measuring /data\n@progress 40 Measuring /data\n");
}

// du's own pass ticks too: every line it writes is a folder. The sizes it
// gives are written to the lists all the same.
TEST(ScannerFunctions, DuTicksForTheFoldersItMeasures) {
    FakeHome fh(Layout::Linux);
    const QString root = fh.outFolder() + "/many";
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QDir().mkpath(root + "/f" + QString::number(i)));
    const auto run = sourced("last_percent=7 home=/nonexistent W=\"$2\" DEEP_MIN_KB=0\n"
                             "measure_root 0 \"$1\" && cut -f2 \"$W/sizes.tsv\"",
                             {root, fh.outFolder()});
    ASSERT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    EXPECT_EQ(run.output, (root + "\n").toUtf8());
    const QByteArray line = "@progress 7 Measuring " + QFile::encodeName(root) + "\n";
    EXPECT_EQ(run.error, line + line);
}

} // namespace
} // namespace qm
