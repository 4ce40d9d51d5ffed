#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// $TMPDIR counts only as an absolute folder that can be written into; any
// other value gives /tmp, never an empty or relative text.
TEST(TemporaryFolder, FallsBackToTmpUnlessTmpdirIsUsable) {
    QTemporaryDir temp;
    const QString dir = temp.path();
    QFile file(dir + "/a-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(dir, dir + "/link"));
    const struct {
        const char* name;
        QString tmpdir;
        QString expected;
    } cases[] = {
        {"Unset", QString(), "/tmp"},
        {"Relative", "tmp", "/tmp"},
        {"DotSlash", "./", "/tmp"},
        {"Missing", dir + "/missing", "/tmp"},
        {"AFile", dir + "/a-file", "/tmp"},
        {"Usable", dir, dir},
        {"TrailingSlashes", dir + "//", dir},
        {"ThroughALink", dir + "/link", dir + "/link"},
        {"Root", "/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temporaryFolderFor(c.tmpdir), c.expected) << c.name;
    EXPECT_EQ(temporaryFolderIn({"A=1", "TMPDIR=relative"}), "/tmp");
    EXPECT_EQ(temporaryFolderIn({"TMPDIR=/nowhere", "TMPDIR=" + dir}), dir);
    EXPECT_EQ(temporaryFolderIn({}), "/tmp");
    EXPECT_TRUE(temporaryFolder().startsWith('/'));
}

// A folder this process can't write into is not usable (as nobody: root may
// write anywhere).
TEST(TemporaryFolder, ReadOnlyFolderIsNotUsable) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    QTemporaryDir temp;
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0500), 0);
    EXPECT_EQ(temporaryFolderFor(temp.path()), "/tmp");
    ::chmod(QFile::encodeName(temp.path()).constData(), 0700);
}

} // namespace
} // namespace qm
