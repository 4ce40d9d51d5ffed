/*
 * Runs ToolCommand values through CleanupExecutor::runToolCommand against shell-script tools
 * written into the fake home. Each script records its name, arguments and sometimes its working
 * folder in a calls file, so the tests check both the ToolOutcome and exactly which commands ran.
 * Covered cases include tool not found, error text taken from the last non-blank output line,
 * timeout, pip missing, Docker's engine being down on each platform, and a hostile working folder.
 * TearDown requires that no output file is left in the logs folder after any case.
 */
#include "cleanup/CleanupExecutor.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace qm;
using Outcome = CleanupExecutor::ToolOutcome;

namespace {

// Fake tools in a fake home's ~/.local/bin, found only there: none of the
// machine's own tools is ever run. Each tool appends its name and arguments
// to a calls file, then does what the case says.
class RunToolCommand : public testing::Test {
protected:
    // Each TEST_F gets its own fixture, so every test starts from a fresh fake home.
    test::FakeHome fake{test::FakeHome::Layout::Linux};
    // Passed to runToolCommand as the folder for output files; TearDown checks it is empty again.
    QTemporaryDir logs;

    QString bin() const { return fake.home() + "/.local/bin"; }
    QString calls() const { return fake.root() + "/calls"; }

    // The script logs "name args" and then runs body. It is owner-only executable, which the
    // locator's isExecutable check requires.
    void tool(const QString& name, const QByteArray& body) {
        ASSERT_TRUE(QDir().mkpath(bin()));
        QFile file(bin() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> '" + calls().toUtf8() + "'\n" +
                   body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Finds a tool only as an executable file in the fake bin folder. A nullopt result is what
    // turns into Outcome::notInstalled.
    CleanupExecutor::Locator locator() const {
        return [folder = bin()](const QString& name) -> std::optional<QString> {
            const QFileInfo info(folder + "/" + name);
            if (info.isFile() && info.isExecutable())
                return info.filePath();
            return std::nullopt;
        };
    }

    // The fake home is passed as the home the tool runs in, on the Linux platform.
    Outcome run(const ToolCommand& command) {
        return CleanupExecutor::runToolCommand(command, fake.home(), Platform::forLinux(),
                                               locator(), logs.path());
    }

    // A calls file that does not exist reads as an empty list, which is what cases that run
    // nothing expect.
    QStringList recordedCalls() const {
        QFile file(calls());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Holds for every outcome, including a tool stopped for taking too long.
    void TearDown() override {
        EXPECT_TRUE(QDir(logs.path()).isEmpty()) << "an output file was left behind";
    }
};

ToolCommand allowed(const char* id) {
    return ToolCommand::allowList().at(QString::fromLatin1(id));
}

TEST_F(RunToolCommand, OutcomesAndWhatRan) {
    ToolCommand slowBrew = allowed("brew.cleanup");
    // Set far below the script's sleep 30, so the run must be stopped.
    slowBrew.timeout = 0.2;
    // Argument commands take a value such as a volume name; the result here should run "docker
    // volume rm cache-vol".
    const ToolCommand volume = ToolCommand::argumentCommands()
                                   .at("docker.volume_remove")
                                   .command("docker.volume_remove", {"cache-vol"});
    struct Case {
        const char* name;
        ToolCommand command;
        std::map<QString, QByteArray> tools;
        Outcome expected;
        QStringList calls;
    } cases[] = {
        {"NotInstalled", allowed("npm.cache_clean"), {}, Outcome::notInstalled(), {}},
        {"Ran",
         allowed("npm.cache_clean"),
         {{"npm", "echo cleaned"}},
         Outcome::ran(),
         {"npm cache clean --force"}},
        {"ErrorWithItsLastLine",
         allowed("brew.cleanup"),
         {{"brew", "echo first; echo 'Error: no permission' >&2; echo; printf '\\n'; exit 4"}},
         Outcome::failed("brew stopped with an error. Error: no permission"),
         {"brew cleanup"}},
        {"ErrorWithoutOutput",
         allowed("brew.cleanup"),
         {{"brew", "exit 1"}},
         Outcome::failed("brew stopped with an error. "),
         {"brew cleanup"}},
        {"TooLong",
         slowBrew,
         {{"brew", "echo working; sleep 30"}},
         Outcome::failed("brew took too long and was stopped."),
         {"brew cleanup"}},
        {"NoPip",
         allowed("pip.cache_purge"),
         {{"python3", "echo 'python3: No module named pip' >&2; exit 1"}},
         Outcome::notInstalled(),
         {"python3 -I -m pip cache purge"}},
        {"NoPipEvenWithStatusZero",
         allowed("pip.cache_purge"),
         {{"python3", "echo 'No module named pip'"}},
         Outcome::notInstalled(),
         {"python3 -I -m pip cache purge"}},
        {"OnlyPipLooksForPip",
         allowed("uv.cache_clean"),
         {{"uv", "echo 'No module named pip'; exit 2"}},
         Outcome::failed("uv stopped with an error. No module named pip"),
         {"uv cache clean"}},
        {"DockerEngineDown",
         allowed("docker.system_prune"),
         {{"docker", "[ \"$1\" = info ] && { echo 'Cannot connect' >&2; exit 1; }; exit 0"}},
         Outcome::failed("Docker isn't running. Start its service (systemctl start docker), "
                         "then clean again."),
         {"docker info --format {{.ServerVersion}}"}},
        {"DockerEngineUp",
         volume,
         {{"docker", "[ \"$1\" = info ] && echo 27.1.1; exit 0"}},
         Outcome::ran(),
         {"docker info --format {{.ServerVersion}}", "docker volume rm cache-vol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's tools and calls, so a case with no tools finds none left
        // over.
        QDir(bin()).removeRecursively();
        QFile::remove(calls());
        for (const auto& [name, body] : c.tools)
            tool(name, body);
        EXPECT_EQ(run(c.command), c.expected);
        EXPECT_EQ(recordedCalls(), c.calls);
    }
}

// Started from a folder that holds what a tool would read as its own (a pip
// module for Python, a project settings file for npm), the tools run in the
// home, and Python isolated: nothing of that folder runs. The stand-ins do
// what the real tools do with their working folder.
TEST_F(RunToolCommand, AHostileStartingFolderReachesNoTool) {
    const QString hostile = fake.root() + "/hostile";
    const QString marker = fake.root() + "/marker";
    const QByteArray touch = "touch '" + marker.toUtf8() + "'\n";
    test::FakeHome::writeText(hostile + "/pip/__main__.py", touch);
    test::FakeHome::writeText(hostile + "/.npmrc", touch);
    // pwd -P records the working folder with links resolved, which is why the home is compared
    // through canonicalFilePath.
    const QByteArray where = "pwd -P >> '" + calls().toUtf8() + "'\n";
    // Without -I, Python puts its working folder first on the module path.
    tool("python3",
         where + "[ \"$1\" = -I ] || { [ -f pip/__main__.py ] && . ./pip/__main__.py; }");
    // npm reads the settings of the project it is started in.
    tool("npm", where + "[ -f .npmrc ] && . ./.npmrc; exit 0");

    // The current folder is put back before any EXPECT, so later tests do not run from the hostile
    // folder.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(hostile));
    const Outcome pip = run(allowed("pip.cache_purge"));
    const Outcome npm = run(allowed("npm.cache_clean"));
    ASSERT_TRUE(QDir::setCurrent(saved));

    EXPECT_EQ(pip, Outcome::ran());
    EXPECT_EQ(npm, Outcome::ran());
    // No marker means neither the hostile pip module nor the .npmrc was sourced.
    EXPECT_FALSE(QFile::exists(marker));
    const QString home = QFileInfo(fake.home()).canonicalFilePath();
    EXPECT_EQ(recordedCalls(), (QStringList{"python3 -I -m pip cache purge", home,
                                            "npm cache clean --force", home}));
}

// Docker's engine is an app to open on macOS and a service to start on Linux.
TEST_F(RunToolCommand, DockerDownSaysHowToStartItOnEachSystem) {
    // Only the info probe fails, so the message is decided by the platform alone.
    tool("docker", "[ \"$1\" = info ] && exit 1; exit 0");
    const struct {
        const Platform* platform;
        const char* message;
    } cases[] = {
        {&Platform::forLinux(),
         "Docker isn't running. Start its service (systemctl start docker), then clean again."},
        {&Platform::forMacOS(), "Docker isn't running. Open Docker, then clean again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform->systemName.toStdString());
        EXPECT_EQ(CleanupExecutor::runToolCommand(allowed("docker.system_prune"), fake.home(),
                                                  *c.platform, locator(), logs.path()),
                  Outcome::failed(c.message));
    }
}

TEST_F(RunToolCommand, TheDefaultLocatorSearchesTheHome) {
    // A name no machine has, so only the fake home's copy can be found.
    const ToolCommand command{"test.clean", "quillmoor-test-tool", {"clean"}, 20, false, false};
    tool(command.tool, "exit 0");
    for (const Platform* platform : {&Platform::forMacOS(), &Platform::forLinux()}) {
        QFile::remove(calls());
        // An empty locator makes runToolCommand use its default lookup, which must find the tool
        // in the fake home's .local/bin on both platforms.
        EXPECT_EQ(CleanupExecutor::runToolCommand(command, fake.home(), *platform, {}, logs.path()),
                  Outcome::ran());
        EXPECT_EQ(recordedCalls(), QStringList{"quillmoor-test-tool clean"});
    }
}

} // namespace
