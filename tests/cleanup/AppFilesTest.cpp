/*
 * Tests AppFiles, which keeps a cleanup history, a set of ignored paths, a welcome marker and a
 * copy of the last scan report in one data folder. Each fixture test builds AppFiles over a folder
 * two levels below a fresh temporary directory, so a save must create both levels. The tests check
 * bytes, modes and folder listings on disk. Parameterised cases store malformed or missing files
 * and expect empty reads with the files left as they were. The read-only case runs the disabled
 * writer test in a child process, as nobody when root, first against a read-only folder and then a
 * writable one.
 */
#include "cleanup/AppFiles.h"

#include "testkit/ChildCase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace qm;

namespace {

// The child half of the read-only test (run as nobody when we are root):
// performs every write into the folder named by the environment.
TEST(AppFilesChild, DISABLED_Writer) {
    // The folder comes from the environment because this body runs only in the child that
    // runWriter describes; without the variable the assertion fails the child.
    const char* folder = std::getenv("QM_APPFILES_WRITER_FOLDER");
    ASSERT_TRUE(folder);
    const AppFiles files(QString::fromLocal8Bit(folder));
    CleanupRecord record = CleanupRecord::make(
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
        {{u"new"_qs, u"New"_qs, u""_qs, 1, CleanupItem::Disposal::deleteForGood(),
          CleanupRecord::Outcome::done()}});
    // Each write below targets the same folder. In the read-only run each must leave the parent's
    // older file intact, and in the writable run each must replace it.
    files.saveHistory({record}, files.historyFile());
    files.saveIgnored({u"/home/a/new"_qs});
    files.markWelcomeDone();
    files.keepLastScan(QString::fromLocal8Bit(std::getenv("QM_APPFILES_WRITER_REPORT")));
}

// A file that cannot be opened reads as a marker text rather than as empty bytes, so a missing
// file never passes an expectation of an empty file such as the welcome marker.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Yields 0 when stat fails, which never equals an expected mode such as 0700. It keeps only the
// permission, set-id and sticky bits.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Hidden entries are listed too, so a leftover dot file makes a listing comparison fail. Sorting
// by name keeps comparisons with fixed lists stable.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The two entries cover a finished deletion and a tool run that only partly succeeded. The day is
// the only thing that differs, so sampleRecord(2) and sampleRecord(1) are distinct records.
CleanupRecord sampleRecord(int day) {
    return CleanupRecord::make(
        QDateTime(QDate(2025, 3, day), QTime(9, 30, 0), QTimeZone::utc()),
        {{u"known:/home/a/.cache/x"_qs, u"X cache"_qs, u"~/.cache/x"_qs, 123,
          CleanupItem::Disposal::deleteForGood(), CleanupRecord::Outcome::done()},
         {u"uninstall:/opt/y"_qs, u"Y"_qs, u"/opt/y"_qs, 45,
          CleanupItem::Disposal::runTool(u"brew.uninstall"_qs, QStringList{u"y"_qs}),
          CleanupRecord::Outcome::partly(u"Couldn't remove “cfg”."_qs)}});
}

class AppFilesTest : public testing::Test {
protected:
    QTemporaryDir temp;
    // Neither data nor the last folder exists until something is saved, so a save has to create
    // both levels; the test below checks that each ends at mode 0700.
    QString folder() const { return temp.path() + u"/data/Quillmoor"_qs; }
    // A fresh AppFiles is built on every call, so each read in a test goes through a new object
    // over the same folder.
    AppFiles files() const { return AppFiles(folder()); }
};

TEST_F(AppFilesTest, HistoryRoundTripsThroughAPrivateFolder) {
    const QList<CleanupRecord> history{sampleRecord(2), sampleRecord(1)};
    files().saveHistory(history, files().historyFile());

    EXPECT_EQ(modeOf(temp.path() + u"/data"_qs), 0700u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(files().historyFile()), 0600u);
    // The history is given newest first and must read back in the same order. The text check pins
    // two-space indentation and a UTC date ending in Z, and the listing shows that no other file
    // was left in the folder.
    EXPECT_EQ(files().readHistory(), history);
    const QByteArray text = readBytes(files().historyFile());
    EXPECT_TRUE(text.startsWith("[\n  {\n    \"date\": \"2025-03-02T09:30:00Z\",\n"))
        << text.toStdString();
    EXPECT_EQ(entriesOf(folder()), QStringList{u"history.json"_qs});
}

TEST_F(AppFilesTest, IgnoredPathsAreSortedByScalarValues) {
    // An empty set is written compactly as "[]", while a non-empty set is indented with one path
    // per line.
    files().saveIgnored({});
    EXPECT_EQ(readBytes(files().ignoredFile()), "[]");

    const QSet<QString> paths{u"/Users/a/a"_qs, u"/Users/a/B"_qs, u"/Users/a/\uFF01"_qs,
                              u"/Users/a/\U0001F600"_qs};
    files().saveIgnored(paths);
    // The order is by code point: "B" (0x42) comes before "a" (0x61), and U+FF01 comes before
    // U+1F600, although in UTF-16 the emoji's leading surrogate 0xD83D would sort before 0xFF01.
    // The expected bytes are the UTF-8 form of each path.
    EXPECT_EQ(readBytes(files().ignoredFile()),
              QByteArray("[\n  \"/Users/a/B\",\n  \"/Users/a/a\",\n  \"/Users/a/\xEF\xBC\x81\",\n"
                         "  \"/Users/a/\xF0\x9F\x98\x80\"\n]"));
    EXPECT_EQ(files().readIgnored(), paths);
}

TEST_F(AppFilesTest, WelcomeMarkerIsAnEmptyFileOrAnyFolder) {
    EXPECT_FALSE(files().isWelcomeDone());
    files().markWelcomeDone();
    EXPECT_TRUE(files().isWelcomeDone());
    // The marker must be an empty file; readBytes would give its marker text if nothing were
    // there.
    EXPECT_EQ(readBytes(files().welcomeFile()), QByteArray());

    QFile::remove(files().welcomeFile());
    // A folder standing at the marker's path also counts as done.
    ASSERT_TRUE(QDir().mkpath(files().welcomeFile()));
    EXPECT_TRUE(files().isWelcomeDone());
}

TEST_F(AppFilesTest, LastScanIsAPrivateCopyAndAVanishedSourceLeavesNone) {
    const QString report = temp.path() + u"/report.json"_qs;
    // The unknown key and the accented note must both survive, because the kept copy is compared
    // byte for byte with the source.
    const QByteArray bytes("{\"notes\": [\"caf\xC3\xA9\"], \"future_key\": 1}\n");
    writeBytes(report, bytes);

    files().keepLastScan(report);
    EXPECT_EQ(readBytes(files().lastScanFile()), bytes);
    ASSERT_TRUE(files().readLastScan().has_value());
    EXPECT_EQ(files().readLastScan()->notes, (std::vector<QString>{u"café"_qs}));
    EXPECT_EQ(modeOf(files().lastScanFile()), 0600u);

    // A report whose notes are not a list is still copied, yet reading the copy gives no value.
    writeBytes(report, "{\"notes\": \"not a list\"}");
    files().keepLastScan(report);
    EXPECT_TRUE(QFile::exists(files().lastScanFile()));
    EXPECT_FALSE(files().readLastScan().has_value());

    // Once the source is gone, keeping the last scan removes the old copy, and the folder ends up
    // empty.
    QFile::remove(report);
    files().keepLastScan(report);
    EXPECT_FALSE(QFile::exists(files().lastScanFile()));
    EXPECT_FALSE(files().readLastScan().has_value());
    EXPECT_TRUE(entriesOf(folder()).isEmpty());
}

// U+FEFF at the start of a text is part of it: without it a path names another
// file.
TEST_F(AppFilesTest, InitialFeffSurvivesHistoryAndIgnoredList) {
    const QString feff(QChar(0xFEFF));
    const QList<CleanupRecord> history{
        CleanupRecord::make(QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()),
                            {{u"known:"_qs + feff + u"/home/a/x"_qs, feff + u"Notes"_qs,
                              feff + u"~/x"_qs, 1, CleanupItem::Disposal::moveToTrash(),
                              CleanupRecord::Outcome::failed(feff + u"Kept"_qs)}})};
    files().saveHistory(history, files().historyFile());
    EXPECT_EQ(files().readHistory(), history);

