/*
 * Checks AdminRunner, which runs cleanup operations with administrator rights through the
 * AppleScript interpreter. There are three operation kinds: emptying a folder, moving an app into
 * the Trash and deleting a local snapshot. isAllowed decides per operation and platform whether an
 * operation may run, and freeDestination picks an unused name in a folder. shellCommand quotes one
 * operation for /bin/sh, and script joins the commands into one privileged "do shell script"
 * literal. run checks every operation before starting the interpreter and maps how the interpreter
 * ended to a Failure. The shell tests run the produced text with the real /bin/sh on temporary
 * trees and compare every file left. The run tests swap the interpreter for a shell script that
 * records its arguments.
 */
#include "cleanup/AdminRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

using namespace qm;
using AdminRunner::Operation;

namespace {

// ---- allow rule ----

struct AllowCase {
    const char* name;
    Operation operation;
    // The expected answer on macOS. On Linux every case must be refused.
    bool allowed;
};

// The home the allow rule is given; no test reads the real one.
const QString kHome = QStringLiteral("/Users/tester");

// The only kind of destination the move cases accept: a name directly inside kHome's .Trash.
QString trash(const QString& name) {
    return kHome + "/.Trash/" + name;
}

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const AllowCase& c, std::ostream* os) {
    *os << c.name;
}

class AdminAllowRule : public testing::TestWithParam<AllowCase> {};

TEST_P(AdminAllowRule, OnTheMac) {
    EXPECT_EQ(AdminRunner::isAllowed(GetParam().operation, Platform::forMacOS(), kHome),
              GetParam().allowed);
}

TEST_P(AdminAllowRule, NeverOnLinux) {
    EXPECT_FALSE(AdminRunner::isAllowed(GetParam().operation, Platform::forLinux(), kHome));
}

