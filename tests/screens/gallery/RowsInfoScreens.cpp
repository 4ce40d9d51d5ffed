/*
 * Builds the gallery rows for the History, System Data and Settings screens in one 1280 by 820
 * window. Each row keeps its own FixtureModel in the context, loaded with the typical report.
 * History rows store either typicalHistory or bannerHistory (or none), put one file in the
 * fixture's Trash, and wait for the model to measure the Trash before building the view. Settings
 * rows vary the never-suggested paths file, the updater and the plan server before the model is
 * started.
 */
#include "FixtureModel.h"
#include "Fixtures.h"
#include "Gallery.h"
#include "screens/history/HistoryView.h"
#include "screens/settings/SettingsView.h"
#include "screens/settings/SystemDataView.h"
#include "testkit/standins/FakeUpdater.h"

#include <QTest>

namespace qm::test {

namespace {

using Entry = CleanupRecord::Entry;
using Outcome = CleanupRecord::Outcome;
using Disposal = CleanupItem::Disposal;

// name fills both of the first two fields of the entry.
Entry entry(const char* name, const char* detail, qint64 bytes, Disposal disposal,
            Outcome outcome) {
    return {QString::fromUtf8(name), QString::fromUtf8(name), QString::fromUtf8(detail), bytes,
            std::move(disposal),     std::move(outcome)};
}

// Two records, newest first: one half an hour before fixedNow with six entries, one for each
// outcome plus a trashed one, and one three days before.
QList<CleanupRecord> typicalHistory(bool newestTrashed) {
    const QDateTime now = FixtureModel::fixedNow();
    QList<CleanupRecord> records;
    // With newestTrashed, the first two entries (1.2 GB and 3.4 GB) both go to the Trash, the 4.6
    // GB named by the banner row.
    records << CleanupRecord::make(
        now.addSecs(-1800),
        {entry("Browser cache", "~/.cache/browser", 1'200'000'000,
               newestTrashed ? Disposal::moveToTrash() : Disposal::deleteForGood(),
               Outcome::done()),
         entry("Old installers", "~/Downloads", 3'400'000'000, Disposal::moveToTrash(),
               Outcome::done()),
         entry("Build folder", "~/src/app/build", 640'000'000, Disposal::deleteForGood(),
               Outcome::partly(QStringLiteral("3 files were in use and stay."))),
         entry("Locked log", "/var/log/app", 12'000'000, Disposal::deleteForGood(),
               Outcome::failed(QStringLiteral("Permission denied. This folder belongs to "
                                              "another account, and only that account or an "
                                              "administrator can remove what is inside it."))),
         entry("Package cache", "Package manager", 880'000'000,
               Disposal::runTool(QStringLiteral("cleanup")), Outcome::done()),
         entry("Thumbnails", "~/.cache/thumbnails", 40'000'000, Disposal::deleteForGood(),
               Outcome::alreadyGone())});
    // The one entry's name and path contain "&", "<" and ">".
    records << CleanupRecord::make(now.addDays(-3),
                                   {entry("R&D <notes>", "~/Documents/R&D", 2'000'000,
                                          Disposal::moveToTrash(), Outcome::done())});
    return records;
}

// Only the two trashed entries of the newest record.
QList<CleanupRecord> bannerHistory() {
    QList<CleanupRecord> records = typicalHistory(true);
    // Keeps the newest record's first two entries, the two moved to the Trash, and leaves the
    // older record as it is.
    records[0].entries = records[0].entries.mid(0, 2);
    return records;
}

// outcomes picks typicalHistory over bannerHistory, trashError makes emptying the Trash fail, and
// empty stores no history at all.
QWidget* historyScreen(GalleryContext& context, bool outcomes, bool trashError, bool empty) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    if (trashError)
        fixture->environment().emptyTrashFolder = [] {
            return std::optional<TrashService::EmptyResult>();
        };
    // One 3'400'000-byte file in the Trash, so there is something to measure.
    fixture->putInTrash(QStringLiteral("old.iso"), 3'400'000);
    if (!empty)
        fixture->storeHistory(outcomes ? typicalHistory(true) : bannerHistory());
    AppModel& model = fixture->started();
    // Drawn either way; the Trash state only decides the banner's words.
    [[maybe_unused]] bool done = QTest::qWaitFor([&] { return model.trashContents().has_value(); });
    if (trashError) {
        // Asks the model to empty the Trash, then waits until the empty result has produced an
        // error.
        model.emptyTrash();
        done = QTest::qWaitFor([&] { return model.trashError().has_value(); });
    }
    return new HistoryView(model);
}

QWidget* settingsScreen(GalleryContext& context, bool paths, bool updater, bool withServer = true) {
    auto* fixture = context.keep(std::make_unique<FixtureModel>());
    if (!withServer)
        fixture->environment().planServer.reset();
    fixture->storeLastScan(QStringLiteral("report-typical.json"));
    if (paths) {
        const AppFiles files(fixture->dataFolder());
        const QString home = fixture->home().home();
        // Three paths: two under the fixture's home folder, one of them with HTML tags and "&",
        // and one absolute path outside it.
        files.write(Json::array({(home + QStringLiteral("/Downloads/keep me")).toStdString(),
                                 (home + QStringLiteral("/.cache/R&D <b>tools</b>")).toStdString(),
                                 std::string("/opt/vendor/cache")}),
                    files.ignoredFile());
    }
    if (updater) {
        // The updater's state sits in a shared object that the FakeUpdater holds.
        auto shared = std::make_shared<FakeUpdater::Shared>();
        shared->canCheck = true;
        shared->automatic = true;
        fixture->environment().updater = std::make_unique<FakeUpdater>(shared);
    }
    return new SettingsView(fixture->started());
}

} // namespace

