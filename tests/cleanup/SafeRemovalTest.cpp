#include "cleanup/SafeRemoval.h"

#include "cleanup/PartialDeletion.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::FakeHome;

namespace {

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

TEST(SafeRemoval, EmptiesAFolderAndKeepsIt) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString npm = fake.home() + QStringLiteral("/.npm");
    ASSERT_TRUE(QFileInfo(npm).isDir());

    EXPECT_NO_THROW(emptyFolder(fake.home(), npm));
    EXPECT_TRUE(QFileInfo(npm).isDir());
    EXPECT_TRUE(QDir(npm).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Emptying an empty folder is no error.
    EXPECT_NO_THROW(emptyFolder(fake.home(), npm));
}

TEST(SafeRemoval, AFolderThatCannotBeListedIsAPlainError) {
    const FakeHome fake(FakeHome::Layout::Linux);
    const QString missing = fake.home() + QStringLiteral("/no-such-folder");
    try {
        emptyFolder(fake.home(), missing);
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
    EXPECT_TRUE(removeItem(fake.home(), gradle));
    EXPECT_FALSE(exists(gradle));
    EXPECT_FALSE(removeItem(fake.home(), gradle));
    EXPECT_THROW(removeItem(fake.home(), fake.home()), Error);
}

TEST(SafeRemoval, APartialDeletionCarriesTheFirstError) {
    const PartialDeletion partial(Error(QStringLiteral("first")));
    EXPECT_EQ(partial.firstError().message(), QStringLiteral("first"));
    EXPECT_EQ(partial.message(), QStringLiteral("first"));
}

} // namespace
