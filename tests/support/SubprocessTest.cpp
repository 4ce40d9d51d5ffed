/*
 * Exercises Subprocess through real programs, mostly `/bin/bash -c` scripts built by bash(). Each
 * test starts a child from Options and reads its piped streams through read or readLines, with an
 * optional deadline. It then collects the Exit with waitUntil, or ends the child with terminate,
 * interrupt or kill. Several tests rely on the child leading its own process group and check
 * grandchildren with isRunning, endsSoon and processState. Some tests change state of this whole
 * process (current folder, descriptor 0, SIGPIPE handling) and put it back before they return.
 */
#include "support/Subprocess.h"

#include "testkit/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qm;
using qm::test::endsSoon;
using qm::test::isRunning;
using qm::test::processState;
using namespace std::chrono_literals;

namespace {

using Clock = Subprocess::Clock;

// Runs script with `bash -c`. The word "test" becomes $0, so the given arguments arrive as $1
// onward. The working folder is /, the environment holds only PATH, and both output and error are
// piped so lines() and run() can capture them. Callers overwrite fields as needed, as the grep
// check does with executable and arguments.
Subprocess::Options bash(const QString& script, QStringList arguments = {}) {
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = "/bin/bash";
    options.arguments = QStringList{"-c", script, "test"} + arguments;
    options.environment = Subprocess::withVariable({}, "PATH", "/usr/bin:/bin");
    options.output = Subprocess::Target::pipe();
    options.error = Subprocess::Target::pipe();
    return options;
}

// Keeps the lines of one channel and drops those of the other, until readLines returns. Lines
// arrive without their line feed.
std::vector<QByteArray> lines(Subprocess& child, Subprocess::Channel which,
                              Subprocess::Deadline deadline = {}) {
    std::vector<QByteArray> result;
    child.readLines(
        [&](Subprocess::Channel channel, QByteArrayView line) {
            if (channel == which)
                result.emplace_back(line.toByteArray());
        },
        deadline);
    return result;
}

// env prints its environment one entry per line, so this exact output proves that only the two
// given entries reached it, the empty-valued one included. Exit{false, 0} reads as not signalled,
// code 0.
TEST(Subprocess, PassesArgumentsVerbatimAndOnlyTheGivenEnvironment) {
    Subprocess::Options options(QStringLiteral("/"));
    options.executable = "/usr/bin/env";
    options.environment = {"ONLY=this one", "EMPTY="};
    options.output = Subprocess::Target::pipe();
    Subprocess env(options);
    EXPECT_EQ(lines(env, Subprocess::Channel::Output),
              (std::vector<QByteArray>{"ONLY=this one", "EMPTY="}));
    EXPECT_EQ(env.waitUntil(), (Subprocess::Exit{false, 0}));

    // No shell sees the arguments: quotes, blanks and $(...) arrive as written.
    const QStringList tricky{"a b", "'q'", "$(touch /nonexistent)", "", "ü;|&"};
    // printf brackets each argument, so the empty one shows as [] and a split or expanded argument
    // would show as extra or changed lines.
    Subprocess echo(bash(R"(for a in "$@"; do printf '[%s]\n' "$a"; done)", tricky));
    EXPECT_EQ(
        lines(echo, Subprocess::Channel::Output),
        (std::vector<QByteArray>{"[a b]", "['q']", "[$(touch /nonexistent)]", "[]", "[ü;|&]"}));
}

// The name is matched whole before the '=', so PATHS=2 is kept. The first PATH entry is replaced
// where it stands and the later duplicate PATH=/y is dropped. With no match, the new entry goes at
// the end.
TEST(Subprocess, WithVariableReplacesEveryCopyOrAppends) {
    EXPECT_EQ(Subprocess::withVariable({"A=1", "PATH=/x", "PATHS=2", "PATH=/y"}, "PATH", "/z"),
              (QStringList{"A=1", "PATH=/z", "PATHS=2"}));
    EXPECT_EQ(Subprocess::withVariable({"A=1"}, "PATH", "/z"), (QStringList{"A=1", "PATH=/z"}));
}

// One row: the name shown in listings, the bash script, and the expected Exit, whose first field
// says whether a signal ended the child and whose second is the signal number or exit code.
struct ExitCase {
    const char* name;
    const char* script;
    Subprocess::Exit exit;
};

// Names the case in test listings.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class SubprocessExit : public testing::TestWithParam<ExitCase> {};

// `kill $$` sends the signal to bash itself, so the Exit must carry the signal number with the
// flag set. `exit 255` shows that the highest code stays a plain exit.
TEST_P(SubprocessExit, TellsExitCodesFromSignals) {
    Subprocess child(bash(GetParam().script));
    EXPECT_EQ(child.waitUntil(Clock::now() + 10s), GetParam().exit);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubprocessExit,
                         testing::Values(ExitCase{"Success", "exit 0", {false, 0}},
                                         ExitCase{"Failure", "exit 3", {false, 3}},
                                         ExitCase{"HighCode", "exit 255", {false, 255}},
                                         ExitCase{"Terminated", "kill -TERM $$", {true, SIGTERM}},
                                         ExitCase{"Interrupted", "kill -INT $$", {true, SIGINT}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two ways exec can fail: a path that does not exist (ENOENT), and a file the test writes but
// never makes executable (EACCES). The constructor must throw StartError with that errno and a
// message naming the path. Reaching ADD_FAILURE means the child started.
TEST(Subprocess, StartFailuresCarryTheSystemError) {
    QTemporaryDir temp;
    const QString notExecutable = temp.path() + "/script";
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();

    struct Case {
        QString executable;
        int code;
    };
    for (const Case& c : {Case{temp.path() + "/missing", ENOENT}, Case{notExecutable, EACCES}}) {
        Subprocess::Options options(QStringLiteral("/"));
        options.executable = c.executable;
        try {
            Subprocess child(options);
            ADD_FAILURE() << "started " << c.executable.toStdString();
        } catch (const Subprocess::StartError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_TRUE(error.message().startsWith("Couldn't start \u201c" + c.executable))
                << error.message().toStdString();
        }
    }
}

// The child starts in the folder its caller names, never in this program's
// own; a folder that is relative, missing or not a folder starts nothing.
TEST(Subprocess, StartsInTheNamedWorkingFolderOnly) {
    QTemporaryDir temp;
    const QString named = temp.path() + "/named";
    const QString programs = temp.path() + "/programs";
    ASSERT_TRUE(QDir().mkpath(named));
    ASSERT_TRUE(QDir().mkpath(programs));
    const QString marker = temp.path() + "/marker";
    QFile file(temp.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The test moves into programs, so a relative "named" would resolve to nothing there. The
    // original folder is put back at the end.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(programs));
    // code is the errno expected when pwd is empty, that is, when the start must be refused.
    struct Row {
        const char* name;
        QString folder;
        std::optional<QByteArray> pwd; // nothing: refused with a start error
        int code = 0;
    } rows[] = {
        {"Named", named, QFileInfo(named).canonicalFilePath().toUtf8()},
        {"Root", "/", QByteArray("/")},
        {"Relative", "named", std::nullopt, EINVAL},
        {"Empty", "", std::nullopt, EINVAL},
        {"Missing", temp.path() + "/missing", std::nullopt, ENOENT},
        {"AFile", temp.path() + "/plain", std::nullopt, ENOTDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The marker shows whether the script ran at all. It must exist exactly when a pwd line is
        // expected.
        Subprocess::Options options =
            bash("pwd -P; touch '" + marker + "'", {}); // pwd -P: the folder itself
        options.workingFolder = row.folder;
        try {
            Subprocess child(options);
            EXPECT_EQ(lines(child, Subprocess::Channel::Output),
                      std::vector<QByteArray>{row.pwd.value_or("(refused)")});
            EXPECT_EQ(child.waitUntil(Clock::now() + 10s), (Subprocess::Exit{false, 0}));
        } catch (const Subprocess::StartError& error) {
            EXPECT_FALSE(row.pwd.has_value()) << error.message().toStdString();
            EXPECT_EQ(error.code(), row.code);
        }
        // A refused start must also leave no marker. Removing it keeps each row independent of the
        // one before.
        EXPECT_EQ(QFile::exists(marker), row.pwd.has_value());
        QFile::remove(marker);
    }
    EXPECT_TRUE(QDir::setCurrent(saved));
}

// Output and error share one descriptor opened by the test, so the log keeps the order in which
// the script wrote. Input from the null device makes cat end at once, which lets after-cat follow.
TEST(Subprocess, StreamsGoToNullDeviceOrTheCallersFile) {
    QTemporaryDir temp;
    const QString logPath = temp.path() + "/log";
    const int log =
        ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(log, 0);

    Subprocess::Options options = bash("echo out; echo err >&2; echo out2; cat; echo after-cat");
    options.output = Subprocess::Target::descriptor(log);
    options.error = Subprocess::Target::descriptor(log);
    options.input = Subprocess::Target::null();
    // The test closes its own copy of the log right after the start, so the child must keep
    // writing through the descriptors it received.
    Subprocess child(options);
    ::close(log);
    // Nothing is piped, so reading ends at once; cat sees the end of input.
    EXPECT_EQ(child.read([](auto, auto) {}), Subprocess::ReadEnd::EndOfStreams);
    EXPECT_EQ(child.waitUntil(Clock::now() + 10s), (Subprocess::Exit{false, 0}));

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("out\nerr\nout2\nafter-cat\n"));
}

// A program started with its standard input closed gets descriptor 0 for
// the next file it opens; the child's output must still reach that file.
TEST(Subprocess, CallersFileWithALowNumberStillGetsTheOutput) {
    QTemporaryDir temp;
    const QString logPath = temp.path() + "/log";
    // Copies standard input to descriptor 3 or higher, with close-on-exec, then frees 0 so the
    // next open gets it.
    const int savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(savedInput, 3);
    ::close(0);
    const int log =
        ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    std::optional<Subprocess::Exit> exit;
    // Only a log that really landed on 0 exercises the case. The assertion on log waits until
    // descriptor 0 is restored, so a failure does not leave this process without standard input.
    if (log == 0) {
        Subprocess::Options options = bash("echo out; echo err >&2");
        options.output = Subprocess::Target::descriptor(log);
        options.error = Subprocess::Target::descriptor(log);
        Subprocess child(options);
        exit = child.waitUntil(Clock::now() + 10s);
    }
    if (log >= 0 && log != savedInput)
        ::close(log);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ASSERT_EQ(log, 0);

    EXPECT_EQ(exit, (Subprocess::Exit{false, 0}));
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("out\nerr\n"));
}

// Two checks. grep reads its own SigIgn mask from /proc/self/status while SIGPIPE is ignored here.
// The bash child prints its process group, the fifth field of /proc/$$/stat, and whether the stray
// descriptor number is open inside it.
TEST(Subprocess, ChildHasItsOwnGroupDefaultSignalsAndNoStrayDescriptors) {
    // A descriptor opened without close-on-exec, and a signal ignored here,
    // must not reach the child.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    // Starts from bash() only to reuse its pipes and environment; the executable and arguments are
    // replaced.
    Subprocess::Options grep = bash("");
    grep.executable = "/bin/grep";
    grep.arguments = QStringList{"SigIgn", "/proc/self/status"};
    const auto status = Subprocess::run(grep, 10s);
    // %1 becomes the stray number, so `[ -e /proc/$$/fd/N ]` tests whether that descriptor exists
    // in the child.
    Subprocess child(bash(QString("read -r _ _ _ _ group _ < /proc/$$/stat; echo $group;"
                                  "[ -e /proc/$$/fd/%1 ] && echo leaked || echo closed")
                              .arg(stray)));
    const auto output = lines(child, Subprocess::Channel::Output);
    ::sigaction(SIGPIPE, &previous, nullptr);
    ::close(stray);

    // The C library keeps two real-time signals of its own ignored; the
    // standard ones (1 to 31) must all be at their defaults.
    bool parsed = false;
    // The SigIgn line is the name, a tab, then a hex mask, so the second field is parsed in base
    // 16. Bit n-1 stands for signal n, so 0x7fffffff keeps signals 1 to 31.
    const qulonglong ignored =
        status.output.trimmed().split('\t').value(1).toULongLong(&parsed, 16);
    ASSERT_TRUE(parsed) << status.output.toStdString();
    EXPECT_EQ(ignored & 0x7fffffffULL, 0u) << status.output.toStdString();
    ASSERT_EQ(output.size(), 2u);
    // A group id equal to the child's pid means the child leads its own process group.
    EXPECT_EQ(output[0], QByteArray::number(child.pid()));
    EXPECT_EQ(output[1], "closed");
}

// printf leaves the carriage return in place and writes an empty line between two line feeds. The
// unterminated pieces "two" and "e2" must still come out as lines when their streams end.
TEST(Subprocess, ReadLinesSplitsAtLineFeedsOnly) {
    Subprocess child(bash(R"(printf 'one\r\n\ntwo'; printf 'e1\ne2' >&2)"));
    std::vector<std::pair<Subprocess::Channel, QByteArray>> seen;
    EXPECT_EQ(child.readLines([&](auto channel, QByteArrayView line) {
        seen.emplace_back(channel, line.toByteArray());
    }),
              Subprocess::ReadEnd::EndOfStreams);
    using C = Subprocess::Channel;
    std::vector<QByteArray> out;
    std::vector<QByteArray> err;
    for (auto& [channel, line] : seen)
        (channel == C::Output ? out : err).push_back(line);
    EXPECT_EQ(out, (std::vector<QByteArray>{"one\r", "", "two"}));
    EXPECT_EQ(err, (std::vector<QByteArray>{"e1", "e2"}));
}

// Three million bytes on one line exceed kMaxLineBytes. Exactly two lines are expected, the first
// cut to that size, so the rest of the overlong line up to its line feed must be dropped rather
// than start a new line.
TEST(Subprocess, OverlongLineIsCutAndTheNextLineSurvives) {
    Subprocess child(bash("head -c 3000000 /dev/zero | tr '\\0' x; echo; echo next"));
    const auto output = lines(child, Subprocess::Channel::Output);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0].size(), Subprocess::kMaxLineBytes);
    EXPECT_EQ(output[1], "next");
}

// The background sleep shares bash's output, so the pipe stays open after bash exits. Reading must
// end once the child is gone, yet still deliver the 60000 bytes already in the pipe. output[1] is
// the sleep's pid, taken from $!.
TEST(Subprocess, StopsReadingWhenTheChildEndsButAGrandchildHoldsThePipe) {
    // The last output fills most of the pipe: all of it is read.
    Subprocess child(bash("echo first; sleep 60 & echo \"$!\"; "
                          "head -c 60000 /dev/zero | tr '\\0' x; echo; echo last"));
    const auto start = Clock::now();
    const auto output = lines(child, Subprocess::Channel::Output, Clock::now() + 30s);
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0], "first");
    EXPECT_EQ(output[2], QByteArray(60000, 'x'));
    EXPECT_EQ(output[3], "last");
    // Far below the sleep's 60 seconds, so reading did not wait for the pipe to close.
    EXPECT_LT(Clock::now() - start, 20s) << "waited for the grandchild";
    EXPECT_EQ(child.waitUntil(), (Subprocess::Exit{false, 0}));

