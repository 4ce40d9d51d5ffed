/*
 * Tests emptyFolder and removeItem on a fake home. A folder is emptied but kept, an item that is
 * already gone is reported with false, and a folder that cannot be listed is a plain Error rather
 * than a PartialDeletion. When a removal for good meets a store file or the user's own work, at
 * any depth and in any letter case, it keeps those files and the folders holding them, removes the
 * rest, and throws a PartialDeletion saying what stayed. Control cases show everything going when
 * no such name is present.
 */
#include "cleanup/SafeRemoval.h"

#include "cleanup/PartialDeletion.h"
#include "platform/Platform.h"
#include "testkit/FakeHome.h"
#include "testkit/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qm;
using qm::test::FakeHome;
using test::exists;

namespace {

TEST(SafeRemoval, EmptiesAFolderAndKeepsIt) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString npm = fake.home() + QStringLiteral("/.npm");
    ASSERT_TRUE(QFileInfo(npm).isDir());

    // emptyFolder takes the home first and the target second, and must not throw when nothing is
    // kept.
    EXPECT_NO_THROW(emptyFolder(fake.home(), npm, Platform::forLinux()));
    EXPECT_TRUE(QFileInfo(npm).isDir());
    EXPECT_TRUE(QDir(npm).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Emptying an empty folder is no error.
    EXPECT_NO_THROW(emptyFolder(fake.home(), npm, Platform::forLinux()));
}

// PartialDeletion is caught first so that a partial deletion is reported as such and not taken as
// a plain Error. The message must name the folder that could not be listed.
TEST(SafeRemoval, AFolderThatCannotBeListedIsAPlainError) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString missing = fake.home() + QStringLiteral("/no-such-folder");
    try {
        emptyFolder(fake.home(), missing, Platform::forLinux());
        ADD_FAILURE() << "no error";
    } catch (const PartialDeletion&) {
        ADD_FAILURE() << "a listing error is not a partial deletion";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("no-such-folder")))
            << error.message().toStdString();
    }
}

TEST(SafeRemoval, RemovesAnItemAndSaysWhenItWasAlreadyGone) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString gradle = fake.home() + QStringLiteral("/.gradle");
    // true means the item was removed, false that it was already gone. Asking to remove the home
    // itself throws Error.
    EXPECT_TRUE(removeItem(fake.home(), gradle, Platform::forLinux()));
    EXPECT_FALSE(exists(gradle));
    EXPECT_FALSE(removeItem(fake.home(), gradle, Platform::forLinux()));
    EXPECT_THROW(removeItem(fake.home(), fake.home(), Platform::forLinux()), Error);
}

// A removal for good keeps each store file and each piece of the user's own
// work it meets, at any depth and in any letter case, with the folders on
// the way; the rest goes, and the partial removal says what stayed and why.
TEST(SafeRemoval, StoresAndTheUsersOwnWorkStayWithWhatHoldsThem) {
    // Paths in kept are relative to the cache. A null message means several files were kept and
    // only the summary wording is checked.
    const struct {
        const char* name;
        QStringList kept; // inside the cache
        const char* message;
    } cases[] = {
        {"a store file deep down",
         {"l2/l3/l4/l5/Passwords.KDBX"},
         "\u201c%1/l2/l3/l4/l5/Passwords.KDBX\u201d was kept, with the folders that hold it: its "
         "name marks a store of KeePass, which is never deleted for good."},
        {"a sign-in five levels down",
         {"a/b/c/d/e/Auth.JSON"},
         "\u201c%1/a/b/c/d/e/Auth.JSON\u201d was kept, with the folders that hold it: its name "
         "marks work of your own (an autosave, a draft, a history, a login or the like), which "
         "is never deleted for good."},
        {"autosaves, local history and a calendar",
         {"Autosaves/unsaved-1.xopp", "p/LOCALHISTORY/x/y", "cal/Work.Ics"},
         nullptr},
    };
    // Each case gets a fresh fake home, so files kept by one case do not meet the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeHome fake(FakeHome::Layout::Linux);
        const QString cache = fake.home() + QStringLiteral("/.cache/app");
        // Siblings sit beside the kept files (l2/l3/other.bin, a/b/c/d/e/f.bin), so keeping is per
        // file and not per folder.
        const QStringList gone = {"blob", "thumbs/t1.png", "l2/l3/other.bin", "a/b/c/d/e/f.bin",
                                  "p/q/r.bin"};
        for (const QStringList* list : {&gone, &c.kept})
            for (const QString& file : *list)
                FakeHome::writeFile(cache + u'/' + file, 10);
        try {
            // Every case keeps at least one file, so emptying must throw. The third case keeps
            // three files, which gives "and 2 more were kept".
            emptyFolder(fake.home(), cache, Platform::forLinux());
            ADD_FAILURE() << "nothing said what stayed";
        } catch (const PartialDeletion& partial) {
            if (c.message)
                EXPECT_EQ(partial.message(), QString::fromUtf8(c.message).arg(cache));
            else
                EXPECT_TRUE(partial.message().contains(QStringLiteral("and 2 more were kept")))
                    << partial.message().toStdString();
        }
        for (const QString& file : c.kept)
            EXPECT_TRUE(exists(cache + u'/' + file)) << file.toStdString();
        for (const QString& file : gone)
            EXPECT_FALSE(exists(cache + u'/' + file)) << file.toStdString();
        // thumbs held only a removed file, so the folder itself goes too.
        EXPECT_FALSE(exists(cache + QStringLiteral("/thumbs")));

        // Removed as one item, the cache itself stays as what holds them.
        FakeHome::writeFile(cache + QStringLiteral("/blob"), 10);
        EXPECT_THROW(removeItem(fake.home(), cache, Platform::forLinux()), PartialDeletion);
        // removeItem throws PartialDeletion here yet has already deleted blob.
        EXPECT_FALSE(exists(cache + QStringLiteral("/blob")));
        for (const QString& file : c.kept)
            EXPECT_TRUE(exists(cache + u'/' + file)) << file.toStdString();
    }
}

// Controls: a cache without such names goes whole; a profile without the
// tables keeps nothing.
TEST(SafeRemoval, WithoutSuchNamesEverythingGoes) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString cache = fake.home() + QStringLiteral("/.cache/plain");
    // Names that merely contain history or autosave are not kept, so removeItem removes the whole
    // cache and returns true.
    FakeHome::writeFile(cache + QStringLiteral("/a/b/c/history.bin"), 10);
    FakeHome::writeFile(cache + QStringLiteral("/autosave.tmp"), 10);
    EXPECT_TRUE(removeItem(fake.home(), cache, Platform::forLinux()));
    EXPECT_FALSE(exists(cache));
    FakeHome::writeFile(cache + QStringLiteral("/vault.kdbx"), 10);
    // On the macOS platform a .kdbx file goes with the rest, while on Linux the .KDBX file above
    // was kept.
    EXPECT_TRUE(removeItem(fake.home(), cache, Platform::forMacOS()));
    EXPECT_FALSE(exists(cache));
}

TEST(SafeRemoval, APartialDeletionCarriesTheFirstError) {
    // Built from one error, the partial deletion reports that error both as firstError and as its
    // own message.
    const PartialDeletion partial(Error(QStringLiteral("first")));
    EXPECT_EQ(partial.firstError().message(), QStringLiteral("first"));
    EXPECT_EQ(partial.message(), QStringLiteral("first"));
}

} // namespace
