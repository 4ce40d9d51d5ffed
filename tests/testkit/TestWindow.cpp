/*
 * Runs a helper window program on a virtual display as a Subprocess, with the mode as its only
 * argument, and reads its output line by line. Every line read is kept in seen_, so a wait for a
 * line that has already been printed returns at once. The constructor reads until the "ready <id>"
 * line or 30 s have passed. Later waits read until the wanted line appears, the deadline passes or
 * the output ends.
 */
#include "testkit/TestWindow.h"

#include <QDir>
#include <QFile>

namespace qm::test {

namespace {

// Maps each mode to the argument text the program receives. A value outside the switch gives an
// empty argument.
const char* modeArgument(TestWindow::Mode mode) {
    switch (mode) {
    case TestWindow::Mode::Closes:
        return "closes";
    case TestWindow::Mode::Ignores:
        return "ignores";
    case TestWindow::Mode::NoDelete:
        return "no-delete";
    }
    return "";
}

} // namespace

TestWindow::TestWindow(const QString& program, const VirtualDisplay& display, Mode mode) {
    Subprocess::Options options(QDir::currentPath());
    options.executable = program;
    options.arguments = {QString::fromLatin1(modeArgument(mode))};
    options.environment = display.environment();
    options.output = Subprocess::Target::pipe();
    process_ = std::make_unique<Subprocess>(options);
    process_->readLines(
        [&](Subprocess::Channel, QByteArrayView line) {
            const QByteArray text = line.toByteArray();
            seen_.insert(text);
            if (text.startsWith("ready ")) {
                // The text after "ready " is parsed as an unsigned number. For example, "ready
                // 4194305" gives 4194305, and text that is not a number gives 0.
                window_ = text.mid(6).toUInt();
                // Interrupting stops this read so the constructor returns as soon as the id is
                // known.
                process_->interrupt();
            }
        },
        Subprocess::Clock::now() + std::chrono::seconds(30));
}

bool TestWindow::waitForLine(QByteArrayView wanted, std::chrono::milliseconds limit) {
    if (seen_.contains(wanted.toByteArray()))
        return true;
    const auto deadline = Subprocess::Clock::now() + limit;
    for (;;) {
        const Subprocess::ReadEnd end = process_->readLines(
            [&](Subprocess::Channel, QByteArrayView line) {
                seen_.insert(line.toByteArray());
                if (line == wanted)
                    process_->interrupt();
            },
            deadline);
        // The decision uses seen_, not the end reason. Only an interruption reads again; the
        // deadline or closed output gives up.
        if (seen_.contains(wanted.toByteArray()))
            return true;
        if (end != Subprocess::ReadEnd::Interrupted)
            return false;
    }
}

bool TestWindow::waitUntilAsked(std::chrono::milliseconds limit) {
    return waitForLine("asked", limit);
}

bool TestWindow::waitUntilManaged(std::chrono::milliseconds limit) {
    return waitForLine("managed", limit);
}

std::unique_ptr<TestWindow> waitForWindowManager(const QString& program,
                                                 const VirtualDisplay& display) {
    // A manager announces itself before it takes on windows, and one still
    // starting may pass a window by: try fresh windows until one is taken.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Each attempt uses a fresh Closes window and waits up to 2 s for "managed". A probe that
        // fails is dropped when the next one replaces it.
        auto probe = std::make_unique<TestWindow>(program, display, TestWindow::Mode::Closes);
        if (probe->ready() && probe->waitUntilManaged(std::chrono::seconds(2)))
            return probe;
    }
    return nullptr;
}

std::optional<Subprocess::Exit> TestWindow::waitForExit(std::chrono::milliseconds limit) {
    return process_->waitUntil(Subprocess::Clock::now() + limit);
}

bool TestWindow::running() {
    // Read the state without reaping, so a process id is never reused under
    // a test that still holds it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process_->pid()));
    // An unreadable stat file counts as not running, and so does a zombie, since the process is
    // not reaped here.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return false;
    const char state = text.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace qm::test
