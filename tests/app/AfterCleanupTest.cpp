// What the model shows after a cleanup stays true: cleaned items stay gone
// through rebuilds and restarts, the Trash shows its measured size, a
// cleaned plan action is not reported as dropped, an overtaken rebuild is
// discarded and no cleanup starts while apps are asked to quit.
#include "PlanFixture.h"
#include "ScanModelFixture.h"
#include "testkit/FileSystem.h"
#include "testkit/standins/FakeRunningApps.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Builds one known-item report entry. The chained arg calls fill %1 with the path, %2 with the
// byte count, then %3 and %4 with the risk and the action.
QString knownEntry(const QString& path, const char* risk, const char* action, qint64 bytes) {
    return QStringLiteral(R"({"catalog_id": "test.item", "app": "Tester", "path": "%1", )"
                          R"("bytes": %2, "risk": "%3", "action": "%4"})")
        .arg(path)
        .arg(bytes)
        .arg(QString::fromLatin1(risk), QString::fromLatin1(action));
}

// A second run of the program over the same home and data folder.
std::unique_ptr<AppModel> restart(const ModelFixture& base, const QString& home,
                                  std::shared_ptr<RunningApps> apps = {}) {
    // The new model shares the first run's data folder, desktop, clock and sleeper, so it reads
    // the stored scan, history and plan and sees the same time. Only the running apps may differ,
    // and an empty pointer is passed on as it is.
    AppModel::Environment environment;
    environment.platform = &Platform::forLinux();
    environment.home = home;
    environment.files = AppFiles(base.dataFolder);
    environment.desktop = base.desktop;
    environment.clock = base.clock;
    environment.sleeper = base.sleeper;
    environment.runningApps = std::move(apps);
    auto model = std::make_unique<AppModel>(std::move(environment));
    // start() is called before the model is handed back, so each caller gets a model that has
    // already been started.
    model->start();
    return model;
}

// The model is destroyed before events are drained, so anything queued on its way out is handled
// before the test goes on or ends.
void stop(std::unique_ptr<AppModel>& model) {
    model.reset();
    drainEvents();
}

// A scanned fake home: a cache deleted for good, installers and notes moved
// to the Trash, and the Trash itself, which the scan measured at 544.6 MB.
struct CleanedHome : ScanModelFixture {
    // The paths are built from fake.home(), which the base fixture sets up before these members
    // are initialised. trashId is the plan id the Trash item takes: "known:" plus the Trash
    // folder.
    QString cache = fake.home() + "/.cache/tool-cache";
    QString downloads = fake.home() + "/Downloads/old-installers";
    QString notes = fake.home() + "/Documents/notes-export";
    QString trash = Platform::forLinux().trashFolder(fake.home());
    QString trashId = "known:" + trash;

    // With the default of zero the Trash folder stays removed, so the model's measurement starts
    // from nothing. A positive size writes one file of that size together with the info entry a
    // Trash keeps beside it.
    explicit CleanedHome(qint64 trashBytes = 0) {
        for (const QString& folder : {cache, downloads, notes})
            FakeHome::writeFile(folder + "/blob", 64 * 1024);
        QDir(trash).removeRecursively();
        if (trashBytes > 0) {
            FakeHome::writeFile(trash + "/files/big.bin", trashBytes);
            FakeHome::writeText(
                trash + "/info/big.bin.trashinfo",
                "[Trash Info]\nPath=/x/big.bin\nDeletionDate=2026-11-01T10:00:00\n");
        }
        // The model's clock: after the scan began (the report says 1 December).
        base.clock->setNow(QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC));
        // Four entries. The cache is the only "safe" one (20,000,000 bytes, deleted). Downloads
        // (30,000,000) and notes (40,000,000) are moved to the Trash. The Trash item carries the
        // report's 544,600,000 until the model's own measurement replaces it.
        useCannedReport(reportJson(
            fake.home(), {knownEntry(cache, "safe", "delete", 20'000'000),
                          knownEntry(downloads, "low", "trash", 30'000'000),
                          knownEntry(notes, "medium", "trash", 40'000'000),
                          knownEntry(trash, "medium", "command:finder.empty_trash", 544'600'000)}));
        // EXPECT rather than ASSERT, because a fatal assertion cannot return out of a constructor.
        EXPECT_TRUE(scan());
    }

    // An item counts only when its paths are exactly this one path, so an item holding several
    // paths never matches.
    static bool has(const AppModel& model, const QString& path) {
        for (const CleanupItem& item : model.plan().items)
            if (item.paths == QStringList{path})
                return true;
        return false;
    }

    // The plan item is dereferenced unchecked, so every path given must still be in the plan.
    // cleanPicks(false) also takes risky picks, and the wait ends once no cleanup runs.
    void cleanPicked(const QStringList& paths) {
        for (const QString& path : paths)
            model().setPicked(*model().plan().item("known:" + path), true);
        model().cleanPicks(false);
        ASSERT_TRUE(runUntil([&] { return !model().cleaning(); }));
    }
};

