/*
 * Checks removal and Trash moves where the process may not touch everything. Each case builds a
 * fake home in this process. It then reruns one child test in a separate process, either as nobody
 * or in its own mount namespace, passing the home through QM_CHILD_HOME. The child checks the
 * reports and errors, and the parent then checks what is left on disk. The DISABLED_ prefix keeps
 * the child halves out of an ordinary run.
 */
#include "platform/DescriptorRemover.h"
#include "platform/TrashMover.h"
#include "support/Error.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qm;
using qm::test::ChildCase;
using qm::test::FakeHome;
using test::exists;

namespace {

// The user and group ID given to files when the child must be able to change them.
constexpr uid_t kNobody = 65534;

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lchown changes a link itself rather than its target. It needs root, so callers only use it when
// running as root.
void giveToNobody(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0)
        << path.toStdString();
}

// Set by the parent through ChildCase's environment.
QString childHome() {
    return qEnvironmentVariable("QM_CHILD_HOME");
}

// --- Child halves: each runs in its own process, set up by a case below. ---

// As nobody: empties a folder in which one subfolder belongs to root.
TEST(RemovalChild, DISABLED_EmptyAsNobody) {
    const QString home = childHome();
    const QString folder = home + QStringLiteral("/.cache/mixed");
    // The parent gave the folder, a, sub and sub/c to nobody but left locked to root, so
    // locked/file cannot be unlinked. Removal goes on past that failure, counts the three entries
    // it did remove, and keeps the first error and its path.
    const RemovalReport report = DescriptorRemover(home).empty(folder);
    EXPECT_TRUE(report.partial());
    EXPECT_EQ(report.firstError, EACCES);
    EXPECT_EQ(report.firstErrorPath, QFile::encodeName(folder + QStringLiteral("/locked/file")));
    EXPECT_EQ(report.removed, 3); // a, sub/c and sub
    EXPECT_TRUE(report.errorText().contains(QStringLiteral("locked/file")));
}

// As nobody: the move into the Trash fails after the record was made.
TEST(RemovalChild, DISABLED_TrashFromAFolderNobodyMayNotChange) {
    const QString home = childHome();
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    EXPECT_THROW(TrashMover(home, trash, test::SettableClock())
                     .moveToTrash(home + QStringLiteral("/.cache/root-owned/file")),
                 Error);
    // Both folders being empty shows that the record made before the failed move was taken back.
    EXPECT_TRUE(entriesOf(trash + QStringLiteral("/info")).isEmpty());
    EXPECT_TRUE(entriesOf(trash + QStringLiteral("/files")).isEmpty());
}

// In its own mount namespace, with another folder bound at junk/mnt.
TEST(RemovalChild, DISABLED_BindMountInside) {
    const QString home = childHome();
    const QString junk = home + QStringLiteral("/junk");
    ASSERT_TRUE(exists(junk + QStringLiteral("/mnt/precious.txt"))) << "the bind mount is missing";

    // Emptying stops at the mount point with EXDEV but still removes the other three entries,
    // leaving mnt and its content.
    const RemovalReport emptied = DescriptorRemover(home).empty(junk);
    EXPECT_EQ(emptied.firstError, EXDEV);
    EXPECT_EQ(emptied.firstErrorPath, QFile::encodeName(junk + QStringLiteral("/mnt")));
    EXPECT_EQ(emptied.removed, 3); // a.bin, deep/b.bin and deep
    EXPECT_TRUE(emptied.partial());
    EXPECT_EQ(entriesOf(junk), QStringList{"mnt"});
    EXPECT_TRUE(exists(junk + QStringLiteral("/mnt/precious.txt")));

    // Removing the mount point directly is refused the same way.
    const RemovalReport mountPoint = DescriptorRemover(home).remove(junk + QStringLiteral("/mnt"));
    EXPECT_EQ(mountPoint.firstError, EXDEV);
    EXPECT_TRUE(exists(junk + QStringLiteral("/mnt/precious.txt")));

    // A move out of the bound folder crosses a mount: refused, record gone.
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    // The move must throw; reaching ADD_FAILURE means it did not.
    try {
        TrashMover(home, trash, test::SettableClock())
            .moveToTrash(junk + QStringLiteral("/mnt/precious.txt"));
        ADD_FAILURE() << "moved";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("another file system")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(entriesOf(trash + QStringLiteral("/info")).isEmpty());
    EXPECT_TRUE(exists(junk + QStringLiteral("/mnt/precious.txt")));
}

// --- The cases. ---

TEST(RemovalAsNobody, AnEntryThatCannotBeRemovedGivesAPartialResult) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString mixed = fake.home() + QStringLiteral("/.cache/mixed");
    FakeHome::writeFile(mixed + QStringLiteral("/a"), 10);
    FakeHome::writeFile(mixed + QStringLiteral("/sub/c"), 10);
    FakeHome::writeFile(mixed + QStringLiteral("/locked/file"), 10);
    // Only root can hand files to nobody; locked and its file stay root's.
    if (::geteuid() == 0) {
        for (const QString& path :
             {mixed, mixed + QStringLiteral("/a"), mixed + QStringLiteral("/sub"),
              mixed + QStringLiteral("/sub/c")})
            giveToNobody(path);
    }

    QM_RUN_CHILD_CASE(run,
                      ChildCase{.test = QStringLiteral("RemovalChild.DISABLED_EmptyAsNobody"),
                                .as = ChildCase::As::Nobody,
                                .environment = {QStringLiteral("QM_CHILD_HOME=") + fake.home()},
                                .reachable = {fake.root()}});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    EXPECT_EQ(entriesOf(mixed), QStringList{"locked"});
    EXPECT_TRUE(exists(mixed + QStringLiteral("/locked/file")));
}

