/*
 * Exercises TrashMover in a fake Linux home with the Trash under .local/share/Trash and a file
 * outside the home that no move may touch. Each test builds a mover from the fixture's home, its
 * Trash and a clock fixed at kDeletedAt, calls moveToTrash, then inspects files/ and info/
 * directly. It checks the returned name, the moved bytes, the .trashinfo record and the folder
 * modes, and that every refusal leaves both folders empty. Rows cover taken names, links in the
 * item or its parents, paths outside the home, a Trash reached through the item, a Trash on
 * another file system, and relative home or Trash paths.
 */
#include "platform/TrashMover.h"

#include "support/Error.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::FakeHome;
using test::exists;
using test::makeLink;

namespace {

// Lists hidden and system entries too, sorted by name, so an emptiness check also catches
// dotfiles.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file yields a marker text, so it can never pass for an empty file's
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The settable clock reports this time, so each record's DeletionDate line can be compared
// exactly.
const QDateTime kDeletedAt(QDate(2026, 3, 4), QTime(5, 6, 7));

class TrashMoverTest : public testing::Test {
protected:
    // Deletes the whole Trash after the fake home is built, so every test sees the mover create or
    // find only what the test itself puts there.
    TrashMoverTest() : fake(FakeHome::Layout::Linux) {
        home = fake.home();
        trash = home + QStringLiteral("/.local/share/Trash");
        outside = fake.root() + QStringLiteral("/outside");
        FakeHome::writeFile(outside + QStringLiteral("/precious.txt"), 100);
        // Start from an empty Trash.
        QDir(trash).removeRecursively();
    }

    // Builds a fresh mover from the fixture's state on each call; tests pass ComponentWise to
    // cover the other resolution mode.
    TrashMover mover(Resolution resolution = Resolution::Automatic) const {
        return TrashMover(home, trash, clock, resolution);
    }

    QString files() const { return trash + QStringLiteral("/files"); }
    QString info() const { return trash + QStringLiteral("/info"); }

    FakeHome fake;
    test::SettableClock clock{kDeletedAt};
    QString home;
    QString trash;
    QString outside;
};

TEST_F(TrashMoverTest, MovesTheItemAndWritesItsRecord) {
    const QString item = home + QStringLiteral("/Documents/Notes 50% ü#.txt");
    FakeHome::writeText(item, "keep me");

    // The return value is the name under files/, here the item's own name because the Trash is
    // empty.
    EXPECT_EQ(mover().moveToTrash(item), QStringLiteral("Notes 50% ü#.txt"));

    EXPECT_FALSE(exists(item));
    EXPECT_EQ(readBytes(files() + QStringLiteral("/Notes 50% ü#.txt")), "keep me");
    // Path is the absolute original path, percent-encoded byte by byte: in the file name a space
    // becomes %20, % becomes %25, the two UTF-8 bytes of ü become %C3%BC and # becomes %23. The
    // expected home part escapes only its spaces.
    EXPECT_EQ(readBytes(info() + QStringLiteral("/Notes 50% ü#.txt.trashinfo")),
              "[Trash Info]\nPath=" + QFile::encodeName(home).replace(" ", "%20") +
                  "/Documents/Notes%2050%25%20%C3%BC%23.txt\n"
                  "DeletionDate=2026-03-04T05:06:07\n");
}

TEST_F(TrashMoverTest, MakesAMissingTrashPrivate) {
    // Removing .local removes Trash, files and info together, so the mover must create all three.
    QDir(home + QStringLiteral("/.local")).removeRecursively();
    const QString folder = home + QStringLiteral("/Pictures");
    ASSERT_EQ(mover().moveToTrash(folder), QStringLiteral("Pictures"));
    EXPECT_TRUE(QFileInfo(files() + QStringLiteral("/Pictures/photo.jpg")).isFile());
    for (const QString& made : {trash, files(), info()}) {
        struct stat state {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &state), 0) << made.toStdString();
        // The 07777 mask keeps the setuid, setgid and sticky bits as well, so only plain
        // owner-only 0700 passes.
        EXPECT_EQ(state.st_mode & 07777, 0700u) << made.toStdString();
    }
}

