/*
 * Builds the running program's environment, constructs and tears down the model, and stores its
 * tracked fields. Most setters go through assign(), which asserts the main thread and emits only
 * when the value changes. setReport, setPlan and setHistory always emit, and setReport also
 * derives planHome_ from the report. start() loads history, exclusions, the welcome marker and the
 * last scan once, then starts the personal-plan flow.
 */
#include "app/AppModel.h"

#include "cleanup/HomePaths.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/LinuxRunningApps.h"
#include "platform/VolumeName.h"
#include "scanning/FullDiskAccess.h"
#include "support/RealHome.h"

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

namespace qm {

// Platform and home are set first because the data files, scan settings, access probe, running
// apps and application folders are all derived from them.
AppModel::Environment AppModel::Environment::live() {
    Environment environment;
    environment.platform = &Platform::current();
    environment.home = realHomePath();
    environment.clock = std::make_shared<Clock>();
    environment.volumeName = rootVolumeName();
    environment.files = AppFiles::forHome(environment.home, *environment.platform);
    ScanService::Settings scan(environment.home, *environment.platform);
    scan.scriptPath = ScanService::locateScript();
    environment.scanner = std::make_shared<ScanService>(std::move(scan));
    // Captures copies of the platform pointer and home, not the Environment, so the probe stays
    // valid after the Environment is moved into the model.
    environment.probeAccess = [platform = environment.platform, home = environment.home] {
        return probeFullDiskAccess(*platform, home);
    };
    environment.previewFolder = previewFolderFromEnvironment();
    environment.runningApps = std::make_shared<LinuxRunningApps>(
        LinuxRunningApps::optionsFromEnvironment(environment.home, *environment.platform));
    environment.applicationFolders =
        DesktopEntryIndex::applicationFolders(environment.home, *environment.platform);
    environment.planServer = TessaryAPI::baseURLFromEnvironment();
    return environment;
}

// planHome_ and plan_ may read environment_ here because environment_ is declared before them in
// the class.
AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), planHome_(environment_.home),
      plan_(emptyPlan()) {
    // A missing clock fails construction before anything is probed or opened.
    if (!environment_.clock)
        throw std::invalid_argument("AppModel needs a clock");
    hasFullDiskAccess_ = environment_.probeAccess();
    // Moves the updater out, leaving environment_.updater empty from here on.
    updates_ = std::make_unique<Updates>(std::move(environment_.updater));
    tessary_ = std::make_unique<TessaryState>(TessaryStore(environment_.files.folder()));
}

// Cancels stopping_ first so polling flows wind down, then drops the scan, then cancels any plan
// task still running.
AppModel::~AppModel() {
    stopping_.cancel();
    abandonScan();
    if (tessary_->planTask)
        tessary_->planTask->cancel();
}

// A function-local static: built on first use and shared by every caller.
const CleanupPlan& AppModel::emptyPlan() {
    static const CleanupPlan plan;
    return plan;
}

void AppModel::start() {
    assertMainThread();
    // A second call returns here, so stored files are read only once.
    if (started_)
        return;
    started_ = true;
    setHistory(environment_.files.readHistory());
    setIgnored(environment_.files.readIgnored());
    setWelcomeDone(environment_.files.isWelcomeDone());
    loadLastScan();
    startTessary();
}

// Freshness needs a report and its recorded access state. With no report, both stay empty. Under a
// profile without the Full Disk Access permission, access at scan time is dropped.
ScanFreshness AppModel::freshness(const QDateTime& now) const {
    std::optional<QDateTime> scannedAt;
    std::optional<bool> accessAtScan;
    if (report_) {
        scannedAt = report_->scanDate();
        if (report_->access)
            accessAtScan = report_->access->fullDiskAccess;
    }
    if (!environment_.platform->hasFullDiskAccessPermission)
        accessAtScan.reset();
    return ScanFreshness(scannedAt, history_, accessAtScan, hasFullDiskAccess_, now);
}

void AppModel::assertMainThread() const {
    // Q_ASSERT_X is checked only in debug builds.
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppModel",
               "the model is used on the main thread only");
}

void AppModel::setSelection(std::optional<SidebarItem> selection) {
    assign(selection_, std::move(selection), &AppModel::selectionChanged);
}

void AppModel::setSearchText(const QString& text) {
    assign(searchText_, text, &AppModel::searchTextChanged);
}

void AppModel::setFirstResultsNew(bool value) {
    assign(firstResultsNew_, value, &AppModel::firstResultsNewChanged);
}

// Setting none is silent when no error is shown.
void AppModel::clearTrashError() {
    setTrashError(std::nullopt);
}

void AppModel::setReport(std::optional<ScanReport> report) {
    assertMainThread();
    report_ = std::move(report);
    // One reading of the report's home for the plan and the screens alike:
    // "/home/alice/" holds "~/Videos" as "/home/alice" does.
    planHome_ = report_
                    ? homeWithoutTrailingSlashes(report_->hostHome().value_or(environment_.home))
                    : environment_.home;
    // Emits even when the same report is stored again.
    emit reportChanged();
}

void AppModel::setPlan(CleanupPlan plan) {
    assertMainThread();
    plan_ = std::move(plan);
    // Always emits, unlike the assign-based setters.
    emit planChanged();
}

void AppModel::setHistory(QList<CleanupRecord> history) {
    assertMainThread();
    history_ = std::move(history);
    emit historyChanged();
}

void AppModel::setScanProgress(std::optional<ScanProgress> progress) {
    assign(scanProgress_, std::move(progress), &AppModel::scanProgressChanged);
}

void AppModel::setScanError(std::optional<QString> error) {
    assign(scanError_, std::move(error), &AppModel::scanErrorChanged);
}

void AppModel::setHasFullDiskAccess(bool value) {
    assign(hasFullDiskAccess_, value, &AppModel::hasFullDiskAccessChanged);
}

void AppModel::setWelcomeDone(bool value) {
    assign(welcomeDone_, value, &AppModel::welcomeDoneChanged);
}

void AppModel::setWatchingScan(bool value) {
    assign(watchingScan_, value, &AppModel::watchingScanChanged);
}

void AppModel::setCleaning(std::optional<CleaningProgress> progress) {
    assign(cleaning_, std::move(progress), &AppModel::cleaningChanged);
}

void AppModel::setTrashContents(std::optional<TrashService::Contents> contents) {
    assign(trashContents_, std::move(contents), &AppModel::trashContentsChanged);
}

void AppModel::setEmptyingTrash(bool value) {
    assign(isEmptyingTrash_, value, &AppModel::isEmptyingTrashChanged);
}

void AppModel::setTrashError(std::optional<QString> error) {
    assign(trashError_, std::move(error), &AppModel::trashErrorChanged);
}

void AppModel::setScanURL(std::optional<QString> url) {
    assign(scanURL_, std::move(url), &AppModel::scanURLChanged);
}

void AppModel::setIgnored(QSet<QString> ignored) {
    assign(ignored_, std::move(ignored), &AppModel::ignoredChanged);
}

void AppModel::setPicks(QSet<QString> picks) {
    assign(picks_, std::move(picks), &AppModel::picksChanged);
}

void AppModel::setUninstalledApps(QSet<QString> apps) {
    assign(uninstalledApps_, std::move(apps), &AppModel::uninstalledAppsChanged);
}

} // namespace qm