    const QSet<QString> ignored{feff + u"/home/a/x"_qs, u"/home/a/x"_qs};
    files().saveIgnored(ignored);
    EXPECT_EQ(files().readIgnored(), ignored);

    // Written escaped by another program, and after a mark before the document.
    writeBytes(files().ignoredFile(), "\xef\xbb\xbf[\"\\ufeff/home/a/y\"]");
    EXPECT_EQ(files().readIgnored(), QSet<QString>{feff + u"/home/a/y"_qs});
}

TEST_F(AppFilesTest, HistoryBytesAreDecidedFromTheWrittenNumber) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto historyWithBytes = [](const char* bytes) {
        return QByteArray(R"([{"id":"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6",)"
                          R"("date":"2025-03-01T09:30:00Z","entries":[{"itemID":"i","name":"n",)"
                          R"("detail":"d","disposal":{"moveToTrash":{}},"outcome":{"done":{}},)"
                          R"("bytes":)") +
               bytes + "}]}]";
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so a read through a double
    // would give 9007199254740992. The exact expected value shows the count is taken from the
    // written digits, and a ".0" fraction is accepted.
    writeBytes(files().historyFile(), historyWithBytes("9007199254740993.0"));
    ASSERT_EQ(files().readHistory().size(), 1);
    EXPECT_EQ(files().readHistory().at(0).entries.at(0).bytes, 9007199254740993);
    // A fraction that is not zero makes the whole history unreadable, so the read is empty.
    writeBytes(files().historyFile(), historyWithBytes("1.0000000000000000001"));
    EXPECT_TRUE(files().readHistory().isEmpty());
}

