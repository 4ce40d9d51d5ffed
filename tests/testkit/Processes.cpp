/*
 * Reads a process's one-letter state from /proc/<pid>/stat. Both isRunning() and endsSoon() decide
 * from that letter.
 */
#include "testkit/Processes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <thread>

namespace qm::test {

char processState(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name inside the parentheses can itself hold ')', so the last one is used. The
    // state letter sits two bytes after it.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text.at(close + 2);
}

bool isRunning(pid_t pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool endsSoon(pid_t pid) {
    // Polls at most 200 times, 10 ms apart.
    for (int i = 0; i < 200 && isRunning(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !isRunning(pid);
}

} // namespace qm::test