QList<GalleryRow> infoScreenRows() {
    const QSize window(1280, 820);
    return {
        {QStringLiteral("history-banner"),
         QStringLiteral("History after a cleanup that moved 4.6 GB to the Trash: the banner "
                        "with both Trash buttons over two records."),
         window, [](GalleryContext& c) { return historyScreen(c, false, false, false); }},
        {QStringLiteral("history-outcomes"),
         QStringLiteral("Every outcome: deleted, in the Trash, partly, failed (long message "
                        "cut at two lines), a tool cleanup, already gone."),
         window, [](GalleryContext& c) { return historyScreen(c, true, false, false); }},
        {QStringLiteral("history-trash-error"),
         QStringLiteral("The banner showing the Trash error in place of its sentence."), window,
         [](GalleryContext& c) { return historyScreen(c, true, true, false); }},
        {QStringLiteral("history-empty"), QStringLiteral("No cleanups yet: only the placeholder."),
         window, [](GalleryContext& c) { return historyScreen(c, false, false, true); }},
        {QStringLiteral("system-data"),
         QStringLiteral("System Data from the typical report, largest first."), window,
         [](GalleryContext& context) {
             auto* fixture = context.keep(std::make_unique<FixtureModel>());
             fixture->storeLastScan(QStringLiteral("report-typical.json"));
             return new SystemDataView(fixture->started());
         }},
        {QStringLiteral("system-data-reserved"),
         QStringLiteral("System Data of an ext4 disk that keeps 5% for the administrator: the "
                        "row \"Reserved by the file system\"."),
         window,
         [](GalleryContext& context) {
             auto* fixture = context.keep(std::make_unique<FixtureModel>());
             fixture->storeLastScan(QStringLiteral("report-typical.json"));
             AppModel& model = fixture->started();
             // The same fixture report is decoded a second time, changed, and applied over the
             // model's own copy.
             ScanReport report =
                 ScanReport::decode(readFixture(QStringLiteral("report-typical.json")));
             // The used figure leaves out the reserved blocks, as statfs gives it.
             report.disk->usedBytes = *report.disk->usedBytes - 24'719'239'782;
             // Replaces the report the started model loaded, so the view is built over the changed
             // figures.
             model.applyReport(std::move(report));
             return new SystemDataView(model);
         }},
        {QStringLiteral("settings-paths"),
         QStringLiteral("Settings with three never-suggested paths (one with HTML and \"&\")."),
         window, [](GalleryContext& c) { return settingsScreen(c, true, false); }},
        {QStringLiteral("settings-none"),
         QStringLiteral("Settings with nothing never-suggested and no updater (Linux)."), window,
         [](GalleryContext& c) { return settingsScreen(c, false, false); }},
        {QStringLiteral("settings-updater"),
         QStringLiteral("Settings with an updater: automatic checks on, a check possible."), window,
         [](GalleryContext& c) { return settingsScreen(c, false, true); }},
        {QStringLiteral("settings-no-server"),
         QStringLiteral("Settings in a build with no plan server (the default)."), window,
         [](GalleryContext& c) { return settingsScreen(c, false, false, false); }},
    };
}

} // namespace qm::test
