#include "SharedScan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm::test {

namespace {

// Read whole into a home's fingerprint up to this size; of a bigger file, its
// start (the scanner reads no more of one).
constexpr qsizetype kWholeFileBytes = 4 * 1024 * 1024;
constexpr qsizetype kStartBytes = 64 * 1024;

// A report to reuse and the folder of the home it was made of.
struct Kept {
    QByteArray root;     // the fake home's folder, as the paths given to the scanner begin
    QByteArray realRoot; // the same with every link resolved
    QByteArray report;
};

struct Folder {
    QByteArray root;
    QByteArray realRoot;
};

Folder folderOf(const FakeHome& home) {
    const QByteArray root = QFile::encodeName(home.root());
    const QString real = QFileInfo(home.root()).canonicalFilePath();
    return {root, real.isEmpty() ? root : QFile::encodeName(real)};
}

// The report's paths moved from the folder it was made in to `to`'s. Each
// form goes through a marker no JSON text holds, so a folder whose path holds
// the other's is never replaced twice.
QByteArray moved(QByteArray report, const Kept& from, const Folder& to) {
    const QByteArray rootMark("\x01root\x01");
    const QByteArray realMark("\x01real\x01");
    if (from.realRoot.size() > from.root.size()) {
        report.replace(from.realRoot, realMark);
        report.replace(from.root, rootMark);
    } else {
        report.replace(from.root, rootMark);
        report.replace(from.realRoot, realMark);
    }
    return report.replace(rootMark, to.root).replace(realMark, to.realRoot);
}

// Text with the home's folder taken out, in either form.
QByteArray neutral(QByteArray text, const Folder& folder) {
    text.replace(folder.realRoot, "\x01real\x01");
    return text.replace(folder.root, "\x01root\x01");
}

QByteArray daysAgo(time_t then, time_t now) {
    return QByteArray::number(static_cast<qint64>(now - then) / 86400);
}

// A file's bytes as the fingerprint takes them, without touching its access
// time (the scanner reports when an app was last opened).
std::optional<QByteArray> contentOf(const QByteArray& path, const struct stat& info) {
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME | O_NONBLOCK);
    bool restore = false;
    if (fd < 0 && errno == EPERM) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        restore = true;
    }
    if (fd < 0)
        return std::nullopt;
    const qsizetype wanted =
        info.st_size <= kWholeFileBytes ? static_cast<qsizetype>(info.st_size) : kStartBytes;
    QByteArray bytes(wanted, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(wanted - done));
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    if (restore) {
        const timespec times[2] = {info.st_atim, {0, UTIME_OMIT}};
        (void)::futimens(fd, times);
    }
    ::close(fd);
    return bytes;
}

// One line per entry of the tree at `path` (itself included): its path from
// the home's folder and what the scanner could see of it.
void describeTree(const QByteArray& path, const Folder& folder, time_t now,
                  std::vector<QByteArray>& lines) {
    struct stat info {};
    const QByteArray relative = path.mid(folder.root.size());
    if (::lstat(path.constData(), &info) != 0) {
        lines.push_back(relative + "\tmissing");
        return;
    }
    QByteArray line = relative + '\t' + QByteArray::number(info.st_mode, 8) + '\t' +
                      QByteArray::number(info.st_uid) + '\t' + QByteArray::number(info.st_gid) +
                      '\t' + QByteArray::number(static_cast<qint64>(info.st_blocks)) + '\t' +
                      daysAgo(info.st_mtim.tv_sec, now) + '\t' + daysAgo(info.st_atim.tv_sec, now);
    if (!S_ISDIR(info.st_mode))
        line += '\t' + QByteArray::number(static_cast<qint64>(info.st_size)) + '\t' +
                QByteArray::number(static_cast<qint64>(info.st_nlink));
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
        target.truncate(n < 0 ? 0 : n);
        line += '\t' + neutral(target, folder);
    } else if (S_ISREG(info.st_mode)) {
        const std::optional<QByteArray> content = contentOf(path, info);
        line += '\t' + (content ? QCryptographicHash::hash(neutral(*content, folder),
                                                           QCryptographicHash::Sha256)
                                      .toHex()
                                : QByteArray("unreadable"));
    }
    lines.push_back(line);
    if (!S_ISDIR(info.st_mode))
        return;
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        lines.push_back(relative + "\tunlisted");
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names)
        describeTree(path + '/' + name, folder, now, lines);
}