TEST_F(AppFilesTest, LastScanOver256MegabytesIsNotRead) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        QFile file(files().lastScanFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        ASSERT_TRUE(file.resize(ScanReport::kMaxBytes + 1)); // sparse: costs no space
    }
    // One byte over ScanReport::kMaxBytes is refused. Shrinking the same file to its first two
    // bytes, "{}", makes it readable, so only the size decides.
    EXPECT_FALSE(files().readLastScan().has_value());
    ASSERT_TRUE(QFile::resize(files().lastScanFile(), 2));
    EXPECT_TRUE(files().readLastScan().has_value());
}

TEST_F(AppFilesTest, ForHomeFollowsTheDataFolderOfTheProfile) {
    // On Linux the folder is the given XDG data home plus the program's folder name, and it is
    // created private on the first save. On macOS it sits under the home's Library/Application
    // Support.
    const AppFiles linux = AppFiles::forHome(
        u"/home/alice"_qs, Platform::forLinux().withXdgDataHome(temp.path() + u"/xdg"_qs));

    EXPECT_EQ(linux.folder(), temp.path() + u"/xdg/Quillmoor"_qs);
    linux.saveIgnored({u"/home/alice/x"_qs});
    EXPECT_EQ(modeOf(linux.folder()), 0700u);
    EXPECT_EQ(linux.readIgnored(), QSet<QString>{u"/home/alice/x"_qs});
    EXPECT_EQ(AppFiles::forHome(u"/Users/bob"_qs, Platform::forMacOS()).folder(),
              u"/Users/bob/Library/Application Support/Quillmoor"_qs);
}

struct StoredCase {
    const char* name;
    const char* history;
    const char* ignored;
};

class UnreadableFiles : public AppFilesTest, public testing::WithParamInterface<StoredCase> {};

// Each case writes raw bytes, where nullptr means no file at all. It then expects both reads to be
// empty and each file's bytes to be unchanged, so a failed read never rewrites or removes what is
// stored.
TEST_P(UnreadableFiles, ReadAsEmptyAndStayUntouched) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const StoredCase& stored = GetParam();
    if (stored.history)
        writeBytes(files().historyFile(), stored.history);
    if (stored.ignored)
        writeBytes(files().ignoredFile(), stored.ignored);

    EXPECT_TRUE(files().readHistory().isEmpty());
    EXPECT_TRUE(files().readIgnored().isEmpty());
    if (stored.history) {
        EXPECT_EQ(readBytes(files().historyFile()), stored.history);
    }
    if (stored.ignored) {
        EXPECT_EQ(readBytes(files().ignoredFile()), stored.ignored);
    }
}