// Numbered names put " N" before the last extension, starting at 2; a dotfile such as .profile or
// a folder gets the number at the end.
TEST_F(TrashMoverTest, TakenNamesGetTheNextFreeNumberedName) {
    struct Row {
        const char* name;
        QString item;              // below the home
        QStringList takenFiles;    // already in files/
        QStringList takenRecords;  // records without an item
        QStringList danglingLinks; // links in files/ pointing nowhere
        QString expected;
    };
    const std::vector<Row> rows = {
        {"free", QStringLiteral("a.txt"), {}, {}, {}, QStringLiteral("a.txt")},
        {"taken once",
         QStringLiteral("a.txt"),
         {QStringLiteral("a.txt")},
         {},
         {},
         QStringLiteral("a 2.txt")},
        {"taken twice",
         QStringLiteral("a.txt"),
         {QStringLiteral("a.txt"), QStringLiteral("a 2.txt")},
         {},
         {},
         QStringLiteral("a 3.txt")},
        {"record left behind",
         QStringLiteral("a.txt"),
         {},
         {QStringLiteral("a.txt")},
         {},
         QStringLiteral("a 2.txt")},
        {"dangling link",
         QStringLiteral("a.txt"),
         {},
         {},
         {QStringLiteral("a.txt")},
         QStringLiteral("a 2.txt")},
        {"hidden file",
         QStringLiteral(".profile"),
         {QStringLiteral(".profile")},
         {},
         {},
         QStringLiteral(".profile 2")},
        {"folder",
         QStringLiteral("build"),
         {QStringLiteral("build")},
         {},
         {},
         QStringLiteral("build 2")},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh Trash with files/ and info/ in place, so leftovers from
        // earlier rows can't shift the numbering.
        QDir(trash).removeRecursively();
        QDir().mkpath(files());
        QDir().mkpath(info());
        for (const QString& name : row.takenFiles)
            FakeHome::writeText(files() + u'/' + name, "old " + name.toUtf8());
        for (const QString& name : row.takenRecords)
            FakeHome::writeText(info() + u'/' + name + QStringLiteral(".trashinfo"), "old");
        // A dangling link still takes its name, so finding a free name must not depend on
        // following links.
        for (const QString& name : row.danglingLinks)
            makeLink(QStringLiteral("/nonexistent"), files() + u'/' + name);
        const QString item = home + QStringLiteral("/work/") + row.item;
        FakeHome::writeText(item, "new");

        EXPECT_EQ(mover().moveToTrash(item), row.expected) << row.name;

        EXPECT_EQ(readBytes(files() + u'/' + row.expected), "new") << row.name;
        EXPECT_TRUE(exists(info() + u'/' + row.expected + QStringLiteral(".trashinfo")))
            << row.name;
        // A taken name is skipped, never overwritten: old items and records keep their contents.
        for (const QString& name : row.takenFiles)
            EXPECT_EQ(readBytes(files() + u'/' + name), "old " + name.toUtf8()) << row.name;
        for (const QString& name : row.takenRecords)
            EXPECT_EQ(readBytes(info() + u'/' + name + QStringLiteral(".trashinfo")), "old")
                << row.name;
    }
}

// A .cache that is a link to a folder outside makes the item's path look as if it lies inside the
// home. Both resolution modes must refuse it and write neither an item nor a record.
TEST_F(TrashMoverTest, ALinkedParentNeverLetsAMoveReachOutside) {
    QDir(home + QStringLiteral("/.cache")).removeRecursively();
    makeLink(outside, home + QStringLiteral("/.cache"));
    for (const Resolution resolution : {Resolution::Automatic, Resolution::ComponentWise}) {
        EXPECT_THROW(mover(resolution).moveToTrash(home + QStringLiteral("/.cache/precious.txt")),
                     Error);
        EXPECT_TRUE(exists(outside + QStringLiteral("/precious.txt")));
        EXPECT_TRUE(entriesOf(files()).isEmpty());
        EXPECT_TRUE(entriesOf(info()).isEmpty());
    }
}

TEST_F(TrashMoverTest, ALinkIsMovedAsALink) {
    const QString link = home + QStringLiteral("/shortcut");
    // The link points at the outside file; moving the link must leave its target in place.
    makeLink(outside + QStringLiteral("/precious.txt"), link);
    EXPECT_EQ(mover().moveToTrash(link), QStringLiteral("shortcut"));
    EXPECT_TRUE(QFileInfo(files() + QStringLiteral("/shortcut")).isSymLink());
    EXPECT_TRUE(exists(outside + QStringLiteral("/precious.txt")));
}

