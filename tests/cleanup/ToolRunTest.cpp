/*
 * Tests ToolCommand::outputTail and ToolCommand::runProcess. runProcess starts an executable with
 * fixed arguments, a working folder, a time limit and a platform profile, sends both output
 * streams into a private file in a given log folder, and returns a ProcessResult holding the
 * status, the captured tail and a timed-out flag. The ToolRun fixture writes shell scripts into
 * one temporary folder and checks at teardown that the log folder is empty, so every run must
 * remove its output file whether the tool ends, times out or fails to start. After the limit, the
 * time-out tests expect the request to end to reach the whole process group and whatever remains
 * to be killed after the grace; endsSoon confirms that each recorded pid is gone.
 */
#include "cleanup/ToolCommand.h"
#include "testkit/Processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace qm;
using qm::test::endsSoon;
using qm::test::isRunning;
using namespace std::chrono_literals;
using Result = ToolCommand::ProcessResult;

namespace {

// The tail is counted in code points, so a pair of surrogates is one.
TEST(OutputTail, KeepsTheLastTwoThousandCharacters) {
    // A four-byte UTF-8 sequence: one code point that QString stores as two UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        QString tail;
    } cases[] = {
        {"Empty", "", ""},
        {"Short", "abc\n", "abc\n"},
        {"Exactly2000", QString(2000, u'x'), QString(2000, u'x')},
        {"OneMore", "A" + QString(2000, u'x'), QString(2000, u'x')},
        {"PairsCountOnce", "A" + emoji.repeated(2000), emoji.repeated(2000)},
        {"PairAtTheCut", emoji + QString(1999, u'x'), emoji + QString(1999, u'x')},
        {"PairJustOutside", emoji + QString(2000, u'x'), QString(2000, u'x')},
    };
    // "PairAtTheCut" has exactly 2000 code points (1 + 1999), so all of it is kept.
    // "PairJustOutside" has 2001, so the pair is dropped whole instead of being split.
    for (const Case& c : cases)
        EXPECT_EQ(ToolCommand::outputTail(c.text), c.tail) << c.name;
}

// Runs fake tools (shell scripts) from a temporary folder, with the output
// file in a folder of the test's own, which must be empty again after every run.
class ToolRun : public testing::Test {
protected:
    // Holds the scripts the tests run.
    QTemporaryDir tools;
    // Passed to runProcess as the folder for the output file.
    QTemporaryDir logs;

