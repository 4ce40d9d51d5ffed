// A tool item's outcome and freed bytes come from measuring its cache
// folders, never from the tool's exit status: fake tools in the fake home
// exit 0 and leave their cache, remove half of it, or fail halfway.
#include "OutcomeText.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/TrashService.h"
#include "testkit/FakeHome.h"
#include "testkit/MeasureTrees.h"
#include "testkit/standins/SettableClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using Disposal = CleanupItem::Disposal;
using ToolOutcome = CleanupExecutor::ToolOutcome;
using test::FakeHome;

using test::describe;
using test::there;

namespace {

CleanupItem toolItem(const QString& command, QStringList paths) {
    CleanupItem made;
    made.id = "known:" + paths.value(0);
    made.name = command;
    made.paths = std::move(paths);
    made.bytes = 999'999'999; // what the scan said; never what is recorded as freed
    made.disposal = Disposal::runTool(command);
    return made;
}

// Tools are looked up only in the fake home's ~/.local/bin and run for real.
class ToolMeasure : public testing::Test {
protected:
    FakeHome fake{FakeHome::Layout::Linux};
    QTemporaryDir logs;
    QString home() const { return fake.home(); }

    // A shell script named `tool` in ~/.local/bin.
    void fakeTool(const QString& tool, const QByteArray& body) {
        const QString path = home() + "/.local/bin/" + tool;
        FakeHome::writeText(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }

    CleanupExecutor executor(CleanupExecutor::RunTool runTool = {}) {
        CleanupExecutor::Options options;
        options.trash = home() + "/.local/share/Trash";
        options.runTool = runTool ? std::move(runTool) : [this](const ToolCommand& command) {
            return CleanupExecutor::runToolCommand(
                command, home(), Platform::forLinux(),
                [this](const QString& tool) -> std::optional<QString> {
                    const QFileInfo info(home() + "/.local/bin/" + tool);
                    if (info.isFile() && info.isExecutable())
                        return info.filePath();
                    return std::nullopt;
                },
                logs.path());
        };
        options.runAdmin = [](const QList<AdminRunner::Operation>&) {
            return std::optional<AdminRunner::Failure>();
        };
        return CleanupExecutor(home(), Platform::forLinux(),
                               std::make_shared<test::SettableClock>(), std::move(options));
    }
};

TEST_F(ToolMeasure, OutcomeAndBytesComeFromTheCacheFolders) {
    struct Case {
        const char* name;
        const char* command;
        const char* tool;
        const char* cache; // below the home; holds "a" and "b" of 64 KiB each
        QByteArray script; // %1 is the cache folder
        std::string expected;
        bool aLeft, bLeft;
        int freedFiles; // how many of the two files the bytes recorded count
    } cases[] = {
        // No fallback for go: what it leaves is stated.
        {"LeavesAll", "go.clean_modcache", "go", "go/pkg/mod", "exit 0",
         "failed(go finished but its cache is still there.)", true, true, 0},
        {"RemovesHalf", "go.clean_modcache", "go", "go/pkg/mod", "rm '%1/a'",
         "partly(go finished but left part of its cache.)", false, true, 1},
        {"RemovesAll", "go.clean_modcache", "go", "go/pkg/mod", "rm -r '%1'", "done", false, false,
         2},
        {"FailsHalfway", "go.clean_modcache", "go", "go/pkg/mod",
         "rm '%1/a'; echo 'go: locked' >&2; exit 1", "partly(go stopped with an error. go: locked)",
         false, true, 1},
        {"FailsFreeingNothing", "go.clean_modcache", "go", "go/pkg/mod",
         "echo 'go: locked' >&2; exit 1", "failed(go stopped with an error. go: locked)", true,
         true, 0},
        // pip's command may empty its cache folder itself: a pip that knows
        // only its old layout leaves the new one, and the folder is emptied.
        {"PipLeavesItsNewLayout", "pip.cache_purge", "python3", ".cache/pip", "rm '%1/a'", "done",
         false, false, 2},
        {"PipLeavesAll", "pip.cache_purge", "python3", ".cache/pip", "exit 0", "done", false, false,
         2},
        // A failing tool is never finished by hand.
        {"PipFails", "pip.cache_purge", "python3", ".cache/pip", "exit 3",
         "failed(python3 stopped with an error. )", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cache = home() + "/" + c.cache;
        QDir(cache).removeRecursively();
        FakeHome::writeFile(cache + "/a", 64 * 1024);
        FakeHome::writeFile(cache + "/b", 64 * 1024);
        const qint64 fileSize = TrashService::allocatedSize(cache + "/a");
        ASSERT_GT(fileSize, 0);
        const qint64 folderSize = test::blocksOf({cache});
        fakeTool(c.tool, QString::fromLatin1(c.script).arg(cache).toUtf8());

        const CleanupRecord record = executor().run({toolItem(c.command, {cache})});
        ASSERT_EQ(record.entries.size(), 1);
        const CleanupRecord::Entry& entry = record.entries[0];
        EXPECT_EQ(describe(entry.outcome), c.expected);
        if (c.freedFiles > 0) {
            // A cache folder that went frees its own blocks too.
            EXPECT_EQ(entry.bytes, c.freedFiles * fileSize + (there(cache) ? 0 : folderSize));
        } else {
            EXPECT_EQ(record.freedBytes(), 0);
        }
        EXPECT_EQ(there(cache + "/a"), c.aLeft);
        EXPECT_EQ(there(cache + "/b"), c.bLeft);
    }
}

// A tool's freed bytes are what left the disk: the folders that went count,
// a file whose other name stays frees nothing.
TEST_F(ToolMeasure, FreedIsWhatLeftTheDisk) {
    const QString cache = home() + "/.npm/_cacache";
    const QString kept = home() + "/kept";
    fakeTool("npm", "rm -rf '" + cache.toUtf8() + "'");
    for (const test::MeasureTree& tree : test::measureTrees()) {
        SCOPED_TRACE(tree.name);
        QDir(cache).removeRecursively();
        QDir(kept).removeRecursively();
        const qint64 expected = test::blocksOf(tree.make(cache, kept));
        const QStringList left = QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const CleanupRecord record = executor().run({toolItem("npm.cache_clean", {cache})});
        ASSERT_EQ(record.entries.size(), 1);
        EXPECT_EQ(describe(record.entries[0].outcome), "done");
        EXPECT_EQ(record.freedBytes(), expected);
        EXPECT_FALSE(there(cache));
        EXPECT_EQ(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), left);
    }
}

// A prune keeps by design what is in use: what it leaves is neither a
// failure nor emptied after it. A purge that leaves its cache is finished by
// hand. A file another name keeps on the disk (a project's copy of a shared
// package) frees nothing when the store's name goes.
TEST_F(ToolMeasure, APruneKeepsWhatItKeepsAndAPurgeIsFinished) {
    struct Case {
        const char* name;
        const char* command;
        const char* tool;
        const char* cache;
        QByteArray script; // %1 is the cache folder; it holds "used" and "unused"
        bool usedIsShared; // "used" has a second name in a project
        std::string expected;
        bool usedLeft, unusedLeft;
        bool freesUnused, freesUsed;
    } cases[] = {
        {"PruneKeepsTheUsedPackage", "pnpm.store_prune", "pnpm", ".local/share/pnpm/store",
         "rm '%1/unused'", false, "done", true, false, true, false},
        {"PruneOfASharedStore", "pnpm.store_prune", "pnpm", ".local/share/pnpm/store",
         "rm '%1/unused'", true, "done", true, false, true, false},
        // Everything in use: nothing unused found is no failure.
        {"PruneFindingNothingUnused", "pnpm.store_prune", "pnpm", ".local/share/pnpm/store",
         "exit 0", false, "done", true, true, false, false},
        {"PruneOfAStoreAllShared", "pnpm.store_prune", "pnpm", ".local/share/pnpm/store",
         "rm -f '%1/used'", true, "done", false, true, false, false},
        {"BrewKeepsTheNewest", "brew.cleanup", "brew", ".cache/Homebrew", "rm '%1/unused'", false,
         "done", true, false, true, false},
        {"NpmPurgeLeavesAll", "npm.cache_clean", "npm", ".npm/_cacache", "exit 0", false, "done",
         false, false, true, true},
        {"YarnPurgeLeavesHalf", "yarn.cache_clean", "yarn", ".cache/yarn", "rm '%1/unused'", false,
         "done", false, false, true, true},
    };
    const QString project = home() + "/project/node_modules/pkg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cache = home() + "/" + c.cache;
        QDir(cache).removeRecursively();
        QDir(home() + "/project").removeRecursively();
        FakeHome::writeFile(cache + "/used", 64 * 1024);
        FakeHome::writeFile(cache + "/unused", 128 * 1024);
        if (c.usedIsShared) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(project).path()));
            ASSERT_EQ(::link(QFile::encodeName(cache + "/used").constData(),
                             QFile::encodeName(project).constData()),
                      0);
        }
        const qint64 used = TrashService::allocatedSize(cache + "/used");
        const qint64 unused = TrashService::allocatedSize(cache + "/unused");
        fakeTool(c.tool, QString::fromLatin1(c.script).arg(cache).toUtf8());

        const CleanupRecord record = executor().run({toolItem(c.command, {cache})});
        ASSERT_EQ(record.entries.size(), 1);
        EXPECT_EQ(describe(record.entries[0].outcome), c.expected);
        EXPECT_EQ(record.freedBytes(), (c.freesUnused ? unused : 0) + (c.freesUsed ? used : 0));
        EXPECT_EQ(there(cache + "/used"), c.usedLeft);
        EXPECT_EQ(there(cache + "/unused"), c.unusedLeft);
        EXPECT_EQ(there(project), c.usedIsShared);
    }
}

