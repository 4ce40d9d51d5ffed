/*
 * Runs the scanner over fake Linux homes, then feeds its JSON report and hand-built plan JSON to
 * PlanBuilder, checking which actions survive, which are dropped and why, and what each built
 * action carries. The first test also gives the built plan and the decoded report to
 * HeadlineCheck: a plausible headline is kept, and an overstated one is replaced by the fallback
 * computed from the disk summary and the one-click total. The second test turns an uninstall_app
 * action into cleanup items. It runs them through CleanupExecutor twice, first with trashing the
 * app made to fail and then normally, and checks the files on disk after each run.
 */
#include "QtPrinters.h"
#include "cleanup/CleanupExecutor.h"
#include "plan/HeadlineCheck.h"
#include "plan/PlanBuilder.h"
#include "scanning/DiskSummary.h"
#include "support/ByteCount.h"
#include "support/Error.h"
#include "testkit/FakeHome.h"
#include "testkit/PlanJson.h"
#include "testkit/SharedScan.h"
#include "testkit/standins/SettableClock.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>

using namespace qm;
using Operation = AIAction::Operation;

namespace {

// The scanner's report of a fake home: as it is decoded and as the plan
// checks read it.
struct ScannedHome {
    // Scanned once, in the constructor, before any test reads the members below.
    test::FakeHome home{test::FakeHome::Layout::Linux};
    QByteArray bytes;
    JSONValue json;
    // Stays empty when the scan fails, so a test must assert on it before dereferencing.
    std::optional<ScanReport> report;

    ScannedHome() {
        const test::FakeHomeScan scan = test::scanFakeHome(home, home.outFolder() + "/report.json");
        // A failed scan records a non-fatal failure with the scanner's error and leaves bytes,
        // json and report empty.
        EXPECT_TRUE(scan.ok) << scan.error.constData();
        if (!scan.ok)
            return;
        bytes = scan.report;
        // The same bytes serve twice: as generic JSON for PlanBuilder and known(), and decoded as
        // a ScanReport for HeadlineCheck and DiskSummary.
        json = JSONValue::parse(bytes);
        report = ScanReport::decode(bytes);
    }

