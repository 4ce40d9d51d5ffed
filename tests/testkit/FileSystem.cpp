/*
 * Thin test helpers over lstat and symlink, using Qt's file-name encoding for paths.
 */
#include "testkit/FileSystem.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

void makeLink(const QString& target, const QString& link) {
    // ASSERT_EQ returns only from makeLink, so the calling test keeps running after the failure.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0)
        << link.toStdString();
}

} // namespace qm::test
