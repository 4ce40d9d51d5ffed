// Times reading what is installed, as the uninstaller does once for each
// app's leftovers: the desktop entries, program folders, Flatpaks, snaps and
// the package list under a system root, and the programs of a home. Prints
// the fastest and median of the runs and how many names were read.
//
//   installed-programs HOME [runs] [system-root]
//
// HOME is read only (its ~/.local/bin, ~/bin and menu); pass an empty
// folder or a generated home. The system root defaults to this machine's.

#include "CommandLine.h"
#include "platform/InstalledPrograms.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv,
                                  "usage: installed-programs HOME [runs] [system-root]\n");
    line.noMoreThan(3);
    const QString home = QString::fromStdString(line.operand(1, "home folder"));
    const long runs = line.at(2) ? line.number(line.at(2), "runs", 1, 1000) : 20;
    const QString root = line.at(3) ? QString::fromLocal8Bit(line.at(3)) : QString();

    std::vector<double> seconds;
    bool answered = false;
    for (long i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const qm::InstalledPrograms programs(root, home, home + QStringLiteral("/App.AppImage"));
        answered = programs.answering(u"sh").has_value();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("runs %ld  fastest %.2f ms  median %.2f ms  (\"sh\" %s)\n", runs,
                seconds.front() * 1000, seconds[seconds.size() / 2] * 1000,
                answered ? "answered" : "not answered");
    return 0;
}
