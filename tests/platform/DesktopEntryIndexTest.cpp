/*
 * Tests DesktopEntryIndex in four ways: how the program word is taken from an Exec value, which
 * entry names a given program across ordered folders, how an entry is found by id and read from
 * disk, and which application folders come from a home and profile. The parameterized suites write
 * .desktop files into a fresh temporary tree. They build an index over folders given most
 * important first and compare each lookup with a table row. In the rows, "@" is replaced by the
 * temporary root before files are written or programs asked for, so a row can name real files
 * without knowing where they lie.
 */
#include "platform/DesktopEntryIndex.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace qm;

namespace {

// One row of the Exec table: the label names the generated test, value is the raw text and program
// is the expected first word, empty when no word can be taken, as with an unterminated quote.
struct ExecCase {
    const char* label;
    QString value; // as written after "Exec="
    QString program;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter,
// so a row is reported by its label rather than by the bytes of its QString members.
void PrintTo(const ExecCase& row, std::ostream* out) {
    *out << row.label;
}

class DesktopEntryExec : public testing::TestWithParam<ExecCase> {};

// Both sides become std::string so that gtest prints a mismatch as readable text.
TEST_P(DesktopEntryExec, TakesTheFirstWord) {
    EXPECT_EQ(DesktopEntryIndex::execProgram(GetParam().value).toStdString(),
              GetParam().program.toStdString());
}

// The name generator turns each label into the test's name, so labels must be unique and made of
// letters, digits or underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryExec,
    testing::Values(
        ExecCase{"FieldCodesFollow", u"gedit %U"_qs, u"gedit"_qs},
        ExecCase{"LeadingSpaces", u"  /usr/bin/gedit"_qs, u"/usr/bin/gedit"_qs},
        ExecCase{"QuotedWithASpace", u"\"/opt/My App/run\" --x"_qs, u"/opt/My App/run"_qs},
        // "\s" is a space once the value is read, and splits the word.
        ExecCase{"EscapedSpaceSplits", u"/opt/My\\sApp/run %f"_qs, u"/opt/My"_qs},
        // "\\\\" in the file is a backslash in the value, which then escapes
        // the quote inside the quoted word.
        ExecCase{"EscapedQuoteInsideQuotes", u"\"/opt/a\\\\\"b\" x"_qs, u"/opt/a\"b"_qs},
        ExecCase{"QuotedDollar", u"\"/opt/\\\\$x\""_qs, u"/opt/$x"_qs},
        ExecCase{"UnterminatedQuote", u"\"/opt/app --x"_qs, u""_qs},
        ExecCase{"Empty", u""_qs, u""_qs}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Which entry names which program ----

struct EntryFile {
    int folder;       // index into the folders passed, most important first
    QString relative; // inside the folder
    QByteArray text;  // "@" stands for the test's root folder
};

// One row of the naming table: the files are written in the order listed, program is expanded like
// the file text, and name is what nameFor must return, with nullopt when no entry counts.
struct IndexCase {
    const char* label;
    std::vector<EntryFile> files;
    QString program; // asked for; "@" as above
    std::optional<QString> name;
};

void PrintTo(const IndexCase& row, std::ostream* out) {
    *out << row.label;
}

// Builds a minimal application entry; extra goes after the Exec line, so keys such as Hidden=true
// land in the same main group.
QByteArray entry(const QByteArray& name, const QByteArray& exec, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

class DesktopEntryNames : public testing::TestWithParam<IndexCase> {
protected:
    // Each test gets a new root holding a small script and a symbolic link to it, so rows can
    // check that a link on either side of the lookup resolves to the same program.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // bin/real is a program; bin/link points at it.
        QDir().mkpath(root_.path() + "/bin");
        QFile real(root_.path() + "/bin/real");
        ASSERT_TRUE(real.open(QIODevice::WriteOnly));
        real.write("#!/bin/sh\n");
        real.close();
        // Owner execute permission makes bin/real a runnable program, like those found by a bare
        // name in a program folder.
        real.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The link cannot already exist, because the root is new for every test.
        ASSERT_TRUE(QFile::link(root_.path() + "/bin/real", root_.path() + "/bin/link"));
    }

    // Replaces every '@' with the root, e.g. "@/bin/real %U" becomes "<root>/bin/real %U".
    QString expand(QString text) const { return text.replace(u'@', root_.path()); }

    // QTemporaryDir removes itself with everything written into it when the fixture is destroyed.
    QTemporaryDir root_;
};

TEST_P(DesktopEntryNames, NamesTheProgramOfTheWinningEntry) {
    const IndexCase& row = GetParam();
    // Folder 0 precedes folder 1, so EntryFile::folder 0 is the more important one; neither folder
    // exists until a row writes into it.
    const QStringList folders = {root_.path() + "/first", root_.path() + "/second"};
    for (const EntryFile& file : row.files) {
        const QString path = folders[file.folder] + "/" + file.relative;
        // Creates subfolders such as first/vendor, so nested entries can be tested for their ids.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The '@' is replaced after decoding, so Exec lines in the written file hold real absolute
        // paths.
        out.write(expand(QString::fromUtf8(file.text)).toUtf8());
    }
    // Only root/bin is given as a program folder, so a bare word like "real" resolves there and
    // nowhere else.
    const DesktopEntryIndex index(folders, {root_.path() + "/bin"});
    EXPECT_EQ(index.nameFor(expand(row.program)), row.name);
}

// Rows cover how a program is resolved: by absolute path, through a link on either side, or as a
// bare word searched in bin. A relative path is not searched and a missing file names nothing.
// Across folders, an entry with the same id in the first folder hides the later one even when it
// is Hidden=true, and first/vendor/app.desktop clashes with second/vendor-app.desktop. Folder
// order beats file name order ("b.desktop" in the first folder wins). Entries are skipped when
// their type is not Application, when they have no Name or when the file does not end in .desktop,
// and "Name = Plain" with spaces still gives "Plain".
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryNames,
    testing::Values(
        IndexCase{"ByFullPath",
                  {{0, u"a.desktop"_qs, entry("Real", "@/bin/real %U")}},
                  u"@/bin/real"_qs,
                  u"Real"_qs},
        IndexCase{"ThroughALink",
                  {{0, u"a.desktop"_qs, entry("Linked", "@/bin/link")}},
                  u"@/bin/real"_qs,
                  u"Linked"_qs},
        IndexCase{"AskedThroughALink",
                  {{0, u"a.desktop"_qs, entry("Real", "@/bin/real")}},
                  u"@/bin/link"_qs,
                  u"Real"_qs},
        IndexCase{"SearchedInTheProgramFolders",
                  {{0, u"a.desktop"_qs, entry("Searched", "real --x")}},
                  u"@/bin/real"_qs,
                  u"Searched"_qs},
        IndexCase{"ARelativePathIsNotSearched",
                  {{0, u"a.desktop"_qs, entry("Relative", "bin/real")}},
                  u"@/bin/real"_qs,
                  std::nullopt},
        IndexCase{"AMissingProgramNamesNothing",
                  {{0, u"a.desktop"_qs, entry("Missing", "@/bin/missing")}},
                  u"@/bin/missing"_qs,
                  std::nullopt},
        IndexCase{"TheFirstFolderHidesAnEntryOfTheSameId",
                  {{0, u"a.desktop"_qs, entry("Hidden", "@/bin/real", "Hidden=true\n")},
                   {1, u"a.desktop"_qs, entry("Later", "@/bin/real")}},
                  u"@/bin/real"_qs,
                  std::nullopt},
        IndexCase{"SubfolderIdsHideToo",
                  {{0, u"vendor/app.desktop"_qs, entry("Nested", "@/bin/real", "Hidden=true\n")},
                   {1, u"vendor-app.desktop"_qs, entry("Flat", "@/bin/real")}},
                  u"@/bin/real"_qs,
                  std::nullopt},
        IndexCase{"OfTwoEntriesForOneProgramTheFirstWins",
                  {{0, u"b.desktop"_qs, entry("First folder", "@/bin/real")},
                   {1, u"a.desktop"_qs, entry("Second folder", "@/bin/real")}},
                  u"@/bin/real"_qs,
                  u"First folder"_qs},
        IndexCase{
            "OnlyApplicationsCount",
            {{0, u"a.desktop"_qs, "[Desktop Entry]\nType=Link\nName=Link\nExec=@/bin/real\n"}},
            u"@/bin/real"_qs,
            std::nullopt},
        IndexCase{"OtherGroupsAndTranslationsAreIgnored",
                  {{0, u"a.desktop"_qs,
                    "[Desktop Entry]\nName[de]=Deutsch\nName = Plain\nType=Application\n"
                    "Exec=@/bin/real\n[Desktop Action other]\nName=Action\n"
                    "Exec=@/bin/link\n"}},
                  u"@/bin/real"_qs,
                  u"Plain"_qs},
        IndexCase{"AnEntryWithoutANameIsNone",
                  {{0, u"a.desktop"_qs, "[Desktop Entry]\nType=Application\nExec=@/bin/real\n"}},
                  u"@/bin/real"_qs,
                  std::nullopt},
        IndexCase{"OnlyDesktopFiles",
                  {{0, u"a.txt"_qs, entry("Text", "@/bin/real")}},
                  u"@/bin/real"_qs,
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

// ---- Finding an entry by its desktop id ----

TEST(DesktopEntryById, FirstFolderWinsAndOnlyPlainIdsAreLookedUp) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Two folders, each with a "sub" subfolder, so that a nested entry exists yet must not be
    // found by an id with a slash.
    const QString local = root.filePath(QStringLiteral("local"));
    const QString system = root.filePath(QStringLiteral("system"));
    for (const QString& folder : {local, system})
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    const auto write = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    };
    write(local + QStringLiteral("/org.example.Editor.desktop"));
    write(system + QStringLiteral("/org.example.Editor.desktop"));
    write(system + QStringLiteral("/only-system.desktop"));
    write(system + QStringLiteral("/sub/nested.desktop"));
    // A folder named like an entry checks that the lookup requires a file, not just an existing
    // path.
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/folder.desktop")));
    // local comes first, so for an id present in both, the local path is expected.
    const QStringList folders{local, system};

    struct Row {
        const char* label;
        QString id;
        std::optional<QString> path;
    };
    // Every id holding a slash, "..", ".", or nothing gives nullopt, even where joining it to a
    // folder would reach a real file (sub/nested, ../system/only-system).
    const std::vector<Row> rows{
        {"LocalOverSystem", u"org.example.Editor"_qs,
         local + QStringLiteral("/org.example.Editor.desktop")},
        {"SystemOnly", u"only-system"_qs, system + QStringLiteral("/only-system.desktop")},
        {"Unknown", u"org.example.Missing"_qs, std::nullopt},
        {"WithSlash", u"sub/nested"_qs, std::nullopt},
        {"ParentFolder", u"../system/only-system"_qs, std::nullopt},
        {"Dot", u"."_qs, std::nullopt},
        {"Empty", u""_qs, std::nullopt},
        {"AFolderIsNoEntry", u"folder"_qs, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // entryPathForId returns the full path of "<id>.desktop" in the first folder that holds it
        // as a file.
        EXPECT_EQ(DesktopEntryIndex::entryPathForId(row.id, folders), row.path);
    }
}

// ---- Reading one entry ----

TEST(DesktopEntryRead, MainGroupKeysAndBadInput) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Returns the path so rows can be built inline; it uses EXPECT rather than ASSERT because
    // gtest's fatal assertions only work in functions returning void.
    const auto write = [&](const char* name, const QByteArray& text) {
        const QString path = root.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    struct Row {
        const char* label;
        QString path;
        // Entry is filled in the order application, hidden, name, exec, icon, as the field checks
        // below show; a default Entry is what unreadable input must give.
        DesktopEntryIndex::Entry want;
    };
    // A valid header followed by kMaxEntryBytes filler bytes makes the file larger than the limit
    // by the header's length, so the whole entry must come back empty.
    const QByteArray huge = "[Desktop Entry]\nType=Application\nName=Huge\nIcon=huge\n" +
                            QByteArray(DesktopEntryIndex::kMaxEntryBytes, '#');
    const QString fifo = root.filePath(QStringLiteral("fifo.desktop"));
    // Opening a named pipe for reading blocks until a writer appears, so this row checks that read
    // neither hangs nor returns data for it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // In the escaped row, "\s" becomes a space and "\n" a newline in both Name and Icon, while '&'
    // and markup stay as written. The malformed row keeps only Name: an Icon before any group, one
    // in another group, lines without '=' or without a key, and invalid UTF-8 are all passed over.
    // Hidden=true is reported even for a non-Application type.
    const std::vector<Row> rows{
        {"Plain",
         write("plain.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n"
                                "Exec=editor %U\nIcon=org.example.Editor\n"),
         {true, false, u"Editor"_qs, u"editor %U"_qs, u"org.example.Editor"_qs}},
        {"EscapesUndoneInNameAndIcon",
         write("escaped.desktop",
               "[Desktop Entry]\nName=A\\sB & <b>C</b>\\nD\nIcon=/opt/My\\sIcons/x.png\n"),
         {false, false, u"A B & <b>C</b>\nD"_qs, QString(), u"/opt/My Icons/x.png"_qs}},
        {"OtherGroupsAndMalformedLinesIgnored",
         write("malformed.desktop", "Icon=before-any-group\n[Desktop Entry]\nno equals here\n"
                                    "=value without key\nName=Kept\n[Desktop Action x]\n"
                                    "Icon=action-icon\n\xff\xfe garbage\n"),
         {false, false, u"Kept"_qs, QString(), QString()}},
        {"HiddenAndNotAnApplication",
         write("hidden.desktop", "[Desktop Entry]\nType=Link\nHidden=true\nName=Link\n"),
         {false, true, u"Link"_qs, QString(), QString()}},
        {"OverTheSizeLimitIsEmpty", write("huge.desktop", huge), {}},
        {"AFifoIsEmptyAndDoesNotBlock", fifo, {}},
        {"MissingIsEmpty", root.filePath(QStringLiteral("missing.desktop")), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const DesktopEntryIndex::Entry got = DesktopEntryIndex::read(row.path);
        // Each field is compared on its own so a failure names the field that differs.
        EXPECT_EQ(got.application, row.want.application);
        EXPECT_EQ(got.hidden, row.want.hidden);
        EXPECT_EQ(got.name, row.want.name);
        EXPECT_EQ(got.exec, row.want.exec);
        EXPECT_EQ(got.icon, row.want.icon);
    }
}

// The id that comes with a program's name is that of the entry that gave the
// name: an entry in a subfolder has its folder in its id.
TEST(DesktopEntryIndexIds, TheIdComesFromTheEntryThatNamedTheProgram) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("applications"));
    const QString program = root.filePath(QStringLiteral("tool"));
    const auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(program, "#!/bin/sh\n");
    // An entry in a subfolder; its expected id joins folder and file name with '-', "vendor-tool".
    write(folder + QStringLiteral("/vendor/tool.desktop"),
          entry("Vendor Tool", QFile::encodeName(program)));
    write(folder + QStringLiteral("/zz-later.desktop"),
          entry("Later Tool", QFile::encodeName(program)));
    // No program folders are needed, since both Exec values are absolute paths.
    const DesktopEntryIndex index({folder}, {});
    // Both entries in the one folder name the same program; the nested one is the one expected to
    // name it, and idFor must agree with it.
    EXPECT_EQ(index.nameFor(program), std::optional<QString>(u"Vendor Tool"_qs));
    EXPECT_EQ(index.idFor(program), std::optional<QString>(u"vendor-tool"_qs));
    // A path that no entry names has neither a name nor an id.
    EXPECT_EQ(index.idFor(root.filePath(QStringLiteral("other"))), std::nullopt);
}

// The user's application folder is the one of the home and profile given,
// whatever this process's $HOME and $XDG_DATA_HOME say; the system's follow
// it.
TEST(DesktopEntryIndexFolders, TheUsersFolderComesFromTheHomeAndProfileGiven) {
    // The profile's XDG data home: unset or relative falls back to "<home>/.local/share", an
    // absolute value is used as it is, and "/applications" is appended in each case.
    const struct {
        const char* name;
        QString xdgDataHome; // the profile's value
        QString first;
    } rows[] = {
        {"unset", QString(), "/home/ana/.local/share/applications"},
        {"relative", "data", "/home/ana/.local/share/applications"},
        {"absolute", "/srv/ana-data", "/srv/ana-data/applications"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The home is passed in, so the result must not depend on the process's own environment.
        const QStringList folders = DesktopEntryIndex::applicationFolders(
            u"/home/ana"_qs, Platform::forLinux().withXdgDataHome(row.xdgDataHome));
        // At least the user's folder plus one system folder.
        ASSERT_GE(folders.size(), 2);
        EXPECT_EQ(folders.front(), row.first);
        // Only the first folder may lie under the given home; every later one is a system folder.
        for (const QString& folder : folders.mid(1))
            EXPECT_FALSE(folder.startsWith(u"/home/ana"_qs)) << folder.toStdString();
    }
}
