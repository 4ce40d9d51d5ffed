// Times the measure a Flatpak's uninstall takes of the whole user
// installation, once before and once after the uninstall. The installation is
// made in the given folder in a Flatpak's shape: an object store of files,
// each with a second name in a deployed tree (so every file is looked up by
// device and inode), in 256 store folders. Prints the fastest and median of
// the runs, per measure.
//
//   flatpak-measure FOLDER [files] [runs]
//
// FOLDER must not exist; it is made and left for a second run.

#include "CommandLine.h"
#include "platform/FreeableSpace.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

bool makeInstallation(const QString& top, long files) {
    QDir dir;
    for (int store = 0; store < 256; ++store) {
        if (!dir.mkpath(top + QStringLiteral("/repo/objects/%1").arg(store, 2, 16, QChar(u'0'))))
            return false;
    }
    const QByteArray data(3000, 'x');
    for (long i = 0; i < files; ++i) {
        const QString object =
            top +
            QStringLiteral("/repo/objects/%1/%2.file").arg(int(i % 256), 2, 16, QChar(u'0')).arg(i);
        const QString deployed = top + QStringLiteral("/app/org.example.App/files/%1").arg(i / 100);
        if (i % 100 == 0 && !dir.mkpath(deployed))
            return false;
        QFile file(object);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return false;
        file.close();
        if (::link(QFile::encodeName(object).constData(),
                   QFile::encodeName(deployed + QStringLiteral("/%1").arg(i)).constData()) != 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, "usage: flatpak-measure FOLDER [files] [runs]\n");
    line.noMoreThan(3);
    const QString top = QDir(QString::fromStdString(line.operand(1, "folder"))).absolutePath();
    const long files = line.at(2) ? line.number(line.at(2), "files", 1, 10'000'000) : 60'000;
    const long runs = line.at(3) ? line.number(line.at(3), "runs", 1, 1000) : 10;

    if (!QDir(top).exists()) {
        if (!makeInstallation(top, files)) {
            std::fprintf(stderr, "flatpak-measure: couldn't make the installation in %s\n",
                         qPrintable(top));
            return 1;
        }
    }
    std::vector<double> seconds;
    std::int64_t bytes = 0;
    for (long i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        bytes = qm::FreeableSpace::of(top);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("runs %ld  fastest %.1f ms  median %.1f ms  (%.1f MB)\n", runs,
                seconds.front() * 1000, seconds[seconds.size() / 2] * 1000, bytes / 1e6);
    return 0;
}