    const pid_t grandchild = output[1].toInt();
    ASSERT_TRUE(isRunning(grandchild));
    child.terminate(); // the rest of the group
    EXPECT_TRUE(endsSoon(grandchild));
}

// yes writes into the inherited output pipe without end, so the streams never end. read must still
// return ChildExited once bash is gone, well inside the 20 seconds. Only the error channel is
// kept; it carries the pid of yes.
TEST(Subprocess, ReadingAfterTheChildEndsIsBoundedWhileAGrandchildKeepsWriting) {
    Subprocess child(bash("yes & echo $! >&2"));
    QByteArray grandchild;
    const auto end = child.read(
        [&](Subprocess::Channel channel, QByteArrayView data) {
            if (channel == Subprocess::Channel::Error)
                grandchild.append(data);
        },
        Clock::now() + 20s);
    EXPECT_EQ(end, Subprocess::ReadEnd::ChildExited);
    // terminate reaches yes through the child's group, so the grandchild ends.
    child.terminate();
    EXPECT_TRUE(endsSoon(grandchild.trimmed().toInt()));
}

// bash ignores TERM. The subshell restores it, prints its own pid, and execs sleep. interrupt
// inside the callback makes readLines return after that first line.
TEST(Subprocess, TerminateReachesTheWholeGroupAndNeverKills) {
    // The child ignores the request; its grandchild does not.
    Subprocess child(bash("trap '' TERM; (trap - TERM; echo $BASHPID; exec sleep 60) & "
                          "while :; do sleep 0.05; done"));
    std::vector<QByteArray> output;
    child.readLines(
        [&](auto, QByteArrayView line) {
            output.emplace_back(line.toByteArray());
            child.interrupt();
        },
        Clock::now() + 10s);
    ASSERT_EQ(output.size(), 1u);
    const pid_t grandchild = output[0].toInt();

    child.terminate();
    EXPECT_TRUE(endsSoon(grandchild));
    // terminate must not escalate: 300 ms later the child still runs and waitUntil gives nullopt.
    EXPECT_EQ(child.waitUntil(Clock::now() + 300ms), std::nullopt);
    EXPECT_TRUE(isRunning(child.pid()));
    ::kill(-child.pid(), SIGKILL); // the test's own clean-up
    EXPECT_EQ(child.waitUntil(Clock::now() + 10s), (Subprocess::Exit{true, SIGKILL}));
}

