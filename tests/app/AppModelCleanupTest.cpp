/*
 * Exercises AppModel's cleanup flow against a scanned fake home: picking items, cleaning them
 * through the executor, the stored history, the ignore list and the pick totals. CleanupFixture
 * writes three folders and a canned report naming them, scans, and leaves a model whose plan holds
 * them under "known:" ids. pick() and planItem() find items by path, and cleaned() waits until no
 * cleanup runs. Each test drives the model's public calls, then checks the files on disk, the
 * history in memory and in its file, and the plan, picks and selection.
 */
#include "ScanModelFixture.h"
#include "app/AppModel.h"
#include "support/Json.h"
#include "testkit/FileSystem.h"

#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <latch>
#include <unistd.h>

using namespace qm;
using test::exists;
using test::ScanModelFixture;

namespace {

// Every item defaults to 20,000,000 bytes, so pick totals in these tests are multiples of it.
QString item(const QString& path, const char* risk, const char* action = "delete",
             qint64 bytes = 20'000'000) {
    return QStringLiteral(R"({"catalog_id": "test.item", "app": "Tester", "path": "%1", )"
                          R"("bytes": %2, "risk": "%3", "action": "%4"})")
        .arg(path)
        .arg(bytes)
        .arg(QString::fromLatin1(risk), QString::fromLatin1(action));
}

// Includes hidden entries, so anything moved into the Trash's files folder is counted.
QStringList trashedNames(const ScanModelFixture& f) {
    return QDir(Platform::forLinux().trashFolder(f.fake.home()) + QStringLiteral("/files"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A model showing a report of three folders of the fake home: one deleted for
// good, one moved to the Trash, one of the user's own data.
struct CleanupFixture : ScanModelFixture {
    // The executor options go into the base environment before scan() runs, and the model is
    // expected to be built from that environment.
    explicit CleanupFixture(CleanupExecutor::Options executor = {}) {
        base.environment.executor = std::move(executor);
        const QString h = fake.home();
        cache = h + QStringLiteral("/.cache/tool-cache");
        downloads = h + QStringLiteral("/Downloads/old-installers");
        notes = h + QStringLiteral("/Documents/notes-export");
        for (const QString& folder : {cache, downloads, notes})
            test::FakeHome::writeFile(folder + QStringLiteral("/blob"), 64 * 1024);
        // The cache is safe and deleted, downloads is low and moved to the Trash, notes is medium
        // and moved to the Trash.
        useCannedReport(test::reportJson(h, {item(cache, "safe"), item(downloads, "low", "trash"),
                                             item(notes, "medium", "trash")}));
        EXPECT_TRUE(scan());
    }

    // model() is not const, hence the const_cast.
    std::optional<CleanupItem> planItem(const QString& path) const {
        return const_cast<CleanupFixture*>(this)->model().plan().item(QStringLiteral("known:") +
                                                                      path);
    }

    void pick(const QString& path) {
        const std::optional<CleanupItem> found = planItem(path);
        ASSERT_TRUE(found) << path.toStdString();
        model().setPicked(*found, true);
    }

    // Waits for the running cleanup's record.
    [[nodiscard]] bool cleaned() {
        // False when runUntil gives up first, which is why the result must be checked.
        return test::runUntil([this] { return !model().cleaning(); });
    }

    QString cache;
    QString downloads;
    QString notes;
};

TEST(CleanupFlow, CleaningPicksActsRecordsAndShowsTheHistory) {
    CleanupFixture f;
    AppModel& model = f.model();
    // The report's three items; the Trash item joins them whenever the
    // Trash's measurement lands, which this test doesn't wait for.
    const QString trashId =
        QStringLiteral("known:") + Platform::forLinux().trashFolder(f.fake.home());
    // Items other than the Trash are counted, because the Trash item may or may not have joined
    // yet.
    ASSERT_EQ(std::count_if(model.plan().items.cbegin(), model.plan().items.cend(),
                            [&](const CleanupItem& item) { return item.id != trashId; }),
              3);
    f.pick(f.cache);
    f.pick(f.downloads);
    ASSERT_EQ(model.picks().size(), 2);
    model.setSelection(SidebarItem::picked());

    QSignalSpy cleaning(&model, &AppModel::cleaningChanged);
    // The executor reports from its own thread; the model hands each report
    // to the main thread, in order.
    std::vector<int> done;
    bool offMainThread = false;
    // Connected with the model as context, so the flag shows whether any progress signal arrived
    // off the main thread. Each done count is kept so the order can be checked.
    QObject::connect(&model, &AppModel::cleaningChanged, &model, [&] {
        offMainThread = offMainThread || QThread::currentThread() != model.thread();
        if (model.cleaning())
            done.push_back(model.cleaning()->done);
    });
    // false takes risky picks too. The progress exists at once, with total 2.
    model.cleanPicks(false);
    ASSERT_TRUE(model.cleaning());
    EXPECT_EQ(model.cleaning()->total, 2);
    ASSERT_TRUE(f.cleaned());
    EXPECT_FALSE(offMainThread);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));

    // A folder deleted for good is emptied; one moved to the Trash goes whole.
    EXPECT_FALSE(exists(f.cache + QStringLiteral("/blob")));
    // Moving to the Trash takes the whole folder, while deleting empties the cache and leaves the
    // folder.
    EXPECT_FALSE(exists(f.downloads));
    EXPECT_TRUE(exists(f.notes + QStringLiteral("/blob")));
    EXPECT_TRUE(trashedNames(f).contains(QStringLiteral("old-installers")));
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().first().entries.size(), 2);
    const QList<CleanupRecord> stored = model.files().readHistory();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().id, model.history().first().id);
    EXPECT_EQ(stored.first().entries, model.history().first().entries);
    EXPECT_FALSE(f.planItem(f.cache));
    EXPECT_FALSE(f.planItem(f.downloads));
    EXPECT_TRUE(f.planItem(f.notes));
    // After the run, picks are cleared and the sidebar switches to the history.
    EXPECT_TRUE(model.picks().isEmpty());
    EXPECT_EQ(model.selection(), SidebarItem::history());
    EXPECT_GE(cleaning.count(), 2); // set, then cleared
    // The Trash is measured after the record: it now holds the moved folder.
    const qint64 before = trashedNames(f).size();
    // Waits until the measurement counts as many Trash entries as the files folder now holds.
    ASSERT_TRUE(test::runUntil(
        [&] { return model.trashContents() && model.trashContents()->items == before; }));
}