TEST(AfterACleanup, CleanedItemsStayOutOfRebuildsAndRestarts) {
    CleanedHome f;
    AppModel& model = f.model();
    ASSERT_TRUE(f.has(model, f.cache) && f.has(model, f.downloads) && f.has(model, f.notes));
    f.cleanPicked({f.cache, f.downloads});
    EXPECT_FALSE(exists(f.cache + "/blob"));

    // "Remove" in Settings builds the plan again from the stored scan.
    model.unignore(f.notes);
    // unignore rebuilds the plan from the stored scan, which still lists the cache and downloads.
    // They stay out because the history records them as cleaned. The UsuallySafe total drops to 0,
    // since the cache's 20,000,000 was all it held.
    EXPECT_FALSE(f.has(model, f.cache));
    EXPECT_FALSE(f.has(model, f.downloads));
    EXPECT_TRUE(f.has(model, f.notes));
    EXPECT_EQ(model.plan().bytesIn(RiskGroup::UsuallySafe), 0);

    // A cleanup recorded before the scan began says nothing about it.
    QList<CleanupRecord> history = model.files().readHistory();
    // A Done entry for the notes, dated earlier than the scan's start (the fixture's clock is
    // later). The notes stay listed after the restart, so a record older than the scan is not
    // applied to it.
    CleanupRecord::Entry old{"known:" + f.notes,
                             "notes",
                             "",
                             40'000'000,
                             CleanupItem::Disposal::moveToTrash(),
                             CleanupRecord::Outcome::done()};
    history.append(
        CleanupRecord::make(QDateTime(QDate(2026, 11, 30), QTime(9, 0), Qt::UTC), {old}));
    // Written to the history file before the restart, so the second model loads it alongside the
    // real record.
    model.files().saveHistory(history, model.files().historyFile());

    std::unique_ptr<AppModel> again = restart(f.base, f.fake.home());
    EXPECT_FALSE(f.has(*again, f.cache));
    EXPECT_FALSE(f.has(*again, f.downloads));
    EXPECT_TRUE(f.has(*again, f.notes));
    EXPECT_EQ(again->plan().bytesIn(RiskGroup::UsuallySafe), 0);
    stop(again);
}