// A stopped process (one of a background group that touched the terminal,
// say) acts on nothing until it is continued: the request must not wait
// forever in its queue while the stopped child stays behind.
TEST(Subprocess, TerminateReachesAStoppedChild) {
    // `kill -STOP $$` stops bash after its first line. The loop polls up to 500 times, 10 ms
    // apart, for the state letter T.
    Subprocess child(bash("echo stopping; kill -STOP $$; sleep 60"));
    std::vector<QByteArray> output;
    child.readLines(
        [&](auto, QByteArrayView line) {
            output.emplace_back(line.toByteArray());
            child.interrupt();
        },
        Clock::now() + 10s);
    ASSERT_EQ(output, std::vector<QByteArray>{"stopping"});
    for (int i = 0; i < 500 && processState(child.pid()) != 'T'; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(processState(child.pid()), 'T');

    child.terminate();
    // The SIGTERM exit shows that the stopped child was made to act on the request.
    EXPECT_EQ(child.waitUntil(Clock::now() + 10s), (Subprocess::Exit{true, SIGTERM}));
}

// The first read gives up after 100 ms on a sleeping child. The second has no deadline and returns
// only because another thread calls interrupt 50 ms in. exitIfEnded being empty shows that neither
// return ended the child.
TEST(Subprocess, ReadReturnsAtItsDeadlineOrWhenInterrupted) {
    Subprocess child(bash("sleep 60"));
    EXPECT_EQ(child.read([](auto, auto) {}, Clock::now() + 100ms),
              Subprocess::ReadEnd::DeadlinePassed);
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);
        child.interrupt();
    });
    EXPECT_EQ(child.read([](auto, auto) {}), Subprocess::ReadEnd::Interrupted);
    other.join();
    EXPECT_EQ(child.exitIfEnded(), std::nullopt);
}