    // The path and size of the known item the scanner found under that id.
    std::pair<QString, std::int64_t> known(const QString& catalogId) const {
        // Dereferences the lookups unchecked, so the report must hold a "known" array whose
        // matching item has path and bytes.
        for (const JSONValue& item : *json.find(u"known")->arrayValue()) {
            // Items without a catalog_id are skipped rather than compared.
            if (item.find(u"catalog_id") && *item.find(u"catalog_id") == JSONValue(catalogId))
                return {*item.find(u"path")->stringValue(), *item.find(u"bytes")->intValue()};
        }
        // With no match, the test goes on with an empty path and zero bytes, so later expectations
        // fail too.
        ADD_FAILURE() << "the scan found no " << catalogId.toStdString();
        return {};
    }
};

// The test kit's plan JSON, with the scan entries each action stands on and
// deletions of folders' contents.
Json action(const char* id, const char* risk, bool preselected, std::int64_t bytes,
            const Json& sources, const Json& operation) {
    return test::planjson::action(id, risk, preselected, bytes, operation, {}, {}, sources);
}

Json command(const char* id) {
    return test::planjson::command(id);
}

Json paths(const char* op, const QString& path) {
    // Wraps the one path in a list, so each paths operation here names a single target.
    return test::planjson::paths(op, {path}, true);
}

TEST(ScannedHomePlan, IsBuiltAndItsHeadlineCheckedAgainstTheRealScan) {
    const ScannedHome scanned;
    ASSERT_TRUE(scanned.report);
    const QString home = scanned.home.home();
    // Sizes come from the scan itself, so the plan's byte counts match what the scanner measured.
    const auto [npm, npmBytes] = scanned.known("npm.cache");
    const auto [pnpm, pnpmBytes] = scanned.known("pnpm.store");
    const auto [thumbnails, thumbnailBytes] = scanned.known("thumbnails.cache");
    const auto [crashes, crashBytes] = scanned.known("system.diag_reports");
    const auto [zoom, zoomBytes] = scanned.known("zoom.recordings");
    const QString video = home + "/Movies/holiday.mkv";
    // Stated in the plan, not looked up in the scan; the action sources the video by its path.
    const std::int64_t videoBytes = 150'000'000;

    // Sources are either catalog ids or absolute paths. "made-up" has none, and its path is not in
    // the scan, so it should be dropped.
    Json plan = test::planjson::document(
        Json::array({
            action("npm-cache", "safe", true, npmBytes, Json::array({"npm.cache"}),
                   command("npm.cache_clean")),
            action("pnpm-store", "low", true, pnpmBytes, Json::array({pnpm.toStdString()}),
                   command("pnpm.store_prune")),
            action("brew-old-versions", "low", false, 0, Json::array({"homebrew.cellar"}),
                   command("brew.cleanup")),
            action("thumbnails", "safe", true, thumbnailBytes, Json::array({"thumbnails.cache"}),
                   paths("delete", thumbnails)),
            action("old-video", "low", true, videoBytes, Json::array({video.toStdString()}),
                   paths("trash", video)),
            action("zoom", "medium", false, zoomBytes, Json::array({"zoom.recordings"}),
                   paths("review", zoom)),
            // Outside the home folder: by hand on this system.
            action("crash-reports", "safe", true, crashBytes, Json::array({"system.diag_reports"}),
                   paths("delete", crashes)),
            action("made-up", "safe", true, 1000, Json::array(),
                   paths("delete", home + "/.cache/not-scanned")),
        }),
        Json::array(
            {test::planjson::keep("SSH keys", "They let you log in elsewhere.", home + "/.ssh")}));
    // A fixed timestamp, which must parse into generatedAt.
    plan["generated_at"] = "2025-03-01T09:41:12.345Z";
    plan["headline"] = "About 150 MB can go in one click.";
    plan["breakdown"] = Json::array(
        {Json::object({{"label", "Developer caches"}, {"bytes", npmBytes + pnpmBytes}})});
    plan["warnings"] =
        Json::array({Json::object({{"code", "quick_scan_only"}, {"message", "A quick scan."}})});

    const Platform& linux_ = Platform::forLinux();
    const AIPlan built = PlanBuilder::build(JSONValue::fromJson(plan), scanned.json, linux_, home);

    QStringList ids;
    for (const AIAction& a : built.actions)
        ids << a.id;
    // Plan order is kept with only made-up removed; actions that are not preselected stay in the
    // plan.
    EXPECT_EQ(ids, (QStringList{"npm-cache", "pnpm-store", "brew-old-versions", "thumbnails",
                                "old-video", "zoom", "crash-reports"}));
    const QList<AIPlan::Dropped> dropped{
        {"made-up", "Title of made-up",
         "path not found in the scan: " + home + "/.cache/not-scanned"}};
    // The reason names the path that the scan lacked.
    EXPECT_EQ(built.dropped, dropped);
    // The caches that the tools' commands also cover, in the scan's home.
    EXPECT_EQ(built.actions[0].cacheFolders, QStringList{npm});
    EXPECT_EQ(built.actions[1].cacheFolders, QStringList{pnpm});
    EXPECT_EQ(built.actions[2].cacheFolders, QStringList());
    // The trash operation keeps exactly the video path from the plan JSON.
    EXPECT_EQ(built.actions[4].operation, Operation(Operation::Trash{{video}}));
    EXPECT_EQ(built.keep.size(), 1);
    EXPECT_EQ(built.warnings, (QList<AIPlan::Warning>{{"quick_scan_only", "A quick scan."}}));
    EXPECT_TRUE(built.generatedAt);

    // One click: the two commands, the thumbnails and the video; the crash
    // reports lie outside the home and wait for the user.
    const std::int64_t oneClick = npmBytes + pnpmBytes + thumbnailBytes + videoBytes;
    // About 150 MB fits that total, so the headline is returned unchanged.
    EXPECT_EQ(HeadlineCheck::checkedHeadline(built, &*scanned.report, linux_, home),
              "About 150 MB can go in one click.");

    // Same plan with a headline far above anything the scan could free, so the check must reject
    // it.
    plan["headline"] = "About 900 TB can go in one click.";
    const AIPlan overstated =
        PlanBuilder::build(JSONValue::fromJson(plan), scanned.json, linux_, home);
    const DiskSummary summary = DiskSummary::make(&*scanned.report, linux_, std::nullopt, home);
    // The fallback gets the disk's total and free space, the one-click total, and the video's
    // bytes as a separate figure.
    EXPECT_EQ(HeadlineCheck::checkedHeadline(overstated, &*scanned.report, linux_, home),
              HeadlineCheck::fallbackHeadline(summary.total, summary.free, oneClick, videoBytes));
}

// A plan's uninstall_app on Linux: the AppImage's own item, then one item for
// each related path the uninstaller would take with it, each waiting for the
// app; a related path that isn't one of the app's own stays. With
// the app immovable nothing of it moves; once it moves, its leftovers follow.
TEST(ScannedHomePlan, AnUninstalledAppsRelatedPathsWaitForIt) {
    // A fresh home, not the shared scan, because this test adds the app and its files before
    // scanning.
    test::FakeHome fake(test::FakeHome::Layout::Linux);
    const QString home = fake.home();
    const QString app = home + "/Apps/Paint.AppImage";
    // 64 KiB, the same size the action states below.
    test::FakeHome::writeAppImage(app, 64 * 1024);
    // The desktop entry's Exec line quotes the AppImage path, encoded with the local 8-bit
    // filename encoding.
    test::FakeHome::writeText(home + "/.local/share/applications/org.example.Paint.desktop",
                              "[Desktop Entry]\nType=Application\nName=Paint\nExec=\"" +
                                  QFile::encodeName(app) + "\"\n");
    test::FakeHome::writeFile(home + "/.config/Paint/settings.ini", 4096);
    test::FakeHome::writeFile(home + "/.cache/paint/tiles", 64 * 1024);
    // Scanned only after every file is written, so the report lists the app, its config and cache
    // folders, and the video.
    const test::FakeHomeScan scan = test::scanFakeHome(fake, fake.outFolder() + "/report.json");
    ASSERT_TRUE(scan.ok) << scan.error.constData();
    const JSONValue json = JSONValue::parse(scan.report);
    const ScanReport report = ScanReport::decode(scan.report);

    // The fake home's video: a path the scan lists, but none of the app's.
    const QString video = home + "/Movies/holiday.mkv";
    // The video is included as a related path that does not belong to the app.
    const QStringList related = {home + "/.config/Paint", home + "/.cache/paint", video};
    Json operation = {{"op", "uninstall_app"}, {"app_path", app.toStdString()}};
    operation["related_paths"] = Json::array();
    for (const QString& path : related)
        operation["related_paths"].push_back(path.toStdString());
    Json uninstall = action("remove-paint", "medium", false, 64 * 1024,
                            Json::array({app.toStdString()}), operation);
    uninstall["reversible"] = true;
    const Platform& linux_ = Platform::forLinux();
    const AIPlan built = PlanBuilder::build(
        JSONValue::fromJson(test::planjson::document(Json::array({uninstall}), Json::array())),
        json, linux_, home);
    // On failure, prints the first drop reason to show why the action was lost.
    ASSERT_EQ(built.actions.size(), 1)
        << (built.dropped.isEmpty() ? std::string() : built.dropped[0].reason.toStdString());

    const AppUninstaller uninstaller(home, linux_, AppUninstaller::likelyPersonal(report),
                                     fake.sysroot());
    // Yields the cleanup items plus the related paths left in place, each with a reason.
    const std::optional<PlanBuilder::UninstallItems> made =
        PlanBuilder::uninstallItems(built.actions[0], report, uninstaller);
    ASSERT_TRUE(made);
    QStringList ids;
    for (const CleanupItem& item : made->items) {
        ids << item.id;
        // Every item except the app's own must wait for the app's item.
        if (item.id != "ai:remove-paint") {
            EXPECT_EQ(item.onlyAfter, QString("ai:remove-paint")) << item.id.toStdString();
        }
    }
    // The app's item carries the "ai:" prefix and each leftover carries "uninstall:" plus its
    // path; the video gets no item.
    EXPECT_EQ(ids, (QStringList{"ai:remove-paint", "uninstall:" + home + "/.config/Paint",
                                "uninstall:" + home + "/.cache/paint"}));
    std::map<QString, QString> kept;
    for (const AppUninstaller::Leftover& leftover : made->kept)
        kept[leftover.path] = leftover.keptBecause;
    EXPECT_EQ(kept, (std::map<QString, QString>{
                        {video, "It isn't one of the places Paint keeps its files, so it stays."},
                    }));

    // The app can't be moved: nothing moves.
    const auto clock = std::make_shared<test::SettableClock>();
    CleanupExecutor::Options immovable;
    // Trashing the app throws; any other path is trashed by a plain executor sharing the same
    // home, platform and clock.
    immovable.moveToTrash = [&](const QString& path) {
        if (path == app)
            throw Error(QStringLiteral("Operation not permitted"));
        CleanupExecutor(home, linux_, clock).trashItem(path);
    };
    const CleanupRecord stuck = CleanupExecutor(home, linux_, clock, immovable).run(made->items);
    // All three fail: the app fails directly, and both leftovers fail because they wait on it.
    ASSERT_EQ(stuck.entries.size(), 3);
    for (const CleanupRecord::Entry& entry : stuck.entries)
        EXPECT_EQ(entry.outcome.kind, CleanupRecord::Outcome::Kind::Failed)
            << entry.itemID.toStdString();
    // Nothing was moved from disk, the video included.
    for (const QString& path : QStringList{app} + related)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Movable again: the app and its own leftovers go, the rest stays.
    const CleanupRecord record = CleanupExecutor(home, linux_, clock).run(made->items);
    for (const CleanupRecord::Entry& entry : record.entries)
        EXPECT_EQ(entry.outcome, CleanupRecord::Outcome::done()) << entry.itemID.toStdString();
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_FALSE(QFileInfo::exists(home + "/.config/Paint"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.cache/paint"));
    // The video was never an item, so it is still in place.
    EXPECT_TRUE(QFileInfo::exists(video));
}

} // namespace