// A part of App caches that a cleanup or an uninstall took leaves the item's
// paths, size and detail at once, and stays out after a restart from the
// stored scan.
TEST(AfterACleanup, APartOfAppCachesThatWentLeavesTheItem) {
    // One app cache folder below the home. The defaulted == lets c.left.contains() find parts by
    // value.
    struct Part {
        QString relative;
        const char* owner;
        qint64 bytes;
        bool operator==(const Part&) const = default;
    };
    const Part sketch{".cache/lumen-sketch", "Lumen Sketch", 21'000'000};
    const Part other{".cache/other-app", "Other App", 62'900'000};
    const Part paint{".var/app/org.example.Paint/cache", "Paint", 5'000'000};
    // taken lists the folders moved to the Trash, relative to the home. left lists the parts the
    // appcaches item must still hold, in the order its paths are expected, largest first.
    const struct {
        const char* name;
        QStringList taken; // below the home, moved to the Trash
        QList<Part> left;  // none: the item is gone, below the smallest size
    } cases[] = {
        {"the app's cache", {sketch.relative}, {other, paint}},
        {"the folder a part lies in", {".var/app/org.example.Paint"}, {other, sketch}},
        {"all but a small part", {sketch.relative, other.relative}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanModelFixture f;
        const QString h = f.fake.home();
        QStringList entries;
        for (const Part& part : {sketch, other, paint}) {
            FakeHome::writeFile(h + "/" + part.relative + "/blob", 64 * 1024);
            entries << QStringLiteral(R"({"path": "%1/%2", "owner": "%3", "bytes": %4})")
                           .arg(h, part.relative, QString::fromLatin1(part.owner))
                           .arg(part.bytes);
        }
        f.base.clock->setNow(QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC));
        f.useCannedReport(QStringLiteral(R"({"host": {"home": "%1"}, )"
                                         R"("scanner": {"started_at": "2026-12-01T09:30:00Z"}, )"
                                         R"("known": [], "appCaches": [%2]})")
                              .arg(h, entries.join(u','))
                              .toUtf8());
        ASSERT_TRUE(f.scan());
        AppModel& model = f.model();
        const std::optional<CleanupItem> before = model.plan().item(u"appcaches");
        ASSERT_TRUE(before);
        // The item starts as the sum of all three parts: 21,000,000 + 62,900,000 + 5,000,000 =
        // 88,900,000.
        ASSERT_EQ(before->bytes, 88'900'000);

        // Each taken folder is wrapped in a hand-made uninstall item, so the appcaches item is
        // never cleaned itself. Its parts must leave because a cleaned path covers them; in the
        // second case the taken folder is the parent of Paint's cache.
        QList<CleanupItem> items;
        for (const QString& relative : c.taken) {
            CleanupItem item;
            item.id = "uninstall:" + h + "/" + relative;
            item.name = relative;
            item.paths = {h + "/" + relative};
            item.group = RiskGroup::YourData;
            item.disposal = CleanupItem::Disposal::moveToTrash();
            items << item;
        }
        // No extra entries and no completion callback; the wait below ends once the run is over.
        model.clean(items, {}, {});
        ASSERT_TRUE(runUntil([&] { return !model.cleaning(); }));
        for (const QString& relative : c.taken)
            ASSERT_FALSE(exists(h + "/" + relative));

        // In the first case other and paint remain: 62,900,000 + 5,000,000 = 67,900,000. In the
        // second, other and sketch: 83,900,000. In the third only paint's 5,000,000 would remain,
        // and the item is expected to be absent.
        const auto expectLeft = [&](const AppModel& shown) {
            const std::optional<CleanupItem> item = shown.plan().item(u"appcaches");
            if (c.left.isEmpty()) {
                EXPECT_FALSE(item);
                return;
            }
            ASSERT_TRUE(item);
            QStringList paths;
            qint64 bytes = 0;
            for (const Part& part : c.left) {
                paths << h + "/" + part.relative;
                bytes += part.bytes;
                EXPECT_TRUE(item->detail.contains(QString::fromLatin1(part.owner)))
                    << item->detail.toStdString();
            }
            EXPECT_EQ(item->paths, paths);
            EXPECT_EQ(item->bytes, bytes);
            // The report has no known entries, so this one item makes up the whole UsuallySafe
            // total.
            EXPECT_EQ(shown.plan().bytesIn(RiskGroup::UsuallySafe), bytes);
            // Owners of the parts that went must leave the detail text too, not only the path
            // list.
            for (const Part& part : {sketch, other, paint}) {
                if (!c.left.contains(part)) {
                    EXPECT_FALSE(item->detail.contains(QString::fromLatin1(part.owner)))
                        << item->detail.toStdString();
                }
            }
        };
        // Checked on the running model, then on a restarted one that works from the stored scan
        // and history.
        expectLeft(model);
        std::unique_ptr<AppModel> again = restart(f.base, h);
        expectLeft(*again);
        stop(again);
    }
}