// The cases together state the rule. A folder may be emptied only if it sits directly inside
// /Library/Caches or is exactly /Library/Logs/DiagnosticReports, once repeated and trailing
// slashes are collapsed. Names holding a line feed, a NUL, a glob or ".." are refused. An app may
// move only from /Applications or one folder below it, only if its name ends in .app, and only
// into kHome's own .Trash, not a lookalike such as .Trashcan. A snapshot name must have the full
// form of the first snapshot case, with no bare date, trailing line feed or extra text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdminAllowRule,
    testing::Values(
        AllowCase{"OneSharedCacheFolder", Operation::emptyFolder("/Library/Caches/com.example.app"),
                  true},
        AllowCase{"SharedCacheWithRepeatedSlashes",
                  Operation::emptyFolder("//Library//Caches/com.example.app/"), true},
        AllowCase{"DeeperInSharedCaches",
                  Operation::emptyFolder("/Library/Caches/com.example.app/sub"), false},
        AllowCase{"SharedCachesItself", Operation::emptyFolder("/Library/Caches"), false},
        AllowCase{"LogsFolder", Operation::emptyFolder("/Library/Logs"), false},
        AllowCase{"CrashReports", Operation::emptyFolder("/Library/Logs/DiagnosticReports"), true},
        AllowCase{"CrashReportsSubfolder",
                  Operation::emptyFolder("/Library/Logs/DiagnosticReports/Retired"), false},
        AllowCase{"UserCaches", Operation::emptyFolder("/Users/a/Library/Caches/com.x"), false},
        AllowCase{"CacheNameWithLineFeed", Operation::emptyFolder("/Library/Caches/a\nb"), false},
        AllowCase{"CacheNameWithNul",
                  Operation::emptyFolder(QString("/Library/Caches/a") + QChar(0) + "b"), false},
        AllowCase{"RefusedByPathRule", Operation::emptyFolder("/Library/Caches/a*"), false},
        AllowCase{"ParentStep", Operation::emptyFolder("/Library/Caches/.."), false},
        AllowCase{"AppIntoTrash",
                  Operation::moveToTrash("/Applications/Tool.app", trash("Tool.app")), true},
        AllowCase{"AppOneFolderDown",
                  Operation::moveToTrash("/Applications/Utilities/Tool.app", trash("Tool.app")),
                  true},
        AllowCase{"AppTwoFoldersDown",
                  Operation::moveToTrash("/Applications/A/B/Tool.app", trash("Tool.app")), false},
        AllowCase{"InsideAnApp",
                  Operation::moveToTrash("/Applications/Tool.app/Contents", trash("Contents")),
                  false},
        AllowCase{"NotAnApp", Operation::moveToTrash("/Applications/Tool.dmg", trash("Tool.dmg")),
                  false},
        AllowCase{"AppElsewhere", Operation::moveToTrash("/Library/Tool.app/x.app", trash("x.app")),
                  false},
        AllowCase{"IntoAFolderOutsideTheTrash",
                  Operation::moveToTrash("/Applications/Tool.app", "/Library/Tool.app"), false},
        AllowCase{
            "IntoAnotherUsersTrash",
            Operation::moveToTrash("/Applications/Tool.app", "/Users/zz-other/.Trash/Tool.app"),
            false},
        AllowCase{"IntoAFolderNamedLikeTheTrash",
                  Operation::moveToTrash("/Applications/Tool.app", kHome + "/.Trashcan/Tool.app"),
                  false},
        AllowCase{"DestinationWithLineFeed",
                  Operation::moveToTrash("/Applications/Tool.app", trash("Tool\n.app")), false},
        AllowCase{"Snapshot", Operation::deleteLocalSnapshot("2024-03-01-093000"), true},
        AllowCase{"SnapshotBareDate", Operation::deleteLocalSnapshot("2024-03-01"), false},
        AllowCase{"SnapshotFinalLineFeed", Operation::deleteLocalSnapshot("2024-03-01-093000\n"),
                  false},
        AllowCase{"SnapshotWithCommand",
                  Operation::deleteLocalSnapshot("2024-03-01-093000; rm -rf /"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- free destination ----

class FreeDestination : public testing::Test {
protected:
    // Each test gets a new empty folder in which the free name is sought.
    QTemporaryDir temp;
    QString folder() const { return temp.path(); }
    // Creates an empty file so that the name counts as taken.
    void occupy(const QString& name) {
        QFile file(folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the source's last path component is used. The source itself need not exist.
    std::string destination(const QString& path) {
        return AdminRunner::freeDestination(path, folder()).toStdString();
    }
    std::string in(const QString& name) { return (folder() + "/" + name).toStdString(); }
};

TEST_F(FreeDestination, CountsUpFromTwoBeforeTheExtension) {
    EXPECT_EQ(destination("/Applications/Tool.app"), in("Tool.app"));
    occupy("Tool.app");
    occupy("Tool 2.app");
    EXPECT_EQ(destination("/Applications/Tool.app"), in("Tool 3.app"));
    EXPECT_EQ(destination("/Applications/Tool.app/"), in("Tool 3.app"));
}

TEST_F(FreeDestination, NamesWithoutAnExtension) {
    occupy("Notes");
    EXPECT_EQ(destination("/x/Notes"), in("Notes 2"));
    occupy(".hidden");
    EXPECT_EQ(destination("/x/.hidden"), in(".hidden 2"));
    occupy("a.tar.gz");
    EXPECT_EQ(destination("/x/a.tar.gz"), in("a.tar 2.gz"));
}

// The link's target does not exist, yet its name still counts as taken, so the check looks at the
// link itself rather than following it.
TEST_F(FreeDestination, ADanglingLinkIsTaken) {
    ASSERT_TRUE(QFile::link(folder() + "/nowhere", folder() + "/Tool.app"));
    EXPECT_EQ(destination("/Applications/Tool.app"), in("Tool 2.app"));
}

// ---- shell commands and script ----

TEST(AdminShellCommand, QuotesEveryPath) {
    // find with -mindepth 1 -maxdepth 1 removes each direct child but keeps the folder itself.
    // Each path is single-quoted, and a single quote inside it becomes '\''.
    EXPECT_EQ(
        AdminRunner::shellCommand(Operation::emptyFolder("/Library/Caches/it's a folder"))
            .toStdString(),
        R"(/usr/bin/find '/Library/Caches/it'\''s a folder' -mindepth 1 -maxdepth 1 -exec /bin/rm -rf -- {} +)");
    // -n keeps mv from replacing an existing destination. -- keeps a name that starts with a
    // hyphen from being read as an option.
    EXPECT_EQ(AdminRunner::shellCommand(Operation::moveToTrash("/Applications/A.app", "/t/A 2.app"))
                  .toStdString(),
              "/bin/mv -n -- '/Applications/A.app' '/t/A 2.app'");
    EXPECT_EQ(AdminRunner::shellCommand(Operation::deleteLocalSnapshot("2024-03-01-093000"))
                  .toStdString(),
              "/usr/bin/tmutil deletelocalsnapshots '2024-03-01-093000'");
}

// Backslashes are doubled before quotes are escaped. The other order would double the backslash
// just added for each quote. So '\'' becomes '\\'', and a"b\c becomes a\"b\\c. Commands are joined
// with " ; ".
TEST(AdminScript, DoublesBackslashesThenEscapesQuotes) {
    EXPECT_EQ(
        AdminRunner::script({Operation::emptyFolder("/Library/Caches/it's a folder")})
            .toStdString(),
        R"(do shell script "/usr/bin/find '/Library/Caches/it'\\''s a folder' -mindepth 1 -maxdepth 1 -exec /bin/rm -rf -- {} +" with administrator privileges)");
    EXPECT_EQ(
        AdminRunner::script(
            {Operation::deleteLocalSnapshot("a\"b\\c"), Operation::deleteLocalSnapshot("d")})
            .toStdString(),
        R"(do shell script "/usr/bin/tmutil deletelocalsnapshots 'a\"b\\c' ; /usr/bin/tmutil deletelocalsnapshots 'd'" with administrator privileges)");
}

// Reads the AppleScript string literal back: only \\ and \" are escapes, and
// an unescaped quote would end the literal early.
std::optional<QString> unescapeScript(const QString& script) {
    // Anything not framed exactly by this head and tail is rejected with nullopt.
    const QString head = QStringLiteral("do shell script \"");
    const QString tail = QStringLiteral("\" with administrator privileges");
    if (!script.startsWith(head) || !script.endsWith(tail))
        return std::nullopt;
    const QString body = script.mid(head.size(), script.size() - head.size() - tail.size());
    QString out;
    // A backslash must be followed by a backslash or a quote. The escaped character is kept and
    // its backslash dropped, so "\\" reads back as one backslash.
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == u'"')
            return std::nullopt;
        if (body[i] == u'\\') {
            if (++i == body.size() || (body[i] != u'\\' && body[i] != u'"'))
                return std::nullopt;
        }
        out += body[i];
    }
    return out;
}

// Every file below `root`, as relative paths, links not followed.
std::set<std::string> tree(const QString& root) {
    // Hidden and system entries are included so that dot files and dangling links also show up in
    // the comparison.
    std::set<std::string> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    return out;
}

// Creates the parent folders first, and fails the test if the file cannot be opened.
void writeFile(const QString& path, const QByteArray& data = "x") {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// Names that break naive quoting: quotes of both kinds, backslashes, command
// substitution, globs, leading hyphens, line feeds and non-ASCII text.
const QStringList kHardNames = {
    QStringLiteral("it's a folder"),
    QStringLiteral("say \"hi\" \\ back\\slash\\"),
    QStringLiteral("$(touch pwned) `touch pwned2` ${HOME}"),
    QStringLiteral("star* ?[ab] ; & | > out"),
    QStringLiteral("-rf"),
    QStringLiteral("line\nfeed\ttab"),
    QStringLiteral("caf\u00e9 \u65e5\u672c \U0001F600 '\\''"),
};

// root holds the tree a command acts on. work is the shell's working folder and must stay empty,
// which catches a name taken as a relative path or a stray redirect.
class AdminShellRun : public testing::Test {
protected:
    QTemporaryDir temp;
    QString root() const { return temp.path() + "/root"; }
    QString work() const { return temp.path() + "/work"; }

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root()));
        ASSERT_TRUE(QDir().mkpath(work()));
    }

    // Runs `command` with /bin/sh in an empty working folder.
    void runShell(const QString& command) {
        // The 20-second wait fails the test instead of hanging. Output from both channels is kept
        // to print when a check fails.
        QProcess shell;
        shell.setWorkingDirectory(work());
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        ASSERT_TRUE(shell.waitForFinished(20000));
        output = shell.readAll();
    }

    // A folder with files, a hidden file, a subfolder and a link that leads
    // out of it; a sibling that starts with the same name and a link target
    // that must both survive.
    void fill(const QString& folder) {
        // The sibling starts with the folder's full name, so a command matching by prefix would
        // touch it. The link points outside the folder, so a deletion that followed it would
        // remove target/keep.
        writeFile(folder + "/a.txt");
        writeFile(folder + "/.hidden");
        writeFile(folder + "/sub/deep/file");
        writeFile(folder + " sibling/keep");
        writeFile(root() + "/target/keep");
        ASSERT_TRUE(QFile::link(root() + "/target", folder + "/link"));
    }

    QByteArray output;
};

// Afterwards only the emptied folder itself, the sibling with its file, and the link target may
// remain.
TEST_F(AdminShellRun, EmptyFolderEmptiesExactlyThatFolder) {
    for (const QString& name : kHardNames) {
        SCOPED_TRACE(name.toStdString());
        // The tree is rebuilt for each name, so what one name leaves cannot affect the next.
        ASSERT_TRUE(QDir(root()).removeRecursively());
        const QString folder = root() + "/" + name;
        fill(folder);
        runShell(AdminRunner::shellCommand(Operation::emptyFolder(folder)));
        EXPECT_EQ(tree(root()),
                  (std::set<std::string>{name.toStdString(), (name + " sibling").toStdString(),
                                         (name + " sibling/keep").toStdString(), "target",
                                         "target/keep"}))
            << output.toStdString();
        EXPECT_TRUE(tree(work()).empty()) << "the command did something in its working folder";
    }
}

// The trash starts empty, so freeDestination returns the app's own name there. The emptied apps
// folder must stay.
TEST_F(AdminShellRun, MoveToTrashMovesToExactlyTheDestination) {
    for (const QString& name : kHardNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(root()).removeRecursively());
        const QString source = root() + "/apps/" + name + ".app";
        writeFile(source + "/Contents/Info.plist");
        ASSERT_TRUE(QDir().mkpath(root() + "/trash"));
        const QString destination = AdminRunner::freeDestination(source, root() + "/trash");
        runShell(AdminRunner::shellCommand(Operation::moveToTrash(source, destination)));
        EXPECT_EQ(tree(root()), (std::set<std::string>{
                                    "apps", "trash", ("trash/" + name + ".app").toStdString(),
                                    ("trash/" + name + ".app/Contents").toStdString(),
                                    ("trash/" + name + ".app/Contents/Info.plist").toStdString()}))
            << output.toStdString();
        EXPECT_TRUE(tree(work()).empty());
    }
}

// The existing file keeps its place and its "old" contents, and the source app stays where it was.
TEST_F(AdminShellRun, MoveNeverReplacesWhatIsAlreadyThere) {
    writeFile(root() + "/apps/Tool.app/new", "new");
    writeFile(root() + "/trash/Tool.app", "old");
    runShell(AdminRunner::shellCommand(
        Operation::moveToTrash(root() + "/apps/Tool.app", root() + "/trash/Tool.app")));
    EXPECT_EQ(tree(root()), (std::set<std::string>{"apps", "apps/Tool.app", "apps/Tool.app/new",
                                                   "trash", "trash/Tool.app"}));
    QFile old(root() + "/trash/Tool.app");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// Each hard-named folder is followed by a missing one. Because commands are joined with ";" and
// not with "&&", a failing find must not stop the ones after it. The last operation moves
// kHardNames[1].app into the trash under kHardNames[2]'s name.
TEST_F(AdminShellRun, ScriptReadsBackToTheCommandsAndRunsThemAll) {
    QList<Operation> operations;
    QStringList commands;
    std::set<std::string> expected;
    for (const QString& name : kHardNames) {
        const QString folder = root() + "/" + name;
        writeFile(folder + "/a.txt");
        writeFile(folder + "/sub/b.txt");
        expected.insert(name.toStdString());
        operations << Operation::emptyFolder(folder);
        // A failing operation in the middle must not stop the later ones.
        operations << Operation::emptyFolder(root() + "/missing " + name);
    }
    const QString app = root() + "/" + kHardNames[1] + ".app";
    writeFile(app + "/Contents/x");
    operations << Operation::moveToTrash(app, root() + "/trash/" + kHardNames[2] + ".app");
    ASSERT_TRUE(QDir().mkpath(root() + "/trash"));
    const std::string moved = "trash/" + (kHardNames[2] + ".app").toStdString();
    expected.insert({"trash", moved, moved + "/Contents", moved + "/Contents/x"});
    for (const Operation& operation : operations)
        commands << AdminRunner::shellCommand(operation);

    // The script must read back to exactly the joined commands, which shows the AppleScript
    // escaping round-trips every hard name.
    const std::optional<QString> unescaped = unescapeScript(AdminRunner::script(operations));
    ASSERT_TRUE(unescaped.has_value());
    EXPECT_EQ(unescaped->toStdString(), commands.join(" ; ").toStdString());

    // After running, each folder is left empty, no missing folder is created, and the app appears
    // only under its trash name.
    runShell(*unescaped);
    EXPECT_EQ(tree(root()), expected) << output.toStdString();
    EXPECT_TRUE(tree(work()).empty());
}

// ---- the run ----

using AdminRunner::Failure;

// A stand-in for the AppleScript interpreter that records its arguments, one
// per line, then does what the case says; the output file goes to a folder of
// the test's own.
class AdminRun : public testing::Test {
protected:
    QTemporaryDir temp;
    QTemporaryDir logs;
    QString calls() const { return temp.path() + "/calls"; }

    // A stale calls file is removed so that recorded() reflects only this run. The home matches
    // the Trash used in kAllowedOperations.
    AdminRunner::RunSettings standIn(const QByteArray& body,
                                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const QString path = temp.path() + "/osascript";
        QFile::remove(calls());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // printf writes each argument on its own line to the calls file, then the case's body
        // runs.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + calls().toUtf8() + "'\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AdminRunner::RunSettings settings;
        settings.home = QStringLiteral("/Users/tester");
        settings.osascript = path;
        settings.limit = limit;
        settings.logFolder = logs.path();
        return settings;
    }

    // The recorded arguments; nothing when the stand-in never ran.
    std::optional<QString> recorded() const {
        QFile file(calls());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }

    void TearDown() override {
        EXPECT_TRUE(QDir(logs.path()).isEmpty()) << "an output file was left behind";
    }
};

// One operation of each kind, each allowed on macOS when the home is /Users/tester.
const QList<Operation> kAllowedOperations = {
    Operation::emptyFolder("/Library/Caches/com.example.app"),
    Operation::moveToTrash("/Applications/Tool.app", "/Users/tester/.Trash/Tool 2.app"),
    Operation::deleteLocalSnapshot("2024-03-01-093000"),
};

TEST_F(AdminRun, AnEmptyListSucceedsWithoutAPrompt) {
    for (const Platform* platform : {&Platform::forMacOS(), &Platform::forLinux()}) {
        EXPECT_EQ(AdminRunner::run({}, *platform, standIn("exit 1")), std::nullopt);
        EXPECT_EQ(recorded(), std::nullopt);
    }
}

TEST_F(AdminRun, NeverOnLinux) {
    const AdminRunner::RunSettings settings = standIn("exit 0");
    EXPECT_EQ(AdminRunner::run(kAllowedOperations, Platform::forLinux(), settings),
              Failure::notAllowed("/Library/Caches/com.example.app"));
    EXPECT_EQ(AdminRunner::run({Operation::deleteLocalSnapshot("2024-03-01-093000")},
                               Platform::forLinux(), settings),
              Failure::notAllowed("Time Machine snapshot 2024-03-01-093000"));
    EXPECT_EQ(recorded(), std::nullopt);
}

// Without a home there is no Trash to move into: "/.Trash" at the top of the
// disk is nobody's.
TEST_F(AdminRun, WithoutAHomeNoMoveRuns) {
    // The move is refused at the allow rule, and run reports it by its source path.
    const Operation move = Operation::moveToTrash("/Applications/Tool.app", "/.Trash/Tool.app");
    EXPECT_FALSE(AdminRunner::isAllowed(move, Platform::forMacOS(), QString()));
    AdminRunner::RunSettings settings = standIn("exit 0");
    settings.home.clear();
    EXPECT_EQ(AdminRunner::run({move}, Platform::forMacOS(), settings),
              Failure::notAllowed("/Applications/Tool.app"));
    EXPECT_EQ(recorded(), std::nullopt);
}

TEST_F(AdminRun, OneRefusedOperationRunsNothingAndIsNamed) {
    struct Case {
        const char* name;
        Operation refused;
        QString named;
    } cases[] = {
        {"Folder", Operation::emptyFolder("/Library/Caches"), "/Library/Caches"},
        {"MoveOutsideTheTrash",
         Operation::moveToTrash("/Applications/Tool.app", "/Library/Tool.app"),
         "/Applications/Tool.app"},
        {"MoveIntoAnotherHomesTrash",
         Operation::moveToTrash("/Applications/Tool.app", "/Users/other/.Trash/Tool.app"),
         "/Applications/Tool.app"},
        {"BareDate", Operation::deleteLocalSnapshot("2024-03-01"),
         "Time Machine snapshot 2024-03-01"},
    };
    for (const Case& c : cases) {
        QList<Operation> operations = kAllowedOperations;
        // The refused operation is third, after two allowed ones. Nothing may run, so a refusal
        // cannot be reached after a partial run.
        operations.insert(2, c.refused); // third of four
        EXPECT_EQ(AdminRunner::run(operations, Platform::forMacOS(), standIn("exit 0")),
                  Failure::notAllowed(c.named))
            << c.name;
        EXPECT_EQ(recorded(), std::nullopt) << c.name;
    }
}

TEST_F(AdminRun, RunsTheWholeListAsOneScript) {
    EXPECT_EQ(AdminRunner::run(kAllowedOperations, Platform::forMacOS(), standIn("exit 0")),
              std::nullopt);
    // The interpreter gets exactly two arguments: "-e" and the whole script.
    EXPECT_EQ(recorded(), "-e\n" + AdminRunner::script(kAllowedOperations) + "\n");
}

// The script runs in "/", whatever folder this program was started from.
TEST_F(AdminRun, TheScriptRunsAtTheTopOfTheDisk) {
    const QString where = temp.path() + "/where";
    const QString saved = QDir::currentPath();
    // The test moves into the logs folder and restores the old folder before any check. That way a
    // failed expectation cannot leave the program elsewhere.
    ASSERT_TRUE(QDir::setCurrent(logs.path()));
    const std::optional<Failure> result = AdminRunner::run(
        kAllowedOperations, Platform::forMacOS(), standIn("pwd > '" + where.toUtf8() + "'"));
    ASSERT_TRUE(QDir::setCurrent(saved));
    EXPECT_EQ(result, std::nullopt);
    QFile file(where);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "/\n");
}

// How each ending is read. A zero exit succeeds, whatever was printed. "(-128)" in the output
// means the prompt was dismissed, even when it is printed before running out of time. A nonzero
// exit gives failed, with the output trimmed of surrounding blank lines and spaces, or empty when
// there was no output. Passing the limit gives a fixed too-long message.
TEST_F(AdminRun, WhatTheScriptsEndMeans) {
    struct Case {
        const char* name;
        QByteArray body;
        std::chrono::milliseconds limit;
        std::optional<Failure> expected;
    } cases[] = {
        {"Success", "echo done", std::chrono::seconds(20), std::nullopt},
        {"DismissedPrompt", "echo '0:80: execution error: User canceled. (-128)' >&2; exit 1",
         std::chrono::seconds(20), Failure::cancelled()},
        {"ScriptError", "printf '\\n  0:20: execution error: rm: busy (1)\\n\\n'; exit 1",
         std::chrono::seconds(20), Failure::failed("0:20: execution error: rm: busy (1)")},
        {"ErrorWithoutOutput", "exit 1", std::chrono::seconds(20), Failure::failed("")},
        {"TooLong", "sleep 30", std::chrono::milliseconds(200),
         Failure::failed("It took too long.")},
        {"DismissedThenTooLong", "echo '(-128)'; sleep 30", std::chrono::milliseconds(200),
         Failure::cancelled()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            AdminRunner::run(kAllowedOperations, Platform::forMacOS(), standIn(c.body, c.limit)),
            c.expected)
            << c.name;
        EXPECT_TRUE(recorded().has_value()) << c.name;
    }
}

} // namespace
