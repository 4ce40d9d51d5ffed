/*
 * Tests writeFileAtomically. It must create missing parent folders with mode 0700 and the file
 * with mode 0600, replace the whole content of an existing file, leave no temporary file behind,
 * and write empty data as an empty file. When a write fails, it must throw Error and keep the old
 * file's content. One test forks a child under another user and runs only as root.
 */
#include "support/AtomicFile.h"

#include "support/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// A missing or unreadable file yields the "<missing>" marker, so it never equals expected content,
// including empty content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Keeps only the permission bits, including setuid, setgid and sticky, and drops the file type. If
// stat fails, the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, CreatesPrivateFolderAndFile) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/a/b";
    const QString path = folder + "/history.json";
    writeFileAtomically(path, "[]");
    EXPECT_EQ(readAll(path), QByteArray("[]"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(temp.path() + "/a"), 0700u);
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/f.json";
    // A long first write followed by a short one shows that the file is replaced whole: exactly
    // "short" must remain, with no tail of x's.
    writeFileAtomically(path, QByteArray(100000, 'x'));
    writeFileAtomically(path, "short");
    EXPECT_EQ(readAll(path), QByteArray("short"));
    // Hidden entries are listed too, so a dot-named temporary file left over would make the list
    // longer than one entry.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"f.json"});
}

TEST(AtomicFile, EmptyDataGivesAnEmptyFile) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/welcome-done";
    writeFileAtomically(path, QByteArrayView());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/f.json";
    writeFileAtomically(path, "old");
    // Root ignores folder permissions, so make the write fail another way:
    // the target is a folder that can't be replaced by a file.
    const QString blocked = temp.path() + "/blocked";
    QDir().mkpath(blocked + "/inside");
    EXPECT_THROW(writeFileAtomically(blocked, "new"), Error);
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.json"});
}

// The temp folder is set to 0755 while owned by root, so another user can enter it but cannot
// create files in it. The child exits with 2 if it cannot drop its ids, 0 if the write succeeds
// and 1 if it throws Error, and the parent requires exit code 1 with the old content unchanged.
TEST(AtomicFile, ReadOnlyFolderAsAnotherUserKeepsTheOldFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to user nobody";
    QTemporaryDir temp;
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    const QString path = temp.path() + "/f.json";
    writeFileAtomically(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // A child as nobody tries the write; the folder belongs to root.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        try {
            writeFileAtomically(path, "new");
            ::_exit(0);
        } catch (const Error&) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write as nobody should have failed";
    EXPECT_EQ(readAll(path), QByteArray("old"));
}

// A path whose parent is a regular file cannot be created, so the call must throw instead of
// writing.
TEST(AtomicFile, PathThroughAFileFails) {
    QTemporaryDir temp;
    writeFileAtomically(temp.path() + "/plain", "x");
    EXPECT_THROW(writeFileAtomically(temp.path() + "/plain/child.json", "y"), Error);
}

} // namespace
