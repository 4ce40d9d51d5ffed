/*
 * Builds small trees with known block use for tests of size measuring. Each named entry of
 * measureTrees receives a top path and an outside folder, creates its files there, and returns the
 * paths whose blocks removing top would free; blocksOf sums such a list. Files that keep a name
 * outside top are left out, a file with two names inside is listed once, and a symbolic link
 * counts as the link, not its target.
 */
#include "testkit/MeasureTrees.h"

#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

namespace {

constexpr std::int64_t KiB = 1024;

void folder(const QString& path) {
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot make " + path.toStdString());
}

} // namespace

// Makes a second name for the same file, creating the new name's folder first; both must be on one
// file system.
void hardLink(const QString& path, const QString& name) {
    folder(QFileInfo(name).absolutePath());
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) != 0)
        throw std::runtime_error("cannot link " + name.toStdString());
}

// Adds st_blocks × 512 for each path through lstat; any unreadable path throws, and an empty list
// gives 0.
std::int64_t blocksOf(const QStringList& paths) {
    std::int64_t total = 0;
    for (const QString& path : paths) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            throw std::runtime_error("cannot read " + path.toStdString());
        total += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    return total;
}

const std::vector<MeasureTree>& measureTrees() {
    // Built once on first call and shared by every caller after.
    static const std::vector<MeasureTree> trees = {
        {"FilesAndFolders",
         [](const QString& top, const QString&) {
             FakeHome::writeFile(top + "/a", 40 * KiB);
             FakeHome::writeFile(top + "/sub/b", 5000);
             folder(top + "/sub/empty");
             return QStringList{top, top + "/a", top + "/sub", top + "/sub/b", top + "/sub/empty"};
         }},
        {"ASecondNameInside",
         [](const QString& top, const QString&) {
             FakeHome::writeFile(top + "/video", 400 * KiB);
             // The second name lives inside top, so the file is listed once through "video".
             hardLink(top + "/video", top + "/sub/video again");
             return QStringList{top, top + "/video", top + "/sub"};
         }},
        {"ASecondNameOutside",
         [](const QString& top, const QString& outside) {
             FakeHome::writeFile(top + "/video", 400 * KiB);
             // The outside name keeps the video's blocks, so only top and the note are listed.
             hardLink(top + "/video", outside + "/video kept");
             FakeHome::writeFile(top + "/note", 8 * KiB);
             return QStringList{top, top + "/note"};
         }},
        {"LinksIntoAnObjectStore",
         [](const QString& top, const QString& outside) {
             // The three files are hard links to objects outside, so only the folders are listed;
             // "files/lib/a.so" becomes object "files-lib-a.so".
             QStringList freed{top, top + "/files", top + "/files/lib"};
             for (const char* name : {"files/bin", "files/lib/a.so", "files/lib/b.so"}) {
                 const QString object =
                     outside + "/objects/" + QString::fromLatin1(name).replace(u'/', u'-');
                 FakeHome::writeFile(object, 64 * KiB);
                 hardLink(object, top + "/" + QString::fromLatin1(name));
             }
             return freed;
         }},
        {"SparseFiles",
         [](const QString& top, const QString&) {
             // 512 MiB long but written as a hole, so it takes almost no blocks.
             FakeHome::writeSparse(top + "/disk.img", 512 * 1024 * KiB);
             FakeHome::writeFile(top + "/small", 100);
             return QStringList{top, top + "/disk.img", top + "/small"};
         }},
        {"ALinkToSomethingBig",
         [](const QString& top, const QString& outside) {
             FakeHome::writeFile(outside + "/big", 256 * KiB);
             folder(top);
             // QFile::link makes a symbolic link, whose own blocks are all that top holds.
             if (!QFile::link(outside + "/big", top + "/big"))
                 throw std::runtime_error("cannot link");
             return QStringList{top, top + "/big"};
         }},
        {"AFileAlone",
         [](const QString& top, const QString&) {
             // Here top is itself a file, not a folder.
             FakeHome::writeFile(top, 72 * KiB);
             return QStringList{top};
         }},
        {"AFileWithANameOutside",
         [](const QString& top, const QString& outside) {
             FakeHome::writeFile(top, 72 * KiB);
             // The outside name keeps every block, so nothing would be freed and the list is
             // empty.
             hardLink(top, outside + "/same file");
             return QStringList{};
         }},
    };
    return trees;
}

} // namespace qm::test
