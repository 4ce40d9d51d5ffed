// Makes a folder of many small files, or empties one through the cleanup
// executor, for bench/compare-emptying.
//
//   empty-bench make FOLDER [--files N] [--per-folder M] [--bytes B]
//       FOLDER/tree/dNNNN/fNNNNN: N files (default 100000) of B bytes
//       (default 512), M (default 1000) to a folder; FOLDER must not exist.
//   empty-bench empty HOME FOLDER
//       cleans FOLDER (inside HOME) as a deleteForGood item: every entry goes,
//       the folder stays. Exits 1 unless the outcome is done.

#include "CommandLine.h"
#include "cleanup/CleanupExecutor.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Printed by --help and after every refusal, so it has to list each command and option main
// accepts.
constexpr char kUsage[] =
    "usage: empty-bench make FOLDER [--files N] [--per-folder M] [--bytes B]\n"
    "       empty-bench empty HOME FOLDER\n";

// Returns the exit code: 0 once every file is written, 1 after the first failure with its reason
// on standard error; whatever was already made stays on disk.
int make(const std::string& folder, long files, long perFolder, long bytes) {
    const std::string tree = folder + "/tree";
    // mkdir fails on an existing folder, so make never writes into one that is already there; the
    // message names tree even when the outer mkdir was the one that failed.
    if (::mkdir(folder.c_str(), 0755) != 0 || ::mkdir(tree.c_str(), 0755) != 0) {
        std::fprintf(stderr, "empty-bench: can't make %s: %s\n", tree.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::vector<char> data(static_cast<std::size_t>(bytes), 'x');
    std::string sub;
    for (long i = 0; i < files; ++i) {
        // A new subfolder starts every perFolder files: with the defaults, files 0 to 999 go to
        // d0000, 1000 to 1999 to d0001. perFolder is at least 1, so the modulo never divides by
        // zero.
        if (i % perFolder == 0) {
            char name[32];
            // Indexes pad to four (folders) and five (files) digits; larger ones simply grow
            // longer and stay unique.
            std::snprintf(name, sizeof name, "/d%04ld", i / perFolder);
            sub = tree + name;
            if (::mkdir(sub.c_str(), 0755) != 0) {
                std::fprintf(stderr, "empty-bench: mkdir %s: %s\n", sub.c_str(),
                             std::strerror(errno));
                return 1;
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/f%05ld", i);
        const std::string path = sub + name;
        // O_EXCL refuses a file that already exists instead of overwriting it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A short write counts as failure; with 0 bytes the write returns 0 and passes.
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
            std::fprintf(stderr, "empty-bench: %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, kUsage);
    // The command line is read before the application object exists, so --help exits before Qt
    // starts.
    QCoreApplication app(argc, argv);
    const std::string command = line.operand(1, "command");
    if (command == "make") {
        const std::string folder = line.operand(2, "folder");
        long files = 100000;
        long perFolder = 1000;
        long bytes = 512;
        // Options are read in pairs from the third argument; value(i) refuses a missing value, so
        // a trailing option cannot be silently dropped.
        for (int i = 3; i <= line.count(); i += 2) {
            const std::string option = argv[i];
            if (option == "--files")
                files = line.number(line.value(i), "--files", 0, 100'000'000);
            else if (option == "--per-folder")
                perFolder = line.number(line.value(i), "--per-folder", 1, 100'000'000);
            else if (option == "--bytes")
                bytes = line.number(line.value(i), "--bytes", 0, 1'000'000'000);
            else
                line.unknownOption(i);
        }
        return make(folder, files, perFolder, bytes);
    }
    if (command == "empty") {
        // Both paths go through cleanPath, which drops trailing slashes and resolves . and ..
        // parts in the text.
        const QString home = QDir::cleanPath(QString::fromLocal8Bit(line.operand(2, "home")));
        const QString folder = QDir::cleanPath(QString::fromLocal8Bit(line.operand(3, "folder")));
        // Checked after both operands are read, so a missing operand is reported before an extra
        // argument.
        line.noMoreThan(3);
        qm::CleanupItem item;
        item.id = QStringLiteral("bench");
        item.paths = {folder};
        item.disposal = qm::CleanupItem::Disposal::deleteForGood();
        const qm::CleanupRecord record =
            qm::CleanupExecutor(home, qm::Platform::forLinux(), std::make_shared<qm::Clock>())
                .run({item});
        // value(0) gives a default-constructed entry instead of failing when the record holds
        // none; its kind then decides the exit code.
        const qm::CleanupRecord::Outcome outcome = record.entries.value(0).outcome;
        if (outcome.kind != qm::CleanupRecord::Outcome::Kind::Done) {
            std::fprintf(stderr, "empty-bench: not done: %s\n", qPrintable(outcome.message));
            return 1;
        }
        return 0;
    }
    // refuse never returns, so main needs no return after it.
    line.refuse("unknown command \"" + command + "\"");
}
