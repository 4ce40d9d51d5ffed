/*
 * Writes files by way of a temporary file and a rename, using POSIX calls relative to an open
 * folder descriptor, and creates missing folders with owner-only access. writeFileAtomically makes
 * sure the folder exists, opens it, and hands over to writeFileAtomicallyIn, which names, fills,
 * syncs and renames the temporary. FileDescriptor closes a descriptor when it leaves scope unless
 * it was released, and every failure becomes a qm::Error built by systemMessage.
 */
#include "support/AtomicFile.h"

#include "support/ErrnoText.h"
#include "support/Error.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

QString systemMessage(const QString& what, const QString& path, int error) {
    return QStringLiteral("%1 \u201c%2\u201d: %3")
        .arg(what, path, QString::fromLocal8Bit(errnoText(error).c_str()));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor skips close; this is used where the result of close must
    // be checked.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

void makePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    // An existing path ends the recursion: any folder is accepted whatever its mode, and anything
    // else is reported as ENOTDIR.
    if (::stat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return;
        throw Error(systemMessage(QStringLiteral("Couldn't create the folder"), folder, ENOTDIR));
    }
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !parent.isEmpty())
        makePrivateFolder(parent);
    // EEXIST is tolerated because the folder may appear between the stat and the mkdir.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(systemMessage(QStringLiteral("Couldn't create the folder"), folder, errno));
}

void writeFileAtomically(const QString& path, QByteArrayView data) {
    const QFileInfo target(path);
    const QString folder = target.path();
    makePrivateFolder(folder);
    const int folderFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        throw Error(systemMessage(QStringLiteral("Couldn't write"), path, errno));
    const FileDescriptor held(folderFd);
    writeFileAtomicallyIn(held.get(), QFile::encodeName(target.fileName()), data, path);
}

void writeFileAtomicallyIn(int folderFd, const QByteArray& name, QByteArrayView data,
                           const QString& shownPath) {
    QByteArray tempName;
    int fd = -1;
    // Hidden names built from the target and 16 hex digits of a random number. A clash (EEXIST)
    // tries a new name, up to 16 tries; any other error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempName = '.' + name + '.' +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                       .rightJustified(16, '0') +
                   ".tmp";
        fd = ::openat(folderFd, tempName.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw Error(systemMessage(QStringLiteral("Couldn't write"), shownPath, errno));

    FileDescriptor file(fd);
    // Unlinks by name inside the held folder before throwing; the guard then closes the descriptor
    // if it is still open.
    auto fail = [&](int error) {
        ::unlinkat(folderFd, tempName.constData(), 0);
        throw Error(systemMessage(QStringLiteral("Couldn't write"), shownPath, error));
    };
    const char* bytes = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(file.get(), bytes, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes += written;
        left -= written;
    }
    if (::fsync(file.get()) != 0)
        fail(errno);
    // release hands the descriptor to this close, so a failing close is reported and the guard
    // never closes it a second time.
    if (::close(file.release()) != 0)
        fail(errno);
    if (::renameat(folderFd, tempName.constData(), folderFd, name.constData()) != 0)
        fail(errno);

    // Make the rename itself durable; a failure here no longer loses data.
    ::fsync(folderFd);
}

} // namespace qm