    // Hidden entries are listed too, so a leftover file whose name starts with a dot still fails
    // the test.
    void TearDown() override {
        EXPECT_EQ(
            QDir(logs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList())
            << "an output file was left behind";
    }

    // Writes an executable script with the given body and returns its path.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = tools.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Defaults to a 20-second limit, the standard grace, no arguments and the Linux profile, and
    // always runs in "/" with the fixture's log folder.
    Result run(const QString& executable, double timeout = 20,
               std::chrono::milliseconds grace = ToolCommand::kGrace,
               const QStringList& arguments = {}, const Platform& platform = Platform::forLinux()) {
        return ToolCommand::runProcess(executable, arguments, QStringLiteral("/"), timeout,
                                       platform, logs.path(), grace);
    }
};

QString numberedLines(int from, int to) {
    QString text;
    for (int i = from; i < to; ++i)
        text += QString::asprintf("%04d\n", i);
    return text;
}

// A signal gives its number as the status. Output that is not valid UTF-8, including a truncated
// sequence and an encoded surrogate, gives an empty text rather than a partly decoded one. 2500
// two-byte characters are cut to the last 2000.
TEST_F(ToolRun, StatusAndCapturedOutput) {
    struct Case {
        const char* name;
        QByteArray body;
        Result expected;
    } cases[] = {
        {"Nothing", "exit 0", {0, "", false}},
        {"BothStreamsInOrder", "echo out; echo err >&2; echo out2", {0, "out\nerr\nout2\n", false}},
        {"ExitStatus", "echo oops; exit 3", {3, "oops\n", false}},
        {"SignalNumber", "echo bye; kill -USR1 $$", {SIGUSR1, "bye\n", false}},
        // 5,000 characters, of which the last 2,000 are lines 600 to 999.
        {"OnlyTheTail",
         "i=0; while [ $i -lt 1000 ]; do printf '%04d\\n' $i; i=$((i+1)); done",
         {0, numberedLines(600, 1000), false}},
        {"MultiByteTail",
         "i=0; while [ $i -lt 2500 ]; do printf '\\303\\251'; i=$((i+1)); done",
         {0, QString(2000, QChar(0xE9)), false}},
        {"NotUtf8", "printf 'ok\\377ok'", {0, "", false}},
        {"EndsInsideASequence", "printf 'ok\\303'", {0, "", false}},
        {"EncodedSurrogate", "printf '\\355\\240\\200'", {0, "", false}},
        {"InputIsTheNullDevice", "read line; echo \"[$line]\"", {0, "[]\n", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(script(c.name, c.body)), c.expected) << c.name;
}

// The arguments reach the tool with no shell in between, so "$HOME" is not expanded and the empty
// argument survives.
TEST_F(ToolRun, ArgumentsPassAsTheyAre) {
    const QString tool = script("args", "for a in \"$@\"; do echo \"<$a>\"; done");
    EXPECT_EQ(run(tool, 20, ToolCommand::kGrace, {"cache", "clean", "--force", "a b", "$HOME", ""}),
              (Result{0, "<cache>\n<clean>\n<--force>\n<a b>\n<$HOME>\n<>\n", false}));
}

// PATH starts with the tool's own folder, then the common folders; the Linux profile adds two
// folders of its own at the end.
TEST_F(ToolRun, PathIsTheToolsFolderTheCommonFoldersAndTheProfilesPlainFolders) {
    const QString tool = script("path", "echo \"$PATH\"");
    const QString common = ":/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    EXPECT_EQ(run(tool, 20, ToolCommand::kGrace, {}, Platform::forMacOS()).output,
              tools.path() + common + "\n");
    EXPECT_EQ(run(tool, 20, ToolCommand::kGrace, {}, Platform::forLinux()).output,
              tools.path() + common + ":/snap/bin:/home/linuxbrew/.linuxbrew/bin\n");
}

// Only PATH is replaced; HOME comes through unchanged from the test's environment.
TEST_F(ToolRun, TheRestOfTheEnvironmentIsInherited) {
    const QString tool = script("home", "printf '%s' \"$HOME\"");
    EXPECT_EQ(run(tool).output, qEnvironmentVariable("HOME"));
}

TEST_F(ToolRun, OutlivingTheLimitIsATimeOutEvenWhenItThenExitsCleanly) {
    // The polite request ends it: sleep goes with the group, and the shell exits 0.
    const QString tool = script("slow", "trap 'exit 0' TERM; echo started; sleep 30 & wait");
    // Even though the shell exits 0 once asked to end, the run reports status -1 with the time-out
    // set and keeps the output printed before it.
    EXPECT_EQ(run(tool, 0.2), (Result{-1, "started\n", true}));
}

// A time-out with nothing printed yields an empty output, not an error text.
TEST_F(ToolRun, ATimeOutWithNoOutputSoFar) {
    EXPECT_EQ(run(script("silent", "sleep 30"), 0.2), (Result{-1, "", true}));
}

// "Took too long and was stopped" holds when it is said: a tool that ignores
// the request to end, and what it started in its group, are killed after the
// grace, also when the tool itself obeys and only its child stays.
TEST_F(ToolRun, WhatIgnoresTheRequestIsKilledWithItsGroupAfterTheGrace) {
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        // Ignoring is inherited: the sleep in the group ignores it too.
        {"ToolAndChildIgnoreIt", "trap '' TERM; sleep 60 & echo $! > \"$0.pids\"; "
                                 "echo $$ >> \"$0.pids\"; echo stay; while :; do sleep 1; done"},
        {"OnlyTheChildIgnoresIt", "(trap '' TERM; exec sleep 60) & echo $! > \"$0.pids\"; "
                                  "trap 'exit 0' TERM; echo stay; sleep 60 & wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = script(c.name, c.body);
        // A half-second limit with a 300 ms grace; only "stay" is captured before the kill.
        EXPECT_EQ(run(tool, 0.5, 300ms), (Result{-1, "stay\n", true}));
        QFile file(tool + ".pids");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The script writes the child's pid first and, in the first case, the shell's pid after
        // it, one per line.
        const QList<QByteArray> pids = file.readAll().trimmed().split('\n');
        ASSERT_FALSE(pids.isEmpty());
        for (const QByteArray& pid : pids) {
            // Requiring pid > 1 rejects a blank or broken line, which toInt() turns into 0.
            ASSERT_GT(pid.toInt(), 1);
            EXPECT_TRUE(endsSoon(pid.toInt())) << "process " << pid.constData() << " went on";
        }
    }
}

// A background grandchild keeps the output open past the 1.5-second limit, yet the run ends when
// the tool exits: status 0, no time-out, and "late" is not captured.
TEST_F(ToolRun, AGrandchildHoldingTheOutputDoesNotHoldTheRun) {
    const QString tool = script("parent", "(sleep 2; echo late) & echo early");
    EXPECT_EQ(run(tool, 1.5), (Result{0, "early\n", false}));
}

// A missing program gives status -1, no time-out, and a message naming it. An empty file without
// execute permission also gives -1 with some message.
TEST_F(ToolRun, AStartFailureIsStatusMinusOneWithItsReason) {
    const Result missing = run(tools.path() + "/missing");
    EXPECT_EQ(missing.status, -1);
    EXPECT_FALSE(missing.timedOut);
    EXPECT_TRUE(missing.output.contains("missing")) << missing.output.toStdString();

    const QString notExecutable = tools.path() + "/plain";
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Result refused = run(notExecutable);
    EXPECT_EQ(refused.status, -1);
    EXPECT_FALSE(refused.output.isEmpty());
}

// With an output folder that does not exist, the run returns the fixed message and the marker file
// never appears, showing the tool was not started.
TEST_F(ToolRun, NoOutputFileMeansNothingStarts) {
    const QString marker = tools.path() + "/ran";
    const QString tool = script("marker", "touch '" + marker.toUtf8() + "'");
    const Result result = ToolCommand::runProcess(
        tool, {}, QStringLiteral("/"), 20, Platform::forLinux(), logs.path() + "/missing-folder");
    EXPECT_EQ(result, (Result{-1, "Couldn't capture the tool's output.", false}));
    EXPECT_FALSE(QFile::exists(marker));
}

// An empty or relative folder text never makes a path: the output goes
// through the temporary folder, and the tool gets a usable $TMPDIR.
TEST_F(ToolRun, EmptyOrRelativeLogFolderUsesTheTemporaryFolder) {
    // The script prints "ok" only when TMPDIR is an absolute path to an existing folder.
    const QString tool =
        script("tmpdir", "case $TMPDIR in /*) [ -d \"$TMPDIR\" ] && echo ok ;; esac");
    for (const QString& folder : {QString(), QStringLiteral("relative")}) {
        const Result result = ToolCommand::runProcess(tool, {}, QStringLiteral("/"), 20,
                                                      Platform::forLinux(), folder);
        EXPECT_EQ(result, (Result{0, "ok\n", false})) << folder.toStdString();
    }
    // The relative text must not lead to a "relative" folder in the working directory.
    EXPECT_FALSE(QFile::exists("relative"));
}

// Each script waits up to 400 × 0.05 s = 20 s for the other's mark, then prints the target of its
// standard output through /proc, which exists only on Linux.
TEST_F(ToolRun, TwoRunsAtOnceWriteToDifferentFiles) {
    // Each run leaves a mark and waits for the other's, so both are running
    // at once, then names the file its output goes to.
    const QByteArray marks = tools.path().toUtf8() + "/mark-";
    const QString tool = script(
        "pair", ": > '" + marks + "'$$; i=0; while [ $i -lt 400 ]; do set -- '" + marks +
                    "'*; [ $# -ge 2 ] && break; sleep 0.05; i=$((i+1)); done; ls -l /proc/$$/fd/1");
    Result first;
    Result second;
    std::thread other([&] { second = run(tool); });
    first = run(tool);
    other.join();
    QStringList names;
    for (const Result& result : {first, second}) {
        // ls -l prints a link as "name -> target"; the text after the arrow is the output file's
        // path.
        const qsizetype arrow = result.output.indexOf(" -> ");
        ASSERT_GE(arrow, 0) << result.output.toStdString();
        names << result.output.mid(arrow + 4).trimmed();
    }
    EXPECT_NE(names[0], names[1]);
    for (const QString& name : names) {
        // Output files are named with this prefix inside the log folder and end in ".log".
        EXPECT_TRUE(name.startsWith(logs.path() + "/quillmoor-tool-")) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".log")) << name.toStdString();
    }
}

// The script lists the output files in the log folder while it runs, which includes its own file.
TEST_F(ToolRun, TheOutputFileIsPrivate) {
    const QString tool = script("mode", "for f in \"" + logs.path().toUtf8() +
                                            "\"/quillmoor-tool-*.log; do ls -l \"$f\"; done");
    // The mode must be read and write for the owner only. The second run feeds only the failure
    // message.
    EXPECT_TRUE(run(tool).output.startsWith("-rw------- ")) << run(tool).output.toStdString();
}

} // namespace