// quick has already been waited for, so it must be gone as soon as the block ends. slow must
// vanish within about 200 polls of 10 ms. processState gives 0 when no such process exists.
TEST(Subprocess, LeavesNoZombieBehind) {
    pid_t ended = -1;
    pid_t running = -1;
    {
        Subprocess quick(bash("exit 0"));
        quick.waitUntil();
        ended = quick.pid();
        Subprocess slow(bash("sleep 60"));
        running = slow.pid();
    } // the slow one is asked to end and reaped in the background
    EXPECT_EQ(processState(ended), 0);
    for (int i = 0; i < 200 && processState(running) != 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(processState(running), 0); // not even a zombie
}

// run returns the Exit, each stream captured in full, and timedOut.
TEST(Subprocess, RunCapturesBothStreams) {
    const auto result = Subprocess::run(bash("echo out; echo err >&2; exit 4"), 10s);
    EXPECT_EQ(result.exit, (Subprocess::Exit{false, 4}));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.error, "err\n");
}

// After the 1 s limit, run asks the child to end. This one traps TERM, prints bye and exits 0, yet
// timedOut stays true. The third argument is the grace before a kill.
TEST(Subprocess, RunPastItsLimitIsTimedOutEvenIfTheChildThenExitsWell) {
    // The limits leave bash time to set its trap even on a loaded machine.
    const auto polite =
        Subprocess::run(bash("trap 'echo bye; exit 0' TERM; echo hi; sleep 60 & wait"), 1s, 5s);
    EXPECT_TRUE(polite.timedOut);
    EXPECT_EQ(polite.exit, (Subprocess::Exit{false, 0}));
    EXPECT_EQ(polite.output, "hi\nbye\n");

    // One that ignores the request is killed after the grace, with what it
    // started in its group (the sleep inherits the ignoring).
    const auto stubborn = Subprocess::run(
        bash("trap '' TERM; sleep 60 & echo $!; while :; do sleep 1; done"), 1s, 100ms);
    EXPECT_TRUE(stubborn.timedOut);
    EXPECT_EQ(stubborn.exit, (Subprocess::Exit{true, SIGKILL}));
    EXPECT_TRUE(endsSoon(stubborn.output.trimmed().toInt()));
}

// bash exits at once, but its background sleep ignores TERM. terminate after the child is reaped
// must leave the sleep running, and kill must still reach the group and end it.
TEST(Subprocess, KillEndsWhatIsLeftOfTheGroup) {
    // The child has ended; its grandchild ignores the request and stays.
    Subprocess child(bash("trap '' TERM; sleep 60 & echo $!"));
    const std::vector<QByteArray> output = lines(child, Subprocess::Channel::Output);
    ASSERT_EQ(output.size(), 1u);
    const pid_t grandchild = output[0].toInt();
    EXPECT_EQ(child.waitUntil(Clock::now() + 10s), (Subprocess::Exit{false, 0}));
    child.terminate();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(isRunning(grandchild));
    child.kill();
    EXPECT_TRUE(endsSoon(grandchild));
}

} // namespace