TEST(AfterACleanup, AFailedOrPartlyCleanedItemComesBack) {
    CleanedHome f;
    AppModel& model = f.model();
    // Swapped for a link after the scan: the cleanup fails and records it.
    QDir(f.cache).removeRecursively();
    // The cache becomes a link to the root folder. The cleanup fails on it and records Failed.
    ASSERT_EQ(::symlink("/", QFile::encodeName(f.cache).constData()), 0);
    f.cleanPicked({f.cache});
    ASSERT_EQ(model.history().size(), 1);
    ASSERT_EQ(model.history().first().entries.value(0).outcome.kind,
              CleanupRecord::Outcome::Kind::Failed);
    // The failed entry does not keep the cache out: after the restart it is listed again.
    std::unique_ptr<AppModel> again = restart(f.base, f.fake.home());
    EXPECT_TRUE(f.has(*again, f.cache));
    stop(again);
}

TEST(AfterACleanup, TheTrashShowsItsMeasuredSizeAndAnEmptiedOneStaysGone) {
    CleanedHome f(12'000'000);
    AppModel& model = f.model();
    // The Trash is measured in the background after start, so the test waits for trashContents.
    ASSERT_TRUE(runUntil([&] { return model.trashContents().has_value(); }));
    const qint64 measured = model.trashContents()->bytes;
    // At least the 12,000,000-byte file; the measured figure may be larger than the file alone.
    ASSERT_GE(measured, 12'000'000);
    ASSERT_TRUE(model.plan().item(f.trashId));
    // The measured size replaces the report's 544,600,000 for the Trash item.
    EXPECT_EQ(model.plan().item(f.trashId)->bytes, measured);

    model.emptyTrash();
    ASSERT_TRUE(runUntil([&] { return !model.isEmptyingTrash(); }));
    EXPECT_FALSE(model.plan().item(f.trashId));

    // After a restart: gone before the Trash is measured, and after.
    std::unique_ptr<AppModel> again = restart(f.base, f.fake.home());
    // Checked twice. First before the restarted model has measured the Trash, when only the stored
    // scan (which still lists it) and the history are known. Then after the measurement finds it
    // empty.
    EXPECT_FALSE(again->plan().item(f.trashId));
    ASSERT_TRUE(runUntil([&] { return again->trashContents().has_value(); }));
    EXPECT_FALSE(again->plan().item(f.trashId));
    stop(again);
}

TEST(AfterACleanup, ATrashEmptiedElsewhereShowsItsSizeUntilNothingIsLeft) {
    CleanedHome f(12'000'000);
    AppModel& model = f.model();
    ASSERT_TRUE(runUntil([&] { return model.trashContents().has_value(); }));
    // Emptied in part in the file manager: the figure follows the next measurement.
    ASSERT_TRUE(QFile::remove(f.trash + "/files/big.bin"));
    FakeHome::writeFile(f.trash + "/files/small.bin", 1'000'000);
    model.refreshTrash();
    ASSERT_TRUE(runUntil(
        [&] { return model.trashContents() && model.trashContents()->bytes < 2'000'000; }));
    ASSERT_TRUE(model.plan().item(f.trashId));
    EXPECT_EQ(model.plan().item(f.trashId)->bytes, model.trashContents()->bytes);
    // Its place among the largest first follows its size.
    EXPECT_EQ(model.plan().items.last().id, f.trashId);

    ASSERT_TRUE(QFile::remove(f.trash + "/files/small.bin"));
    model.refreshTrash();
    // With no items left the Trash item disappears rather than showing zero bytes.
    ASSERT_TRUE(runUntil([&] { return model.trashContents()->items == 0; }));
    EXPECT_FALSE(model.plan().item(f.trashId));
}