// Every file of the scanner, once per process: a change to any of them is
// another scanner.
QByteArray scannerFingerprint() {
    static const QByteArray made = [] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const QString folder = QFileInfo(scanScriptPath()).absolutePath();
        std::vector<QString> files;
        const QDir top(folder);
        const std::function<void(const QString&)> collect = [&](const QString& at) {
            const QDir dir(at);
            for (const QFileInfo& entry :
                 dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (entry.isDir() && !entry.isSymLink())
                    collect(entry.filePath());
                else
                    files.push_back(entry.filePath());
            }
        };
        collect(folder);
        std::sort(files.begin(), files.end());
        for (const QString& path : files) {
            QFile file(path);
            hash.addData(top.relativeFilePath(path).toUtf8() + '\n');
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
            hash.addData("\n");
        }
        return hash.result().toHex();
    }();
    return made;
}

// What makes two scans of homes alike: the scanner, and the home and system
// trees the scanner reads.
QByteArray fingerprint(const FakeHome& home, const Folder& folder) {
    const time_t now = std::time(nullptr);
    std::vector<QByteArray> lines;
    lines.push_back(home.layout() == FakeHome::Layout::Linux ? "linux" : "mac");
    lines.push_back(QByteArray("uid\t") + QByteArray::number(::geteuid()));
    for (const QString& top : {home.home(), home.sysroot()}) {
        const QByteArray path = QFile::encodeName(top);
        if (!path.startsWith(folder.root + '/'))
            return {}; // not a FakeHome's own layout: never shared
        describeTree(path, folder, now, lines);
    }
    std::sort(lines.begin() + 2, lines.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(scannerFingerprint() + '\n');
    for (const QByteArray& line : lines)
        hash.addData(line + '\n');
    return hash.result().toHex();
}

FakeHomeScan writeReport(const QByteArray& report, const QString& out) {
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit())
        return {false, {}, "cannot write " + QFile::encodeName(out)};
    return {true, report, {}};
}

// The test run's folder of reports, or nothing.
QString sharedFolder() {
    const char* folder = std::getenv("QM_SHARED_SCANS");
    return folder && *folder ? QFile::decodeName(folder) : QString();
}

// A report kept in the shared folder: the root, the resolved root, the report.
std::optional<Kept> readShared(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Kept kept;
    kept.root = file.readLine().chopped(1);
    kept.realRoot = file.readLine().chopped(1);
    kept.report = file.readAll();
    if (kept.root.isEmpty() || kept.realRoot.isEmpty() || kept.report.isEmpty())
        return std::nullopt;
    return kept;
}

void writeShared(const QString& path, const Kept& kept) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(kept.root + '\n' + kept.realRoot + '\n' + kept.report);
        (void)file.commit();
    }
}

// Holds another test process off the same report while one is made.
class SharedLock {
public:
    explicit SharedLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SharedLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing lets the lock go
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

FakeHomeScan scanFakeHomeAfresh(const FakeHome& home, const QString& out) {
    QFile::remove(out);
    const Subprocess::Result run =
        runScanScript({"--out", out, "--home", home.home()}, home.sysroot());
    if (!run.exit || !run.exit->succeeded())
        return {false, {}, run.error.isEmpty() ? QByteArray("the scanner did not end") : run.error};
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, "no report at " + QFile::encodeName(out)};
    return {true, file.readAll(), {}};
}

FakeHomeScan scanFakeHome(const FakeHome& home, const QString& out) {
    static std::mutex lock;
    static QHash<QByteArray, Kept> kept;
    const std::lock_guard guard(lock);

    const Folder folder = folderOf(home);
    const QByteArray key = fingerprint(home, folder);
    if (key.isEmpty())
        return scanFakeHomeAfresh(home, out);
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return writeReport(moved(found->report, *found, folder), out);

    const QString shared = sharedFolder();
    std::optional<SharedLock> held;
    const QString sharedFile = shared + u'/' + QString::fromLatin1(key) + QStringLiteral(".report");
    if (!shared.isEmpty() && QDir().mkpath(shared)) {
        held.emplace(shared + u'/' + QString::fromLatin1(key) + QStringLiteral(".lock"));
        if (const std::optional<Kept> other = readShared(sharedFile)) {
            kept.insert(key, *other);
            return writeReport(moved(other->report, *other, folder), out);
        }
    }
    FakeHomeScan scan = scanFakeHomeAfresh(home, out);
    if (!scan.ok)
        return scan;
    const Kept made{folder.root, folder.realRoot, scan.report};
    kept.insert(key, made);
    if (held)
        writeShared(sharedFile, made);
    return scan;
}

} // namespace qm::test