// In OneBadElement the first history record and the string "/a" are valid. Still, one bad date or
// one number makes the whole list read as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFiles,
    testing::Values(
        StoredCase{"Missing", nullptr, nullptr}, StoredCase{"Empty", "", ""},
        StoredCase{"NotJson", "[{\"id\":", "[\"/a\","},
        StoredCase{"WrongShape", "{}", "{\"/a\": true}"},
        StoredCase{
            "OneBadElement",
            R"([{"id":"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F6","date":"2025-03-01T09:30:00Z","entries":[]},)"
            R"({"id":"0F8E4A2C-1B3D-4C5E-9F60-A1B2C3D4E5F7","date":"yesterday","entries":[]}])",
            R"(["/a", 1])"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder at each file's path reads as an empty history, an empty ignored set and no last scan.
TEST_F(AppFilesTest, FilesThatAreFoldersReadAsEmpty) {
    ASSERT_TRUE(QDir().mkpath(files().historyFile()));
    ASSERT_TRUE(QDir().mkpath(files().ignoredFile()));
    ASSERT_TRUE(QDir().mkpath(files().lastScanFile()));
    EXPECT_TRUE(files().readHistory().isEmpty());
    EXPECT_TRUE(files().readIgnored().isEmpty());
    EXPECT_FALSE(files().readLastScan().has_value());
}

// The writer above as a child case.
test::ChildCase runWriter(const QString& folder, const QString& report) {
    // The child case names the disabled writer test and passes the folder and report paths through
    // the child's environment.
    return {.test = u"AppFilesChild.DISABLED_Writer"_qs,
            .as = test::ChildCase::As::NobodyWhenRoot,
            .environment = {u"QM_APPFILES_WRITER_FOLDER="_qs + folder,
                            u"QM_APPFILES_WRITER_REPORT="_qs + report}};
}

// Hands a path to uid and gid 65534 only when running as root, so the writer running as nobody
// owns what it tries to replace; otherwise ownership stays as it is.
void giveToNobody(const QString& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
}

TEST_F(AppFilesTest, AReadOnlyDataFolderKeepsTheOldFilesWhole) {
    // The writer may run as nobody: it needs to reach the folder and read the report.
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
    const QString report = temp.path() + u"/report.json"_qs;
    writeBytes(report, "{\"new\": true}");
    ASSERT_EQ(::chmod(QFile::encodeName(report).constData(), 0644), 0);

    // The parent writes the old files before any permission change. The welcome marker is not
    // made, so isWelcomeDone can turn true only through the child.
    files().saveHistory({sampleRecord(1)}, files().historyFile());
    files().saveIgnored({u"/home/a/old"_qs});
    writeBytes(files().lastScanFile(), "{\"old\": true}");
    // The data level must be traversable by a child running as another user.
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path() + u"/data"_qs).constData(), 0755), 0);
    const QStringList names = entriesOf(folder());
    for (const QString& name : names)
        giveToNobody(folder() + u'/' + name);
    giveToNobody(folder());
    const QByteArray oldHistory = readBytes(files().historyFile());
    const QByteArray oldIgnored = readBytes(files().ignoredFile());

    // Only the folder loses write permission; the files keep theirs. So the checks below require
    // that no save changes an existing file or adds an entry while it cannot write in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0555), 0);
    QM_RUN_CHILD_CASE(readOnly, runWriter(folder(), report));
    // The child must still pass, so each failed write in the writer ends without a failing
    // assertion.
    ASSERT_TRUE(readOnly.passed()) << readOnly.output.toStdString();
    EXPECT_EQ(readBytes(files().historyFile()), oldHistory);
    EXPECT_EQ(readBytes(files().ignoredFile()), oldIgnored);
    EXPECT_EQ(readBytes(files().lastScanFile()), "{\"old\": true}");
    EXPECT_FALSE(files().isWelcomeDone());
    // A listing identical to the earlier one means no new or leftover file was added.
    EXPECT_EQ(entriesOf(folder()), names);

    // The same writer in a writable folder replaces every file.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0700), 0);
    QM_RUN_CHILD_CASE(writable, runWriter(folder(), report));
    ASSERT_TRUE(writable.passed()) << writable.output.toStdString();
    // value(0) yields a default record on an empty list instead of asserting, so an unreadable
    // history fails the comparison rather than the run.
    EXPECT_EQ(files().readHistory().value(0).entries.value(0).itemID, u"new"_qs);
    EXPECT_EQ(files().readIgnored(), QSet<QString>{u"/home/a/new"_qs});
    EXPECT_EQ(readBytes(files().lastScanFile()), "{\"new\": true}");
    EXPECT_TRUE(files().isWelcomeDone());
}

} // namespace