// Emptied, then filled again (an uninstall, the file manager): the Trash
// item comes back at its measured size, also after a restart, whatever size
// it is.
TEST(AfterACleanup, TheTrashComesBackWhenItFillsAgain) {
    CleanedHome f(12'000'000);
    AppModel& model = f.model();
    ASSERT_TRUE(runUntil([&] { return model.trashContents().has_value(); }));
    model.emptyTrash();
    ASSERT_TRUE(runUntil([&] { return !model.isEmptyingTrash(); }));
    // Emptying finishing and the Trash being measured empty are separate events, so both are
    // awaited before the item is checked.
    ASSERT_TRUE(runUntil([&] { return model.trashContents()->items == 0; }));
    EXPECT_FALSE(model.plan().item(f.trashId));

    // Two files, each with an info entry, so the measurement is expected to count two items.
    for (const char* name : {"a.bin", "b.bin"}) {
        FakeHome::writeFile(f.trash + "/files/" + name, 1'000'000);
        FakeHome::writeText(f.trash + "/info/" + name + ".trashinfo",
                            "[Trash Info]\nPath=/x/" + QByteArray(name) +
                                "\nDeletionDate=2026-12-02T09:00:00\n");
    }
    model.refreshTrash();
    ASSERT_TRUE(runUntil([&] { return model.trashContents()->items == 2; }));
    const qint64 measured = model.trashContents()->bytes;
    ASSERT_GT(measured, 0);
    ASSERT_TRUE(model.plan().item(f.trashId));
    EXPECT_EQ(model.plan().item(f.trashId)->bytes, measured);
    // The refilled Trash sits in YourData, whose total is the notes' 40,000,000 plus the measured
    // size; downloads, though still listed, is not counted there.
    EXPECT_EQ(model.plan().item(f.trashId)->group, RiskGroup::YourData);
    EXPECT_EQ(model.plan().bytesIn(RiskGroup::YourData),
              40'000'000 + measured); // the notes and the Trash

    std::unique_ptr<AppModel> again = restart(f.base, f.fake.home());
    // The restarted model shows the item once its own measurement lands, at the same size.
    ASSERT_TRUE(runUntil([&] { return again->plan().item(f.trashId).has_value(); }));
    EXPECT_EQ(again->plan().item(f.trashId)->bytes, measured);
    stop(again);
}

// ---- personal plans ----

// A plan over the fake home's real scan, cleaned by the real executor, with
// made-up running apps.
struct PlanAfterCleanup : PlanFixture {
    // Given to the model through environment.runningApps and passed to restart(), so a restarted
    // model sees the same apps.
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    QString thumbnails = known("thumbnails.cache");
    QString video = fake.home() + "/Movies/holiday.mkv";
    QString zoom = known("zoom.recordings");

    // The clock is set a minute after the stored scan's date, so cleanups are dated later than
    // that scan. If the scan has no date, the check fails and the clock is left as it is.
    PlanAfterCleanup() {
        environment.home = fake.home();
        environment.runningApps = apps;
        // The model's clock, which dates the cleanups: a minute after the scan
        // began, as a cleanup follows the scan it cleans.
        const std::optional<ScanReport> scanned = AppFiles(dataFolder).readLastScan();
        EXPECT_TRUE(scanned && scanned->scanDate());
        if (scanned && scanned->scanDate())
            clock->setNow(scanned->scanDate()->addSecs(60));
    }

    // Three actions: thumbnails deleted, the video moved to the Trash, zoom only reviewed.
    // thumbnailsQuit names the apps that must quit before thumbnails is cleaned; by default there
    // are none.
    Json plan(const Json& thumbnailsQuit = Json::array()) const {
        return planJson(Json::array({
            planAction("thumbnails", "safe", true, 1000, pathsOperation("delete", {thumbnails}),
                       thumbnailsQuit),
            planAction("old-video", "low", false, 5000, pathsOperation("trash", {video})),
            planAction("zoom", "medium", false, 2000, pathsOperation("review", {zoom})),
        }));
    }