TEST(CleanupFlow, AnItemThatBecameALinkFailsStaysInThePlanAndIsUnpicked) {
    CleanupFixture f;
    AppModel& model = f.model();
    f.pick(f.cache);
    // Between the scan and the cleanup the folder is swapped for a link.
    const QString elsewhere = f.fake.root() + QStringLiteral("/elsewhere");
    test::FakeHome::writeFile(elsewhere + QStringLiteral("/precious"), 4096);
    QDir(f.cache).removeRecursively();
    // The link points at a folder holding a file. The cleanup must fail and leave that file alone.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(f.cache).constData()),
        0);

    model.cleanPicks(false);
    ASSERT_TRUE(f.cleaned());
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().first().entries.first().outcome.kind,
              CleanupRecord::Outcome::Kind::Failed);
    EXPECT_TRUE(exists(elsewhere + QStringLiteral("/precious")));
    // The failed item stays in the plan, but is unpicked.
    EXPECT_TRUE(f.planItem(f.cache));
    EXPECT_TRUE(model.picks().isEmpty());
    EXPECT_EQ(model.selection(), SidebarItem::history());
}

TEST(CleanupFlow, SafeOnlyWithOnlyRiskyPicksDoesNothing) {
    CleanupFixture f;
    AppModel& model = f.model();
    f.pick(f.notes);
    // The medium notes item counts as risky. cleanPicks(true) takes safe picks only, so nothing
    // starts: no progress signal, no record, and the pick is kept.
    EXPECT_EQ(model.riskyPickCount(), 1);
    QSignalSpy cleaning(&model, &AppModel::cleaningChanged);
    model.cleanPicks(true);
    test::drainEvents();
    EXPECT_EQ(cleaning.count(), 0);
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_EQ(model.picks().size(), 1);
    EXPECT_TRUE(exists(f.notes));
}

TEST(CleanupFlow, NoItemsAndOneExtraEntryRecordsOnlyThatEntry) {
    CleanupFixture f;
    AppModel& model = f.model();
    CleanupRecord::Entry extra{
        QStringLiteral("ai:x"),
        QStringLiteral("Editor"),
        QStringLiteral("~/x"),
        10,
        CleanupItem::Disposal::moveToTrash(),
        CleanupRecord::Outcome::failed(QStringLiteral("Editor was still open."))};
    std::optional<CleanupRecord> received;
    // With nothing for the executor to do the run may end before clean()
    // returns, so the first progress is caught as it is announced.
    std::optional<CleaningProgress> firstProgress;
    // Catches the first progress as it is announced, before clean() returns.
    QObject::connect(&model, &AppModel::cleaningChanged, &model, [&] {
        if (!firstProgress && model.cleaning())
            firstProgress = model.cleaning();
    });
    // The extra entry needs no executor work and is recorded as given, with a total of 0.
    model.clean({}, {extra}, [&](const CleanupRecord& record) { received = record; });
    ASSERT_TRUE(firstProgress);
    EXPECT_EQ(firstProgress->total, 0);
    ASSERT_TRUE(f.cleaned());
    ASSERT_TRUE(received);
    ASSERT_EQ(received->entries.size(), 1);
    EXPECT_EQ(received->entries.first(), extra);
    EXPECT_EQ(model.history().first(), *received);

    // Nothing at all to do is refused: no completion, no record.
    bool called = false;
    model.clean({}, {}, [&](const CleanupRecord&) { called = true; });
    test::drainEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(model.history().size(), 1);
}