TEST_F(TrashMoverTest, RefusesWhatItMayNotMoveAndLeavesNoRecord) {
    struct Row {
        const char* name;
        QString path;
        QString why;
    };
    // Every refusal message carries its own reason as well as the shared "couldn't be moved to the
    // Trash" text.
    const std::vector<Row> rows = {
        {"missing", home + QStringLiteral("/nothing"), QStringLiteral("No such file")},
        {"outside the home", outside + QStringLiteral("/precious.txt"),
         QStringLiteral("isn't inside your home folder")},
        {"the home itself", home, QStringLiteral("isn't inside your home folder")},
        {"climbing out", home + QStringLiteral("/../../outside/precious.txt"),
         QStringLiteral("plain path")},
        {"relative", QStringLiteral("Documents/notes.txt"),
         QStringLiteral("isn't inside your home folder")},
        {"holding the Trash", home + QStringLiteral("/.local"),
         QStringLiteral("holds the Trash itself")},
    };
    for (const Row& row : rows) {
        try {
            mover().moveToTrash(row.path);
            // Reaching this line means no Error was thrown; the row still goes on to check that
            // the Trash is empty.
            ADD_FAILURE() << row.name << ": moved";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(row.why))
                << row.name << ": " << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("couldn't be moved to the Trash")))
                << row.name;
        }
        EXPECT_TRUE(entriesOf(files()).isEmpty()) << row.name;
        EXPECT_TRUE(entriesOf(info()).isEmpty()) << row.name;
    }
    // After all rows, neither the outside file nor a file in the home has been removed.
    EXPECT_TRUE(exists(outside + QStringLiteral("/precious.txt")));
    EXPECT_TRUE(exists(home + QStringLiteral("/Documents/notes.txt")));
}

TEST_F(TrashMoverTest, AFailedMoveTakesItsRecordAway) {
    // The Trash's parent is reached through a link into the folder being
    // moved, so the text check can't see it and the move itself fails.
    const QString box = home + QStringLiteral("/box");
    FakeHome::writeText(box + QStringLiteral("/Trash/info/.keep"), "");
    const QString linkedParent = fake.root() + QStringLiteral("/linked-box");
    makeLink(box, linkedParent);
    // The mover's Trash path runs through linked-box, a link to box, so as text it lies outside
    // box even though on disk it is box/Trash.
    const TrashMover viaLink(home, linkedParent + QStringLiteral("/Trash"), clock);

    try {
        viaLink.moveToTrash(box);
        ADD_FAILURE() << "moved";
    } catch (const Error& error) {
        // Refused by the move itself, after the record was made.
        EXPECT_TRUE(error.message().contains(QStringLiteral("or it holds the Trash")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(box).isDir());
    // Only the existing .keep remains: the record written before the failed move has been taken
    // away, and nothing reached files/.
    EXPECT_EQ(entriesOf(box + QStringLiteral("/Trash/info")), QStringList{".keep"});
    EXPECT_TRUE(entriesOf(box + QStringLiteral("/Trash/files")).isEmpty());
}

TEST_F(TrashMoverTest, AMoveToAnotherFileSystemIsRefusedNotCopied) {
    struct stat homeState {};
    ASSERT_EQ(::stat(QFile::encodeName(home).constData(), &homeState), 0);
    QString otherTop;
    // Takes the first writable candidate whose device differs from the home's, so the Trash lands
    // on another file system.
    for (const QString& candidate : {QStringLiteral("/dev/shm"), QDir::tempPath()}) {
        struct stat state {};
        if (::stat(QFile::encodeName(candidate).constData(), &state) == 0 &&
            state.st_dev != homeState.st_dev && ::access(QFile::encodeName(candidate), W_OK) == 0) {
            otherTop = candidate;
            break;
        }
    }
    if (otherTop.isEmpty())
        GTEST_SKIP() << "no writable folder on another file system";
    // QTemporaryDir fills in the XXXXXX with a unique suffix and removes the folder when it goes
    // out of scope.
    QTemporaryDir other(otherTop + QStringLiteral("/qm-trash-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString otherTrash = other.path() + QStringLiteral("/Trash");
    const TrashMover away(home, otherTrash, clock);

    try {
        away.moveToTrash(home + QStringLiteral("/Documents"));
        ADD_FAILURE() << "moved";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("another file system")))
            << error.message().toStdString();
    }
    // The refused move must leave no copy: the original stays, and the other Trash holds nothing.
    EXPECT_TRUE(exists(home + QStringLiteral("/Documents/notes.txt")));
    EXPECT_TRUE(entriesOf(otherTrash + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(entriesOf(otherTrash + QStringLiteral("/info")).isEmpty());
}

TEST_F(TrashMoverTest, ARelativeTrashOrHomeNeverReachesTheWorkingDirectory) {
    const QString workdir = fake.root() + QStringLiteral("/workdir");
    ASSERT_TRUE(QDir().mkpath(workdir));
    const QString before = QDir::currentPath();
    // With the working directory set to an empty folder, anything a relative Trash or home creates
    // would show up there.
    ASSERT_TRUE(QDir::setCurrent(workdir));
    const QString item = home + QStringLiteral("/Documents/notes.txt");
    EXPECT_THROW(TrashMover(home, QStringLiteral("Trash"), clock).moveToTrash(item), Error);
    EXPECT_THROW(TrashMover(QStringLiteral("home/alice"), trash, clock).moveToTrash(item), Error);
    // Restored before the checks, so later tests don't run from workdir.
    QDir::setCurrent(before);
    EXPECT_TRUE(entriesOf(workdir).isEmpty());
    EXPECT_TRUE(exists(item));
}

} // namespace