    // The zoom action alone, used as a plan that replaces the full one.
    Json onlyZoom() const {
        return planJson(Json::array(
            {planAction("zoom", "medium", false, 2000, pathsOperation("review", {zoom}))}));
    }

    // Empty when no plan is shown, otherwise the shown actions' ids in plan order.
    QStringList shownIds(AppModel& on) const {
        QStringList ids;
        if (on.tessary().plan())
            for (const AIAction& action : on.tessary().plan()->actions)
                ids << action.id;
        return ids;
    }

    // The ticks replace whatever was ticked before. The wait needs both a new history record and
    // no cleanup running.
    void cleanTicked(const QStringList& ticks) {
        model().tessary().setTicks(QSet<QString>(ticks.begin(), ticks.end()));
        const qsizetype before = model().history().size();
        model().cleanTicked();
        ASSERT_TRUE(
            runUntil([&] { return model().history().size() > before && !model().cleaning(); }));
    }

    // The video is the one thing of the fake home large enough to be listed.
    static bool listsVideo(const AppModel& on, const QString& video) {
        // The video is looked up by its "large:" plan id.
        return on.plan().item("large:" + video).has_value();
    }
};

TEST(PlanAfterACleanup, ACleanedActionsPathStaysOutOfTheListsAfterARestart) {
    PlanAfterCleanup f;
    f.applyScan();
    ASSERT_TRUE(f.listsVideo(f.model(), f.video));
    f.model().showPlan(f.build(f.plan()), {}, false);
    // Cleaning old-video moves the video file to the Trash.
    f.cleanTicked({"old-video"});
    ASSERT_FALSE(QFile::exists(f.video));
    EXPECT_FALSE(f.listsVideo(f.model(), f.video));
    // A rebuild in the same run keeps it out too.
    f.model().unignore(f.zoom);
    EXPECT_FALSE(f.listsVideo(f.model(), f.video));

    // The same apps are passed, and the test waits until the restarted model shows the stored
    // plan. old-video is gone from its actions and from the large-file list.
    std::unique_ptr<AppModel> again = restart(f, f.fake.home(), f.apps);
    ASSERT_TRUE(runUntil([&] { return again->tessary().plan().has_value(); }));
    EXPECT_EQ(f.shownIds(*again), (QStringList{"thumbnails", "zoom"}));
    EXPECT_FALSE(f.listsVideo(*again, f.video));
    stop(again);
}

TEST(PlanAfterACleanup, ACleanedActionIsNotListedAsDroppedAfterAScan) {
    PlanAfterCleanup f;
    f.applyScan();
    f.model().showPlan(f.build(f.plan()), {}, false);
    f.cleanTicked({"old-video"});
    ASSERT_FALSE(QFile::exists(f.video));

    // The new scan no longer holds the video. Once finishBackgroundWork lets the rebuild land,
    // old-video must be neither shown nor listed as dropped, and the model keeps it in its cleaned
    // set.
    f.rescan();
    f.applyScan();
    PlanFlowAccess::finishBackgroundWork(f.model());
    ASSERT_TRUE(f.model().tessary().plan());
    EXPECT_EQ(f.shownIds(f.model()), (QStringList{"thumbnails", "zoom"}));
    for (const AIPlan::Dropped& dropped : f.model().tessary().plan()->dropped)
        EXPECT_NE(dropped.id, "old-video") << dropped.reason.toStdString();
    EXPECT_EQ(f.model().tessary().cleaned(), QSet<QString>{"old-video"});
}