TEST(CleanupFlow, WhileACleanupRunsOnlyTheTrashMayBeEmptied) {
    std::latch release(1);
    std::atomic<bool> moving{false};
    // Hold the one Trash move until the test lets it go.
    CleanupExecutor::Options held;
    // The override blocks on the latch and sets moving first, so the test knows the run is inside
    // the move.
    held.moveToTrash = [&](const QString&) {
        moving = true;
        release.wait();
    };
    CleanupFixture f(held);
    AppModel& model = f.model();
    f.pick(f.downloads);
    model.cleanPicks(false);
    ASSERT_TRUE(test::runUntil([&] { return moving.load(); }));

    bool secondCalled = false;
    // While the move is held, a second clean is refused (its completion never runs), scanNow is
    // refused and leaves welcomeDone unchanged, and a new picks cleanup is refused, so the total
    // stays 1.
    model.clean({*f.planItem(f.cache)}, {}, [&](const CleanupRecord&) { secondCalled = true; });
    const bool welcome = model.welcomeDone();
    model.scanNow();
    EXPECT_FALSE(model.isScanRunning());
    EXPECT_EQ(model.welcomeDone(), welcome);
    f.pick(f.cache);
    model.cleanPicks(false);
    EXPECT_EQ(model.cleaning()->total, 1);
    model.emptyTrash(); // not refused: its record arrives while the cleanup is held
    ASSERT_TRUE(test::runUntil([&] {
        return !model.history().isEmpty() &&
               model.history().first().entries.first().itemID == QStringLiteral("trash");
    }));
    EXPECT_TRUE(model.cleaning());

    // Releasing the latch lets the held move finish. The cache still exists because the second
    // clean was refused.
    release.count_down();
    ASSERT_TRUE(f.cleaned());
    ASSERT_TRUE(test::runUntil([&] { return !model.isEmptyingTrash(); }));
    EXPECT_FALSE(secondCalled);
    EXPECT_TRUE(exists(f.cache));
}

TEST(Exclusions, OnlyOnePathItemsAreIgnoredAndTheFileFollows) {
    CleanupFixture f;
    AppModel& model = f.model();
    // A copy with two paths cannot be ignored: nothing is stored and the file is not created.
    CleanupItem twoPaths = *f.planItem(f.cache);
    twoPaths.paths.append(f.notes);
    model.ignore(twoPaths);
    EXPECT_TRUE(model.ignored().isEmpty());
    EXPECT_FALSE(QFile::exists(model.files().ignoredFile()));

    // Ignoring the picked notes also drops the pick. The file lists the cache first even though
    // the notes were ignored first.
    f.pick(f.notes);
    model.ignore(*f.planItem(f.notes));
    model.ignore(*f.planItem(f.cache));
    EXPECT_FALSE(f.planItem(f.notes));
    EXPECT_FALSE(f.planItem(f.cache));
    EXPECT_TRUE(model.picks().isEmpty());
    const Json stored = parseJson(test::readBytes(model.files().ignoredFile()));
    EXPECT_EQ(stored, Json::array({f.cache.toStdString(), f.notes.toStdString()}));

    // unignore rebuilds the plan, and the notes item returns.
    model.unignore(f.notes);
    EXPECT_TRUE(f.planItem(f.notes));
    EXPECT_EQ(parseJson(test::readBytes(model.files().ignoredFile())),
              Json::array({f.cache.toStdString()}));
}

TEST(Exclusions, RemovingFromThePlanGoesByTheFirstPath) {
    CleanupFixture f;
    AppModel& model = f.model();
    f.pick(f.cache);
    f.pick(f.notes);
    // Items are matched by their first path exactly. The notes item goes, with its pick, while a
    // path below downloads removes nothing.
    model.removeFromPlan({f.notes, f.downloads + QStringLiteral("/elsewhere")});
    EXPECT_FALSE(f.planItem(f.notes));
    EXPECT_TRUE(f.planItem(f.downloads));
    EXPECT_EQ(model.picks(), QSet<QString>{QStringLiteral("known:") + f.cache});
}

TEST(Picks, ManualItemsAndItemsThatLeftThePlan) {
    CleanupFixture f;
    AppModel& model = f.model();
    CleanupItem manual = *f.planItem(f.cache);
    // An item with manual disposal cannot be picked.
    manual.disposal = CleanupItem::Disposal::manual(QStringLiteral("Leave alone"), QString());
    model.setPicked(manual, true);
    EXPECT_TRUE(model.picks().isEmpty());

    f.pick(f.cache);
    f.pick(f.downloads);
    // Unpicking an id that is not picked changes nothing.
    model.unpick(QStringLiteral("known:/not/picked"));
    EXPECT_EQ(model.picks().size(), 2);
    // 2 × 20,000,000 = 40,000,000 in all, of which UsuallySafe holds only the cache's 20,000,000.
    EXPECT_EQ(model.pickedBytes(), 40'000'000);
    EXPECT_EQ(model.pickedBytesInGroup(RiskGroup::UsuallySafe), 20'000'000);
    // Once downloads leaves the plan, its pick no longer counts, and the total falls to
    // 20,000,000.
    model.removeFromPlan({f.downloads});
    EXPECT_EQ(model.pickedBytes(), 20'000'000);
}

} // namespace
