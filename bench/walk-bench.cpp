// Runs the disk walker the way a scan does and writes its result folder:
//   walk-bench --spec FILE --out DIR [--threads N]
// Prints the elapsed seconds and the folder and file counts of the walk.

#include "CommandLine.h"
#include "scanning/DiskWalker.h"
#include "scanning/ScanService.h"
#include "scanning/WalkError.h"
#include "scanning/WalkSpec.h"
#include "support/ErrnoText.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const bench::CommandLine arguments(argc, argv,
                                       "usage: walk-bench --spec FILE --out DIR [--threads N]\n");
    std::string specPath;
    std::string out;
    // Defaults to the scan service's walker thread count; --threads replaces it, within 1 to 1024.
    int threads = qm::ScanService::walkerThreadCount();
    // Every option takes a value, so the loop steps by two.
    for (int i = 1; i <= arguments.count(); i += 2) {
        const std::string option = argv[i];
        if (option == "--spec")
            specPath = arguments.value(i);
        else if (option == "--out")
            out = arguments.value(i);
        else if (option == "--threads")
            threads = static_cast<int>(arguments.number(arguments.value(i), "--threads", 1, 1024));
        else
            arguments.unknownOption(i);
    }
    // Without both paths the run is refused before any file is opened.
    if (specPath.empty() || out.empty())
        arguments.refuse("--spec and --out are needed");

    // Binary mode keeps the spec's bytes unchanged for WalkSpec::parse.
    std::ifstream specFile(specPath, std::ios::binary);
    if (!specFile) {
        std::fprintf(stderr, "walk-bench: cannot read %s: %s\n", specPath.c_str(),
                     qm::errnoText(errno).c_str());
        return 1;
    }
    // Reads the whole file, whitespace included. The extra parentheses around the first iterator
    // keep this a variable, not a function declaration.
    const std::string text((std::istreambuf_iterator<char>(specFile)),
                           std::istreambuf_iterator<char>());
    // The stall limit comes from scan settings built for Linux with an empty home, so the walk
    // waits as long as a scan's would.
    qm::DiskWalker walker(
        qm::WalkSpec::parse(text),
        qm::ScanService::Settings(QString(), qm::Platform::forLinux()).stallLimit);

    // The clock starts after the spec is parsed, so only the walk is timed.
    const auto started = std::chrono::steady_clock::now();
    try {
        walker.run(QFile::decodeName(out.c_str()), threads, {}, {});
    } catch (const qm::WalkError& error) {
        std::fprintf(stderr, "walk-bench: %s\n", error.message().toUtf8().constData());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The walk's summary is the first line of "done" in the output folder. If that file can't be
    // read, the line stays empty and only the time and threads are printed.
    std::ifstream done(out + "/done");
    std::string line;
    std::getline(done, line);
    std::printf("%.3f s, %d threads, %s\n", seconds, threads, line.c_str());
    return 0;
}
