/*
 * Tests the static side of ToolCommand: the allow list of fixed commands and the commands that
 * take names, the regular expressions that vet those names, the check that a path is a cache
 * inside the home folder, and the lookup of a tool's executable across a platform's ordered search
 * folders. The folder and locate tests build real folders, plain files, executables and links in a
 * QTemporaryDir, so the code under test reads actual file-system entries. The developer-folder
 * tests run a shell script in the selector's place and expect only a successful, nonempty, trimmed
 * answer to count. Each parameterized suite names its cases through PrintTo and a name lambda, so
 * a failure reports the case by name.
 */
#include "cleanup/ToolCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qm;

namespace {

// Turns the list into std::string values so EXPECT_EQ on two lists prints the differing elements
// readably.
std::vector<std::string> texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// An empty optional becomes "<nothing>", so a missing result compares as a plain string and shows
// up in the failure message.
std::string text(const std::optional<QString>& value) {
    return value ? value->toStdString() : std::string("<nothing>");
}

// Creates the parent folders first, writes a one-line shell header, and then applies the
// permission bits. An ASSERT inside a void helper only returns from the helper, so the calling
// test goes on after a failure here.
void makeFile(const QString& path, QFile::Permissions permissions) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("#!/bin/sh\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// Grants the owner read and write access, and grants execute to the owner, the group and others.
void makeExecutable(const QString& path) {
    makeFile(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                       QFile::ExeOther);
}

// ---- tables ----

TEST(ToolCommandTables, EveryEntryIsFiledUnderItsOwnId) {
    // The count pins the table size, so adding or removing an entry means updating this number.
    EXPECT_EQ(ToolCommand::allowList().size(), 16u);
    for (const auto& [id, command] : ToolCommand::allowList()) {
        EXPECT_EQ(id, command.id);
        // A zero limit would let no command run, so every entry must carry a positive timeout.
        EXPECT_GT(command.timeout, 0);
        // Only Docker's commands wait for its engine.
        EXPECT_EQ(command.needsDockerEngine, command.tool == QStringLiteral("docker"))
            << id.toStdString();
    }
    // The commands that take names live in their own table; the next test shows that ids from
    // either table are absent from the other.
    EXPECT_EQ(ToolCommand::argumentCommands().size(), 4u);
}

TEST(ToolCommandTables, PipRunsThroughPython) {
    // at() throws if the id is absent, which fails the test instead of reading a missing entry.
    const ToolCommand& pip = ToolCommand::allowList().at(QStringLiteral("pip.cache_purge"));
    EXPECT_EQ(pip.tool, QStringLiteral("python3"));
    // The tool is python3 run in isolated mode (-I) with -m pip, not a pip executable.
    EXPECT_EQ(texts(pip.arguments),
              (std::vector<std::string>{"-I", "-m", "pip", "cache", "purge"}));
    EXPECT_EQ(pip.timeout, 300);
    EXPECT_TRUE(pip.emptiesCacheWhenMissing);
}

TEST(ToolCommandTables, IdsThatAreNotToolCommands) {
    // The list includes an upper-case form of a real id and the empty string, so lookups must
    // match exactly and case-sensitively.
    for (const char* id : {"tmutil.delete_local_snapshots", "finder.empty_trash", "npm.cache",
                           "NPM.CACHE_CLEAN", ""}) {
        EXPECT_FALSE(ToolCommand::allowList().contains(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(ToolCommand::argumentCommands().contains(QString::fromLatin1(id))) << id;
    }
}

TEST(ToolCommandTables, ArgumentCommandAppendsTheNamesAfterTheFixedArguments) {
    const auto& entry = ToolCommand::argumentCommands().at(QStringLiteral("docker.volume_remove"));
    // The comparison is by address, so the entry must point at the single shared expression that
    // namePattern() returns.
    EXPECT_EQ(entry.pattern, &ToolCommand::namePattern());
    // command() returns the fixed arguments "volume" and "rm" followed by the names in the order
    // given, with a 600-second limit and the two flags shown below.
    const ToolCommand built =
        entry.command(QStringLiteral("docker.volume_remove"), {"cache_a", "cache.b"});
    EXPECT_EQ(built, (ToolCommand{"docker.volume_remove",
                                  "docker",
                                  {"volume", "rm", "cache_a", "cache.b"},
                                  600,
                                  false,
                                  true}));

    const auto& device = ToolCommand::argumentCommands().at(QStringLiteral("simctl.delete_device"));
    EXPECT_EQ(device.pattern, &ToolCommand::uuidPattern());
    // An argument entry carries its own engine flag, which stays false for the simulator-device
    // command.
    EXPECT_FALSE(device.needsDockerEngine);
    EXPECT_EQ(ToolCommand::argumentCommands().at(QStringLiteral("ollama.rm")).pattern,
              &ToolCommand::modelPattern());
}

// ---- patterns ----

enum class Pattern { Name, Uuid, Model };

// One case for a pattern. The name field doubles as the gtest case name, so it may contain only
// letters, digits and underscores.
struct PatternCase {
    const char* name;
    Pattern pattern;
    QString text;
    bool matches;
};

// Without this overload gtest would print the struct as raw bytes; with it, failure output shows
// only the case name.
void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgumentPattern : public testing::TestWithParam<PatternCase> {};

// The cases with a leading, inner or final line feed, or with one character too many, must fail. A
// match therefore has to cover the whole text, and a pattern ending in a plain $ would not do,
// since in PCRE $ also matches before a final newline.
TEST_P(ArgumentPattern, MatchesTheWholeTextOnly) {
    const PatternCase& c = GetParam();
    // Maps the enum onto the three shared patterns, with Model as the fallback.
    const QRegularExpression& pattern = c.pattern == Pattern::Name   ? ToolCommand::namePattern()
                                        : c.pattern == Pattern::Uuid ? ToolCommand::uuidPattern()
                                                                     : ToolCommand::modelPattern();
    EXPECT_EQ(pattern.match(c.text).hasMatch(), c.matches);
}

// Hex digits in 8-4-4-4-12 groups, reused below in upper case, in lower case, without hyphens,
// with an extra digit and with one non-hex letter.
const QString kUuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentPattern,
    testing::Values(
        PatternCase{"NamePlain", Pattern::Name, "my_volume-1.data", true},
        PatternCase{"NameSingleCharacter", Pattern::Name, "a", true},
        PatternCase{"NameEmpty", Pattern::Name, "", false},
        PatternCase{"NameFinalLineFeed", Pattern::Name, "volume\n", false},
        PatternCase{"NameLeadingLineFeed", Pattern::Name, "\nvolume", false},
        PatternCase{"NameInnerLineFeed", Pattern::Name, "vol\nume", false},
        PatternCase{"NameLooksLikeAnOption", Pattern::Name, "-f", false},
        PatternCase{"NameLeadingDot", Pattern::Name, ".hidden", false},
        PatternCase{"NameSpace", Pattern::Name, "my volume", false},
        PatternCase{"NameSlash", Pattern::Name, "a/b", false},
        PatternCase{"NameNonAsciiLetter", Pattern::Name, QStringLiteral("caf\u00e9"), false},
        PatternCase{"NameFullwidthDigit", Pattern::Name, QStringLiteral("v\uff11"), false},
        PatternCase{"NameNul", Pattern::Name, QString("ab") + QChar(0), false},
        PatternCase{"UuidUpper", Pattern::Uuid, kUuid, true},
        PatternCase{"UuidLower", Pattern::Uuid, kUuid.toLower(), true},
        PatternCase{"UuidFinalLineFeed", Pattern::Uuid, kUuid + "\n", false},
        PatternCase{"UuidTooLong", Pattern::Uuid, kUuid + "0", false},
        PatternCase{"UuidWithoutHyphens", Pattern::Uuid, QString(kUuid).remove('-'), false},
        PatternCase{"UuidNotHex", Pattern::Uuid, QString(kUuid).replace(0, 1, "G"), false},
        PatternCase{"ModelWithTag", Pattern::Model, "llama3.1:8b", true},
        PatternCase{"ModelWithNamespace", Pattern::Model, "library/mistral:latest", true},
        PatternCase{"ModelFinalLineFeed", Pattern::Model, "llama3\n", false},
        PatternCase{"ModelLooksLikeAnOption", Pattern::Model, "--all", false},
        PatternCase{"ModelLeadingSlash", Pattern::Model, "/etc/passwd", false},
        PatternCase{"ModelSpace", Pattern::Model, "llama 3", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- cache paths ----

struct CachePathCase {
    // Case name, printed by PrintTo and used as the gtest name.
    const char* name;
    const char* path;
    // Expected result of isCachePath under the macOS profile.
    bool onTheMac;
    // Expected result under the Linux profile.
    bool onLinux;
};

void PrintTo(const CachePathCase& c, std::ostream* os) {
    *os << c.name;
}

class CachePath : public testing::TestWithParam<CachePathCase> {};

// Both profiles use the same home, "/Users/a", so only the platform changes between the two
// checks.
TEST_P(CachePath, NeedsHomeAndAKnownFragment) {
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(ToolCommand::isCachePath(path, "/Users/a", Platform::forMacOS()),
              GetParam().onTheMac);
    EXPECT_EQ(ToolCommand::isCachePath(path, "/Users/a", Platform::forLinux()), GetParam().onLinux);
}

// "/Users/ab" shares the text prefix of home but is another folder, so the match must end on a
// path separator. "/.npm" alone fails while a path inside it passes. The
// "~/.local/share/pnpm/store" fragment counts only on Linux, and never for the folder above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CachePath,
    testing::Values(
        CachePathCase{"LibraryCaches", "/Users/a/Library/Caches/com.x", true, true},
        CachePathCase{"OtherHomeSharingThePrefix", "/Users/ab/Library/Caches/com.x", false, false},
        CachePathCase{"PnpmStore", "/Users/a/.pnpm-store", true, true},
        CachePathCase{"NpmWithoutTrailingSlash", "/Users/a/.npm", false, false},
        CachePathCase{"NpmInside", "/Users/a/.npm/_cacache", true, true},
        CachePathCase{"XdgCache", "/Users/a/.cache/pip", true, true},
        CachePathCase{"PnpmLibraryStore", "/Users/a/Library/pnpm/store/v3", true, true},
        CachePathCase{"PnpmLinuxStore", "/Users/a/.local/share/pnpm/store", false, true},
        CachePathCase{"PnpmLinuxStoreInside", "/Users/a/.local/share/pnpm/store/v3", false, true},
        CachePathCase{"PnpmLinuxFolderAboveTheStore", "/Users/a/.local/share/pnpm", false, false},
        CachePathCase{"SharedCachesOutsideHome", "/Library/Caches/x", false, false},
        CachePathCase{"LinuxStoreOutsideHome", "/srv/.local/share/pnpm/store", false, false},
        CachePathCase{"HomeItself", "/Users/a", false, false},
        CachePathCase{"NoFragment", "/Users/a/Documents/Caches/x", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- version folders, search folders and locate ----

class ToolFolders : public testing::Test {
protected:
    // A fresh folder for each test, removed with the fixture.
    QTemporaryDir temp;
    // The home path is not created up front; each test makes only the folders it needs under it.
    QString home() const { return temp.path() + "/home"; }
    void mkdirs(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }
};

TEST_F(ToolFolders, VersionFoldersNewestFirstByNumber) {
    const QString folder = temp.path() + "/versions";
    for (const char* name :
         {"3.9", "3.12", "3.10", "Current", ".DS_Store", "v2.0.10", "v2.0.9", "3.12b1"})
        mkdirs(folder + "/" + name);
    EXPECT_EQ(texts(ToolCommand::versionFolders(folder)),
              texts({folder + "/v2.0.10", folder + "/v2.0.9", folder + "/3.12b1", folder + "/3.12",
                     folder + "/3.10", folder + "/3.9"}));
}

// A missing folder, a folder holding only excluded names, and a plain file all give an empty list.
TEST_F(ToolFolders, VersionFoldersOfAMissingOrEmptyFolderAreNone) {
    EXPECT_TRUE(ToolCommand::versionFolders(temp.path() + "/missing").isEmpty());
    mkdirs(temp.path() + "/only/Current");
    mkdirs(temp.path() + "/only/.hidden");
    EXPECT_TRUE(ToolCommand::versionFolders(temp.path() + "/only").isEmpty());
    // A file is not a folder to list.
    makeFile(temp.path() + "/file", QFile::ReadOwner);
    EXPECT_TRUE(ToolCommand::versionFolders(temp.path() + "/file").isEmpty());
}

// The fixed macOS folders are listed whether or not they exist, and /usr/bin is not among them.
// Only the version folders come from what exists, newest first, each with "/bin" appended.
TEST_F(ToolFolders, MacSearchListHasTheFixedOrderAndNeverUsrBin) {
    mkdirs(home() + "/.nvm/versions/node/18.20.4");
    mkdirs(home() + "/.nvm/versions/node/20.11.1");
    const QStringList folders = ToolCommand::searchDirectories(home(), Platform::forMacOS());
    const QString h = home();
    EXPECT_EQ(texts(folders), texts({"/opt/homebrew/bin",
                                     "/usr/local/bin",
                                     h + "/.docker/bin",
                                     h + "/.orbstack/bin",
                                     "/Applications/Docker.app/Contents/Resources/bin",
                                     h + "/.volta/bin",
                                     h + "/.local/bin",
                                     h + "/.cargo/bin",
                                     h + "/.bun/bin",
                                     h + "/Library/pnpm",
                                     h + "/.pyenv/shims",
                                     "/usr/local/go/bin",
                                     h + "/go/bin",
                                     h + "/miniconda3/bin",
                                     h + "/anaconda3/bin",
                                     h + "/miniforge3/bin",
                                     h + "/opt/anaconda3/bin",
                                     h + "/opt/miniconda3/bin",
                                     h + "/.nvm/versions/node/20.11.1/bin",
                                     h + "/.nvm/versions/node/18.20.4/bin"}));
}

// The Linux list is the whole macOS list followed by the system folders and the fnm versions,
// newest first, each with "/installation/bin".
TEST_F(ToolFolders, LinuxSearchListAddsTheProfileFoldersAtTheEnd) {
    mkdirs(home() + "/.local/share/fnm/node-versions/v18.1.0");
    mkdirs(home() + "/.local/share/fnm/node-versions/v20.0.0");
    const QStringList mac = ToolCommand::searchDirectories(home(), Platform::forMacOS());
    const QStringList linux = ToolCommand::searchDirectories(home(), Platform::forLinux());
    // Stops here if the Linux list is no longer, since the mid() calls below assume a longer list.
    ASSERT_GT(linux.size(), mac.size());
    EXPECT_EQ(texts(linux.mid(0, mac.size())), texts(mac));
    const QString fnm = home() + "/.local/share/fnm/node-versions/";
    EXPECT_EQ(texts(linux.mid(mac.size())),
              texts({"/usr/bin", "/bin", "/snap/bin", "/home/linuxbrew/.linuxbrew/bin",
                     home() + "/.linuxbrew/bin", fnm + "v20.0.0/installation/bin",
                     fnm + "v18.1.0/installation/bin"}));
}

// Both versions hold the tool, and the newer one wins because it comes earlier in the search list.
TEST_F(ToolFolders, LocateTakesTheNewestVersionFolder) {
    const QString tool = QStringLiteral("qm-test-node");
    makeExecutable(home() + "/.nvm/versions/node/18.20.4/bin/" + tool);
    makeExecutable(home() + "/.nvm/versions/node/20.11.1/bin/" + tool);
    EXPECT_EQ(text(ToolCommand::locate(tool, home(), Platform::forMacOS())),
              (home() + "/.nvm/versions/node/20.11.1/bin/" + tool).toStdString());
}

// A folder and a non-executable file with the tool's name sit in earlier search folders. locate
// passes over both and takes the later executable, and returns nothing when no folder holds the
// name.
TEST_F(ToolFolders, LocateSkipsWhatIsNotAnExecutableFile) {
    const QString tool = QStringLiteral("qm-test-tool");
    // Earlier folders hold a folder and a plain file of that name.
    mkdirs(home() + "/.docker/bin/" + tool);
    makeFile(home() + "/.orbstack/bin/" + tool, QFile::ReadOwner | QFile::WriteOwner);
    makeExecutable(home() + "/go/bin/" + tool);
    EXPECT_EQ(text(ToolCommand::locate(tool, home(), Platform::forMacOS())),
              (home() + "/go/bin/" + tool).toStdString());
    EXPECT_EQ(text(ToolCommand::locate("qm-test-absent", home(), Platform::forMacOS())),
              "<nothing>");
}

// The link's own path is returned, not the path of the file it points to.
TEST_F(ToolFolders, LocateFollowsALinkToAnExecutable) {
    const QString tool = QStringLiteral("qm-test-linked");
    makeExecutable(temp.path() + "/real/" + tool);
    mkdirs(home() + "/.cargo/bin");
    // On Unix, QFile::link makes a symbolic link.
    ASSERT_TRUE(QFile::link(temp.path() + "/real/" + tool, home() + "/.cargo/bin/" + tool));
    EXPECT_EQ(text(ToolCommand::locate(tool, home(), Platform::forMacOS())),
              (home() + "/.cargo/bin/" + tool).toStdString());
}

// An executable named simctl in a search folder is ignored. The result is nothing with the default
// selector, with a selector that gives nothing, and with a developer folder that lacks
// usr/bin/simctl. Only after the file is created under that folder is it found.
TEST_F(ToolFolders, SimctlComesOnlyFromTheDeveloperFolder) {
    makeExecutable(home() + "/.local/bin/simctl");
    // The selector is missing here, as when it fails: the search folders don't count.
    EXPECT_EQ(text(ToolCommand::locate("simctl", home(), Platform::forMacOS())), "<nothing>");
    EXPECT_EQ(text(ToolCommand::locate("simctl", home(), Platform::forMacOS(),
                                       [] { return std::nullopt; })),
              "<nothing>");

    const QString developer = temp.path() + "/Developer";
    const auto selector = [&]() -> std::optional<QString> { return developer; };
    EXPECT_EQ(text(ToolCommand::locate("simctl", home(), Platform::forMacOS(), selector)),
              "<nothing>");
    makeExecutable(developer + "/usr/bin/simctl");
    EXPECT_EQ(text(ToolCommand::locate("simctl", home(), Platform::forMacOS(), selector)),
              (developer + "/usr/bin/simctl").toStdString());
}

// Skips the test where a python3 in an earlier fixed folder would be found first and hide the case
// being checked.
TEST_F(ToolFolders, SystemPythonNeedsTheDeveloperFolderOnTheMac) {
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        GTEST_SKIP() << "no /usr/bin/python3 on this machine";
    for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/local/go/bin"})
        if (QFileInfo::exists(QString::fromLatin1(folder) + "/python3"))
            GTEST_SKIP() << "python3 lies in a fixed search folder: " << folder;

    // Without a developer folder, /usr/bin/python3 is not accepted on macOS.
    EXPECT_EQ(text(ToolCommand::locate("python3", home(), Platform::forMacOS(),
                                       [] { return std::nullopt; })),
              "<nothing>");
    // Any answer from the selector enables /usr/bin/python3; the "/Developer" it returns need not
    // exist.
    EXPECT_EQ(text(ToolCommand::locate("python3", home(), Platform::forMacOS(),
                                       [] { return QStringLiteral("/Developer"); })),
              "/usr/bin/python3");
    // A python3 of the user's own comes first.
    makeExecutable(home() + "/.pyenv/shims/python3");
    EXPECT_EQ(text(ToolCommand::locate("python3", home(), Platform::forMacOS(),
                                       [] { return QStringLiteral("/Developer"); })),
              (home() + "/.pyenv/shims/python3").toStdString());
}

// Linux has no developer folder, so simctl is never found.
TEST_F(ToolFolders, LinuxFindsToolsInTheProfileFoldersAndHasNoDeveloperFolder) {
    EXPECT_FALSE(ToolCommand::developerDirectory(Platform::forLinux()).has_value());
    EXPECT_EQ(text(ToolCommand::locate("simctl", home(), Platform::forLinux())), "<nothing>");

    const QString tool = QStringLiteral("qm-test-fnm-node");
    makeExecutable(home() + "/.local/share/fnm/node-versions/v20.0.0/installation/bin/" + tool);
    EXPECT_EQ(text(ToolCommand::locate(tool, home(), Platform::forLinux())),
              (home() + "/.local/share/fnm/node-versions/v20.0.0/installation/bin/" + tool)
                  .toStdString());
    // The fnm folders belong only to the Linux profile, so the same tool is invisible under macOS.
    EXPECT_EQ(text(ToolCommand::locate(tool, home(), Platform::forMacOS())), "<nothing>");

    // The system's own folders come after every folder of the user's tools.
    const std::string sh = text(ToolCommand::locate("sh", home(), Platform::forLinux()));
    // Where sh lives differs between machines, so any of these folders is accepted.
    EXPECT_TRUE(sh == "/usr/bin/sh" || sh == "/bin/sh" || sh == "/usr/local/bin/sh") << sh;
}

} // namespace

namespace {

// ---- developer folder ----

class DeveloperFolder : public testing::Test {
protected:
    // Holds the selector script for each test.
    QTemporaryDir temp;
    // A stand-in for the selector: a shell script with this body.
    QString selector(const QByteArray& body) {
        const QString path = temp.path() + "/xcode-select";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The body goes after the shell header, ending in a newline.
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

// The script exits 9 unless its first argument is -p, so this also checks that developerDirectory
// passes -p. Spaces and trailing blank lines are trimmed from the answer.
TEST_F(DeveloperFolder, IsTheTrimmedAnswer) {
    const QString path = selector(
        R"(test "$1" = -p || exit 9; printf '  /Applications/Xcode.app/Contents/Developer \n\n')");
    EXPECT_EQ(text(ToolCommand::developerDirectory(path, Platform::forLinux())),
              "/Applications/Xcode.app/Contents/Developer");
}

TEST_F(DeveloperFolder, NothingWhenTheSelectorFailsOrSaysNothing) {
    // A nonzero exit discards the output printed before it, whitespace-only output counts as
    // nothing, and a program that does not exist gives nothing.
    EXPECT_EQ(text(ToolCommand::developerDirectory(selector("echo /Library/Developer; exit 2"),
                                                   Platform::forLinux())),
              "<nothing>");
    EXPECT_EQ(
        text(ToolCommand::developerDirectory(selector("printf ' \\n\\t'"), Platform::forLinux())),
        "<nothing>");
    EXPECT_EQ(text(ToolCommand::developerDirectory(temp.path() + "/missing", Platform::forLinux())),
              "<nothing>");
    // Runs only where the system selector is absent; otherwise the machine's own answer would
    // decide the result.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/xcode-select"))) {
        EXPECT_EQ(text(ToolCommand::developerDirectory(Platform::forMacOS())), "<nothing>");
    }
}

} // namespace