TEST(PlanAfterACleanup, ARebuildOvertakenByAnotherPlanIsDiscarded) {
    struct Row {
        const char* name;
        std::function<void(PlanAfterCleanup&)> meanwhile;
        QStringList shown;
        bool stored;
    };
    // A fresh plan is shown and stored, its source equal to onlyZoom's. A cleared plan leaves
    // nothing shown and nothing stored.
    const Row rows[] = {
        {"a fresh plan arrived",
         [](PlanAfterCleanup& f) { f.model().showPlan(f.build(f.onlyZoom()), {}, false); },
         {"zoom"},
         true},
        {"the plan was cleared", [](PlanAfterCleanup& f) { f.model().clearPlan(); }, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlanAfterCleanup f;
        f.applyScan();
        f.model().showPlan(f.build(f.plan()), {}, false);
        // A new scan starts a rebuild; its result can only arrive through
        // the event loop, so what happens now happens while it is held.
        f.applyScan();
        row.meanwhile(f);
        // The held rebuild is delivered only now, after meanwhile changed the plan, and it must
        // not replace what that change left.
        PlanFlowAccess::finishBackgroundWork(f.model());
        EXPECT_EQ(f.shownIds(f.model()), row.shown);
        const auto stored = f.model().tessary().store.loadPlan();
        EXPECT_EQ(stored.has_value(), row.stored);
        // Compared only when a plan was both expected and found, so a missing one fails once, on
        // the line above.
        if (stored && row.stored) {
            EXPECT_EQ(stored->plan, f.build(f.onlyZoom()).source);
        }
    }
}

TEST(PlanAfterACleanup, TheLaterOfTwoRebuildsWins) {
    PlanAfterCleanup f;
    f.applyScan();
    f.model().showPlan(f.build(f.plan()), {}, false);
    // This first rebuild starts from a scan that still holds the video.
    f.applyScan();
    // The second scan no longer holds the video.
    ASSERT_TRUE(QFile::remove(f.video));
    // The second rebuild's scan lacks the video. When both land, only the later result is shown,
    // so old-video is missing.
    f.rescan();
    f.applyScan();
    PlanFlowAccess::finishBackgroundWork(f.model());
    EXPECT_EQ(f.shownIds(f.model()), (QStringList{"thumbnails", "zoom"}));
}

TEST(PlanAfterACleanup, NoOtherCleanupStartsWhileAppsAreAskedToQuit) {
    PlanAfterCleanup f;
    // Viewer is registered as running, and the thumbnails action's quit list names it, so cleaning
    // thumbnails waits for it.
    const RunningApps::App viewer = f.apps->add(QString("Viewer"), std::nullopt);
    f.applyScan();
    f.model().showPlan(f.build(f.plan(Json::array({"Viewer"}))), {}, false);
    const std::optional<CleanupItem> picked = f.model().plan().item("large:" + f.video);
    ASSERT_TRUE(picked);
    f.model().setPicked(*picked, true);

    std::vector<bool> busyWhileWaiting;
    // Runs while the cleanup waits for Viewer to quit. It tries a picks cleanup and a direct clean
    // of the picked video, notes whether the model is busy and whether any cleanup progress then
    // exists, and ends Viewer so the wait can finish.
    f.sleeper->onSleep([&] {
        busyWhileWaiting.push_back(f.model().isCleaningBusy());
        f.model().cleanPicks(false);
        f.model().clean({*picked}, {}, {});
        busyWhileWaiting.push_back(f.model().cleaning().has_value());
        f.apps->end(viewer);
    });
    f.cleanTicked({"thumbnails"});
    drainEvents();

    // {true, false}: busy during the quit wait, yet neither attempt started a cleanup. Two values
    // also show the callback ran once.
    EXPECT_EQ(busyWhileWaiting, (std::vector<bool>{true, false}));
    ASSERT_EQ(f.model().history().size(), 1);
    const QList<CleanupRecord::Entry>& entries = f.model().history().first().entries;
    ASSERT_EQ(entries.size(), 1);
    // Only the thumbnails action ran, recorded under its "ai:" id. The video stays on disk and
    // stays picked.
    EXPECT_EQ(entries[0].itemID, "ai:thumbnails");
    EXPECT_EQ(entries[0].outcome.kind, CleanupRecord::Outcome::Kind::Done);
    EXPECT_TRUE(QFile::exists(f.video));
    EXPECT_TRUE(f.model().picks().contains(picked->id));
    EXPECT_FALSE(f.model().isCleaningBusy());
}

} // namespace
