/*
 * Builds a fake home in which some entries are left to root and the rest are handed to uid
 * kNobody, then reruns the disabled child test under that user. The child tries to empty a mixed
 * cache and the Trash, and opens a second Trash it cannot read. Afterwards the parent checks that
 * only what could not be removed stays, along with its Trash info record and its directorysizes
 * line. The child learns the home only through QM_CHILD_HOME, which the parent sets in
 * ChildCase.environment.
 */
#include "cleanup/PartialDeletion.h"
#include "cleanup/SafeRemoval.h"
#include "cleanup/TrashService.h"
#include "testkit/ChildCase.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::ChildCase;
using qm::test::FakeHome;

namespace {

// Used as both owner and group by giveToNobody, matching the user the child runs as.
constexpr uid_t kNobody = 65534;

// Hidden and system entries count too, and sorting by name keeps the comparisons with a
// QStringList independent of directory order.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened yields a fixed marker rather than empty bytes, so a missing file
// fails the comparison with a readable value.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// lchown changes a link itself, not what it points to. An ASSERT here returns only from this
// helper, so the caller goes on with the next path.
void giveToNobody(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0)
        << path.toStdString();
}

// As nobody, in a home where one folder of a cache and one entry of the Trash
// belong to root, and a second Trash is root's alone.
TEST(CleanupRemovalChild, DISABLED_AsNobody) {
    const QString home = qEnvironmentVariable("QM_CHILD_HOME");
    try {
        // The root-owned locked folder makes emptying throw PartialDeletion. Reaching ADD_FAILURE
        // means everything went, locked/file included.
        emptyFolder(home, home + QStringLiteral("/.cache/mixed"), Platform::forLinux());
        ADD_FAILURE() << "emptied";
    } catch (const PartialDeletion& partial) {
        EXPECT_TRUE(partial.firstError().message().contains(QStringLiteral("locked/file")))
            << partial.firstError().message().toStdString();
    }

    const QString trash = home + QStringLiteral("/.local/share/Trash");
    // Measured before emptying, because gonedir is gone afterwards. The bytes emptying reports
    // must match this one entry only.
    const std::int64_t goneBytes =
        TrashService::allocatedSize(trash + QStringLiteral("/files/gonedir"));
    ASSERT_GT(goneBytes, 0);
    // The removed entry is gonedir and the failed one is locked; the nullopt checked at 62 is what
    // empty() gives for a Trash it cannot open.
    const std::optional<TrashService::EmptyResult> result =
        TrashService(Platform::forLinux(), trash).empty();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->removed, 1);
    EXPECT_EQ(result->failed, 1);
    EXPECT_EQ(result->bytes, goneBytes);

    // closed-trash/files is mode 0700 and is never handed over, so the child can list nothing
    // there and both calls give nullopt.
    const TrashService closed(Platform::forLinux(), home + QStringLiteral("/closed-trash"));
    EXPECT_EQ(closed.contents(), std::nullopt);
    EXPECT_EQ(closed.empty(), std::nullopt);
}

TEST(CleanupRemovalAsNobody, WhatCannotBeRemovedStaysWithItsRecord) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString h = fake.home();
    const QString mixed = h + QStringLiteral("/.cache/mixed");
    FakeHome::writeFile(mixed + QStringLiteral("/a"), 10);
    FakeHome::writeFile(mixed + QStringLiteral("/locked/file"), 10);

    const QString trash = h + QStringLiteral("/.local/share/Trash");
    // Clears the layout's own Trash so that exactly the two entries written below exist.
    QDir(trash).removeRecursively();
    FakeHome::writeFile(trash + QStringLiteral("/files/gonedir/x"), 9000);
    FakeHome::writeFile(trash + QStringLiteral("/files/locked/y"), 9000);
    FakeHome::writeText(trash + QStringLiteral("/info/gonedir.trashinfo"), "[Trash Info]\n");
    FakeHome::writeText(trash + QStringLiteral("/info/locked.trashinfo"), "[Trash Info]\n");
    // One line per entry; after the run only the locked entry's line may remain.
    FakeHome::writeText(trash + QStringLiteral("/directorysizes"),
                        "8192 1700000000 gonedir\n8192 1700000000 locked\n");
    FakeHome::writeFile(h + QStringLiteral("/closed-trash/files/z"), 10);
    ASSERT_EQ(
        ::chmod(QFile::encodeName(h + QStringLiteral("/closed-trash/files")).constData(), 0700), 0);
    // Only root can change owners. The paths not listed (mixed/locked, Trash files/locked and its
    // info record, closed-trash) stay root's.
    if (::geteuid() == 0) {
        for (const QString& path :
             {mixed, mixed + QStringLiteral("/a"), trash, trash + QStringLiteral("/files"),
              trash + QStringLiteral("/info"), trash + QStringLiteral("/directorysizes"),
              trash + QStringLiteral("/files/gonedir"), trash + QStringLiteral("/files/gonedir/x")})
            giveToNobody(path);
    }

    // Runs the disabled test by its full name in a child process; reachable lets it see the fake
    // root.
    QM_RUN_CHILD_CASE(run,
                      ChildCase{.test = QStringLiteral("CleanupRemovalChild.DISABLED_AsNobody"),
                                .as = ChildCase::As::Nobody,
                                .environment = {QStringLiteral("QM_CHILD_HOME=") + h},
                                .reachable = {fake.root()}});
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    EXPECT_EQ(entriesOf(mixed), QStringList{"locked"});
    EXPECT_EQ(entriesOf(trash + QStringLiteral("/files")), QStringList{"locked"});
    // locked.trashinfo stays even though nobody owns the info folder: a record is kept while its
    // entry stays.
    EXPECT_EQ(entriesOf(trash + QStringLiteral("/info")), QStringList{"locked.trashinfo"});
    EXPECT_EQ(readBytes(trash + QStringLiteral("/directorysizes")), "8192 1700000000 locked\n");
    EXPECT_TRUE(QFile::exists(h + QStringLiteral("/closed-trash/files/z")));
}

} // namespace
