/*
 * Chooses the temporary folder from a TMPDIR value, read from this process or from a given
 * environment list, falling back to "/tmp" whenever the value fails isUsableFolder.
 */
#include "platform/TemporaryFolder.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

bool isUsableFolder(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat follows links, so a link to a folder passes; access checks with the real user and group
    // ids.
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(name.constData(), W_OK | X_OK) == 0;
}

QString temporaryFolderFor(const QString& tmpdir) {
    if (isUsableFolder(tmpdir)) {
        QString folder = tmpdir;
        // Trailing slashes go but a lone "/" stays: "/var/tmp//" becomes "/var/tmp".
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    }
    return QStringLiteral("/tmp");
}

QString temporaryFolderIn(const QStringList& environment) {
    static const QString kName = QStringLiteral("TMPDIR=");
    QString value;
    for (const QString& entry : environment) {
        // An entry "TMPDIR" without "=" never matches; with no entry the empty value leads to
        // "/tmp".
        if (entry.startsWith(kName))
            value = entry.mid(kName.size()); // the last one wins, as in getenv's copies
    }
    return temporaryFolderFor(value);
}

QString temporaryFolder() {
    return temporaryFolderFor(qEnvironmentVariable("TMPDIR"));
}

} // namespace qm