TEST(RemovalAsNobody, AMoveThatFailsLeavesNoRecord) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString trash = fake.home() + QStringLiteral("/.local/share/Trash");
    // The Trash is rebuilt empty, with its files and info folders, so the child starts with no
    // records.
    QDir(trash).removeRecursively();
    for (const char* folder : {"", "/files", "/info"})
        ASSERT_TRUE(QDir().mkpath(trash + QString::fromLatin1(folder)));
    // root-owned is never handed to nobody, so the child may not change that folder.
    FakeHome::writeFile(fake.home() + QStringLiteral("/.cache/root-owned/file"), 10);
    if (::geteuid() == 0) {
        for (const char* folder : {"", "/files", "/info"})
            giveToNobody(trash + QString::fromLatin1(folder));
    }

    QM_RUN_CHILD_CASE(
        run, ChildCase{
                 .test = QStringLiteral("RemovalChild.DISABLED_TrashFromAFolderNobodyMayNotChange"),
                 .as = ChildCase::As::Nobody,
                 .environment = {QStringLiteral("QM_CHILD_HOME=") + fake.home()},
                 .reachable = {fake.root()}});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    // The failed move left the file in place.
    EXPECT_TRUE(exists(fake.home() + QStringLiteral("/.cache/root-owned/file")));
}

TEST(RemovalInMountNamespace, ABindMountInsideIsNeverEntered) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString junk = fake.home() + QStringLiteral("/junk");
    FakeHome::writeFile(junk + QStringLiteral("/a.bin"), 10);
    FakeHome::writeFile(junk + QStringLiteral("/deep/b.bin"), 10);
    ASSERT_TRUE(QDir().mkpath(junk + QStringLiteral("/mnt")));
    // outside lies under the fake root but not in the home. The child's mount script binds it onto
    // junk/mnt inside the child's own namespace.
    const QString outside = fake.root() + QStringLiteral("/outside");
    FakeHome::writeFile(outside + QStringLiteral("/precious.txt"), 10);
    QDir(fake.home() + QStringLiteral("/.local/share/Trash")).removeRecursively();

    QM_RUN_CHILD_CASE(run,
                      ChildCase{.test = QStringLiteral("RemovalChild.DISABLED_BindMountInside"),
                                .as = ChildCase::As::OwnMountNamespace,
                                .environment = {QStringLiteral("QM_CHILD_HOME=") + fake.home()},
                                .mountScript = QStringLiteral("mount --bind '%1' '%2'")
                                                   .arg(outside, junk + QStringLiteral("/mnt"))});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    // Nothing of the bound folder was removed through the mount.
    EXPECT_TRUE(exists(outside + QStringLiteral("/precious.txt")));
}

} // namespace