// Bytes that only moved were not freed: a cache renamed aside, or swapped for
// a link to a copy, is still on the disk. The fallback never follows the
// link, so the copy stays whole.
TEST_F(ToolMeasure, ACacheMovedAsideIsNotFreed) {
    struct Case {
        const char* name;
        const char* command;
        const char* tool;
        const char* cache;
        QByteArray script; // %1 is the cache folder, %2 a place elsewhere in the home
        std::string expected;
    } cases[] = {
        {"GoRenamesItAside", "go.clean_modcache", "go", "go/pkg/mod", "mv '%1' '%2' && mkdir '%1'",
         "failed(go finished but its cache is still there.)"},
        {"GoSwapsItForALinkToACopy", "go.clean_modcache", "go", "go/pkg/mod",
         "cp -R '%1' '%2' && rm -r '%1' && ln -s '%2' '%1'",
         "failed(go finished but its cache is still there.)"},
        {"PipSwapsItForALinkToACopy", "pip.cache_purge", "python3", ".cache/pip",
         "cp -R '%1' '%2' && rm -r '%1' && ln -s '%2' '%1'",
         "failed(pip finished but its cache is still there.)"},
        {"PipRenamesItAside", "pip.cache_purge", "python3", ".cache/pip",
         "mv '%1' '%2' && mkdir '%1'", "failed(pip finished but its cache is still there.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cache = home() + "/" + c.cache;
        const QString aside = home() + "/kept-aside";
        for (const QString& folder : {cache, aside}) {
            QFile::remove(folder); // a link left by an earlier case
            QDir(folder).removeRecursively();
        }
        FakeHome::writeFile(cache + "/a", 64 * 1024);
        FakeHome::writeFile(cache + "/b", 64 * 1024);
        fakeTool(c.tool, QString::fromLatin1(c.script).arg(cache, aside).toUtf8());

        const CleanupRecord record = executor().run({toolItem(c.command, {cache})});
        ASSERT_EQ(record.entries.size(), 1);
        EXPECT_EQ(describe(record.entries[0].outcome), c.expected);
        EXPECT_EQ(record.freedBytes(), 0);
        EXPECT_TRUE(there(aside + "/a"));
        EXPECT_TRUE(there(aside + "/b"));
    }
}

// Freed bytes are what left: caches already empty free nothing, the second
// time as the first, and an emptied folder kept in place counts nothing of
// its own.
TEST_F(ToolMeasure, EmptyCachesCleanedTwiceFreeNothing) {
    const QString pip = home() + "/.cache/pip";
    const QString thumbnails = home() + "/.cache/thumbnails";
    for (const QString& folder : {pip, thumbnails})
        QDir(folder).removeRecursively();
    FakeHome::writeFile(pip + "/a", 64 * 1024);
    FakeHome::writeFile(thumbnails + "/t", 128 * 1024);
    const qint64 a = TrashService::allocatedSize(pip + "/a");
    const qint64 t = TrashService::allocatedSize(thumbnails + "/t");
    fakeTool("python3", "rm -f '" + pip.toUtf8() + "'/*");
    CleanupItem deleted = toolItem("unused", {thumbnails});
    deleted.id = "known:" + thumbnails;
    deleted.disposal = Disposal::deleteForGood();
    const QList<CleanupItem> items = {toolItem("pip.cache_purge", {pip}), deleted};

    const CleanupRecord first = executor().run(items);
    ASSERT_EQ(first.entries.size(), 2);
    EXPECT_EQ(describe(first.entries[0].outcome), "done");
    EXPECT_EQ(first.entries[0].bytes, a);
    EXPECT_EQ(describe(first.entries[1].outcome), "done");
    EXPECT_EQ(first.entries[1].bytes, t);
    EXPECT_EQ(first.freedBytes(), a + t);

    const CleanupRecord second = executor().run(items);
    ASSERT_EQ(second.entries.size(), 2);
    EXPECT_EQ(second.entries[0].bytes, 0);
    EXPECT_EQ(second.entries[1].bytes, 0);
    EXPECT_EQ(second.freedBytes(), 0);
    EXPECT_TRUE(QFileInfo(pip).isDir());
    EXPECT_TRUE(QFileInfo(thumbnails).isDir());
}

TEST_F(ToolMeasure, TheItemOfACommandThatAlreadyRanCountsWhatThatRunFreed) {
    // One command line runs once; both items were measured before it ran.
    const QString npm = home() + "/.npm/_cacache";
    const QString logs = home() + "/.npm/_logs";
    QDir(npm).removeRecursively();
    FakeHome::writeFile(npm + "/x", 64 * 1024);
    FakeHome::writeFile(logs + "/y", 128 * 1024);
    const qint64 x = TrashService::allocatedSize(npm + "/x");
    const qint64 y = TrashService::allocatedSize(logs + "/y");
    int runs = 0;
    const CleanupRecord record =
        executor([&](const ToolCommand&) {
            ++runs;
            QFile::remove(npm + "/x");
            QFile::remove(logs + "/y");
            return ToolOutcome::ran();
        }).run({toolItem("npm.cache_clean", {npm}), toolItem("npm.cache_clean", {logs})});
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(record.entries.size(), 2);
    EXPECT_EQ(describe(record.entries[0].outcome), "done");
    EXPECT_EQ(record.entries[0].bytes, x);
    EXPECT_EQ(describe(record.entries[1].outcome), "done");
    EXPECT_EQ(record.entries[1].bytes, y);
}

TEST_F(ToolMeasure, WithNothingToMeasureTheToolsWordStands) {
    // No paths at all, or paths already empty: the status decides, and the
    // item's own figure is kept for a command that names no folder.
    const QString empty = home() + "/go/pkg/mod";
    QDir(empty).removeRecursively();
    QDir().mkpath(empty);
    const CleanupRecord record =
        executor([](const ToolCommand& command) {
            return command.id == "docker.system_prune" ? ToolOutcome::ran()
                                                       : ToolOutcome::failed("go broke");
        }).run({toolItem("docker.system_prune", {}), toolItem("go.clean_modcache", {empty})});
    ASSERT_EQ(record.entries.size(), 2);
    EXPECT_EQ(describe(record.entries[0].outcome), "done");
    EXPECT_EQ(record.entries[0].bytes, 999'999'999);
    EXPECT_EQ(describe(record.entries[1].outcome), "failed(go broke)");
}

} // namespace
