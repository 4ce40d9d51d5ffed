#pragma once

#include "app/Background.h"
#include "app/CleaningProgress.h"
#include "app/ScanFreshness.h"
#include "app/SidebarItem.h"
#include "app/Updates.h"
#include "cleanup/AppFiles.h"
#include "cleanup/AppQuitter.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanedSince.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupRecord.h"
#include "cleanup/TrashService.h"
#include "plan/AIPlan.h"
#include "plan/JSONValue.h"
#include "plan/PlanBuilder.h"
#include "plan/TessaryAPI.h"
#include "plan/TessaryState.h"
#include "platform/DesktopService.h"
#include "platform/Platform.h"
#include "platform/RunningApps.h"
#include "platform/UpdaterBackend.h"
#include "scanning/DiskSummary.h"
#include "scanning/ScanProgress.h"
#include "scanning/ScanReport.h"
#include "scanning/ScanService.h"
#include "support/CancelFlag.h"
#include "support/Clock.h"
#include "support/Sleeper.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class ScanChannel;
class ScanWake;

// The program's state while it runs: one object, made by the application
// entry, read by every screen, changed only on the main thread. Each tracked
// field has a property and a change signal; storing a value equal to the
// current one is silent, except for report, plan and history, which always
// notify. In-place changes of the collections always notify.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(bool welcomeDone READ welcomeDone NOTIFY welcomeDoneChanged)
    Q_PROPERTY(bool watchingScan READ watchingScan NOTIFY watchingScanChanged)
    Q_PROPERTY(bool firstResultsNew READ firstResultsNew NOTIFY firstResultsNewChanged)
    Q_PROPERTY(bool isEmptyingTrash READ isEmptyingTrash NOTIFY isEmptyingTrashChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    // Everything the model reaches outside itself. live() is the running
    // program's; tests give a fake home, data folder and desktop, so nothing
    // reaches the machine's own tools, Trash or data folder.
    struct Environment {
        const Platform* platform = &Platform::current();
        // The user's home folder: where cleanups may act and the Trash lives.
        QString home;
        // The system's name for the volume holding "/"; nothing: the
        // profile's name.
        std::optional<QString> volumeName;
        AppFiles files{QString()};
        std::shared_ptr<ScanService> scanner;
        // Whether the program may read every file now.
        std::function<bool()> probeAccess = [] { return true; };
        std::shared_ptr<DesktopService> desktop;
        std::unique_ptr<UpdaterBackend> updater;
        // How cleanups act: the Trash folder, tool runner and administrator
        // runner the executor uses (empty: the program's own).
        CleanupExecutor::Options executor;
        // Dates the model's records and times its waits; required (live()
        // gives the system's clock).
        std::shared_ptr<Clock> clock;
        std::shared_ptr<Sleeper> sleeper = std::make_shared<Sleeper>();

        // Scan and Trash flows. The user's Trash, measured and emptied on a
        // background thread; left empty, the profile's Trash folder of `home`
        // through TrashService. Nothing means the Trash can't be read.
        std::function<std::optional<TrashService::Contents>()> measureTrash;
        std::function<std::optional<TrashService::EmptyResult>()> emptyTrashFolder;

        // ---- personal plan ----
        // The plan server's address: the build setting or the run-time
        // variable, or a test's own server. Nothing: personal plans are off.
        std::optional<QUrl> planServer;
        // The apps running now, which a plan cleanup asks to quit.
        std::shared_ptr<RunningApps> runningApps;
        // Where the preview of what is sent goes: a private folder of the
        // user's own (empty: previewFolderFromEnvironment()).
        QString previewFolder;
        // The desktop's application folders, most important first: where
        // apps' desktop entries (their icons) are looked up by id.
        QStringList applicationFolders;

        // The running program's environment.
        static Environment live();
        // The private folder for the preview of what is sent: the runtime
        // folder, else the cache folder.
        static QString previewFolderFromEnvironment();
    };

    explicit AppModel(Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // Loads the stored history, exclusions and welcome marker. Runs once; a
    // second call reads nothing. A missing or unreadable file counts as empty.
    void start();

    // Tracked fields.
    const std::optional<ScanReport>& report() const { return report_; }
    const CleanupPlan& plan() const { return plan_; }
    const std::optional<ScanProgress>& scanProgress() const { return scanProgress_; }
    const std::optional<QString>& scanError() const { return scanError_; }
    bool hasFullDiskAccess() const { return hasFullDiskAccess_; }
    bool welcomeDone() const { return welcomeDone_; }
    bool watchingScan() const { return watchingScan_; }
    bool firstResultsNew() const { return firstResultsNew_; }
    const QSet<QString>& picks() const { return picks_; }
    const QList<CleanupRecord>& history() const { return history_; }
    const QSet<QString>& ignored() const { return ignored_; }
    const std::optional<CleaningProgress>& cleaning() const { return cleaning_; }
    const QSet<QString>& uninstalledApps() const { return uninstalledApps_; }
    const std::optional<TrashService::Contents>& trashContents() const { return trashContents_; }
    bool isEmptyingTrash() const { return isEmptyingTrash_; }
    const std::optional<QString>& trashError() const { return trashError_; }
    const std::optional<QString>& scanURL() const { return scanURL_; }
    const std::optional<SidebarItem>& selection() const { return selection_; }
    const QString& searchText() const { return searchText_; }

    // Whether the scan on screen is stale, judged for `now`. Full Disk Access
    // counts only under a profile that has the permission.
    ScanFreshness freshness(const QDateTime& now) const;

    // ---- picks, exclusions and cleanups ----

    // Picks or unpicks an item; an item left to the user can't be picked.
    void setPicked(const CleanupItem& item, bool picked);
    void unpick(const QString& id);
    // The picked items the plan still holds, largest first (equal sizes in id order).
    QList<CleanupItem> pickedItems() const;
    qint64 pickedBytes() const;
    qint64 pickedBytesInGroup(RiskGroup group) const;
    // Picks that could delete the user's own files.
    int riskyPickCount() const;

    // Never suggests the item's one path again (items with several paths are
    // left alone); unignore takes a path back.
    void ignore(const CleanupItem& item);
    void unignore(const QString& path);

    using CleanupDone = std::function<void(const CleanupRecord& record)>;
    // A cleanup runs, or apps are being asked to quit before one: no other
    // cleanup may start (its buttons are disabled).
    bool isCleaningBusy() const;
    // Runs a cleanup in the background and records it; `completion` runs on
    // the main thread with the record. Refused while a cleanup runs, while
    // apps are asked to quit before one, and when there is nothing to do.
    void clean(QList<CleanupItem> items, QList<CleanupRecord::Entry> extraEntries,
               CleanupDone completion);
    // Cleans the picks (with `safeOnly`, only those of the two safe groups),
    // unpicks them and shows the history.
    void cleanPicks(bool safeOnly);
    // Items whose first path is one of `paths` leave the plan.
    void removeFromPlan(const QSet<QString>& paths);
    // The report's apps not uninstalled since, largest first.
    QList<ScanReport::AppEntry> visibleApps() const;
    // The completion of an app's uninstall.
    void didUninstall(const CleanupRecord& record, const ScanReport::AppEntry& app,
                      const QList<AppUninstaller::Leftover>& leftovers);

    // ---- personal plan ----

    TessaryState& tessary() { return *tessary_; }
    const TessaryState& tessary() const { return *tessary_; }

    // The action has a cleanup item that is not left to the user.
    bool canTick(const AIAction& action) const;
    // Shows `plan` without the actions already cleaned, ticks the tickable
    // ones (the old ticks with `keepTicks`, else the preselected) and stores it.
    void showPlan(AIPlan plan, const QSet<QString>& cleaned, bool keepTicks);
    // No plan anywhere; a plan or ticked selection goes back to Home.
    void clearPlan();
    // The plan `suggestions` checked against the scan report stored at
    // `scanURL`, which is about `home`. Any thread; throws read, parse and
    // rejection errors.
    static AIPlan buildPlan(const JSONValue& suggestions, const QString& scanURL,
                            const Platform& platform, const QString& home);
    // Builds the shown plan again against the scan now stored.
    void recheckPlan();
    // Shows the plan stored by an earlier run, unless a plan is shown first.
    void restoreSavedPlan();

    // Asking for a plan: the writing sheet while one is written, what is sent
    // before the first plan (and each time when asked to), else a confirmation.
    void writePlanTapped();
    // Whether this copy has a plan server to send a summary to.
    bool hasPlanServer() const { return environment_.planServer.has_value(); }
    // Stops the plan being written: the run ends, the plan-being-written
    // file goes and the server is asked to forget the run. Nothing is shown.
    void stopWritingPlan();
    // Drops the summary shown and builds it again from the stored scan.
    void refreshRedaction();
    // The summary of the scan report at `scanURL`. Any thread; throws read
    // and parse errors.
    static Redaction makeRedaction(const QString& scanURL, bool replaceFileNames);
    // Writes the summary that would be sent to a private file and opens it;
    // false only when the desktop has no program that opens it, so that the
    // window can say so. Without a summary yet, or when it cannot be written,
    // nothing opens and the answer is true: the preview is a convenience.
    bool openWhatIsSent();
    // Where that file goes.
    QString previewFile() const;

    // Starts writing a plan from `redaction` (else a summary built now):
    // refused while one is written and without a stored scan.
    void writePlan(std::optional<Redaction> redaction);
    // Shows `error` on the writing sheet.
    void planFailed(const std::exception& error);

    // The plan settings loaded (fresh ones, not written, when there are
    // none), the last plan restored and a plan still being written followed.
    void startTessary();
    // Follows the plan left being written by an earlier run, without a sheet.
    void resumePendingPlan();
    // Both always store the settings.
    void setReplaceFileNames(bool replace);
    void setAskBeforeEach(bool ask);

    // Ticks or unticks a plan action; only actions that can be ticked.
    void setTicked(const AIAction& action, bool ticked);
    // The ticked actions in plan order.
    QList<AIAction> tickedActions() const;
    qint64 tickedBytes() const;
    // The names, as the ticked actions write them, of the apps running now
    // that must quit first; each once, in code-point order.
    QStringList appsToQuitForTicked() const;
    // Asks the apps the ticked actions name to quit, then cleans the actions
    // whose apps have gone. Refused during a cleanup, while apps are asked
    // to quit and with nothing ticked.
    void cleanTicked();

    // What the screens may change themselves.
    void setSelection(std::optional<SidebarItem> selection);
    void setSearchText(const QString& text);
    // Only clearing: the first-results card was looked at.
    void setFirstResultsNew(bool value);
    void clearTrashError();

    // Scan flow.
    // The scan command: refused while a scan or a cleanup runs; the very
    // first scan, from the welcome, is watched full-window.
    void scanNow();
    // Starts a scan unless one runs; its events arrive on the main thread.
    void startScan();
    // Shows `report`: plan rebuilt, only apps uninstalled since its scan kept
    // hidden, Trash measured, a personal plan shown checked again.
    void applyReport(ScanReport report);
    // The plan from the report and the exclusions, without what cleanups
    // recorded since the scan removed and with the Trash at its measured
    // size; picks that left it or became manual are dropped.
    void rebuildPlan();
    bool isPickable(const QString& id) const;
    // The welcome's "look around first": welcome done (marker written once), Home.
    void finishWelcome();
    void stopWatchingScan();
    void closeFailedScan();
    void dismissScanError();
    // The program became active: access probed again, launcher badge cleared.
    void refreshAccess();
    bool isScanRunning() const { return scanRunning_; }

    // Trash flow.
    // Measures the Trash in the background; the last measurement to arrive wins.
    QCoro::Task<> refreshTrash();
    // Empties the Trash in the background and records it in the history;
    // refused while an emptying runs.
    void emptyTrash();

    // ---- Screens' read access (forwarders to the environment) ----
    const Platform& platform() const { return *environment_.platform; }
    // The model clock's now: screens judge time texts by it, never their own.
    QDateTime now() const { return environment_.clock->now(); }
    DesktopService* desktop() const { return environment_.desktop.get(); }
    // The two homes; they differ when the report names another home than
    // the environment's.
    // The running user's own home folder, from the environment: where
    // cleanups act, the Trash is measured and emptied, the data folder lives
    // and apps are uninstalled from, whatever home a report names.
    const QString& environmentHome() const { return environment_.home; }
    // The home folder the report on screen is about, decided when a report
    // is applied: the report's host home (an empty one counts as none), else
    // the environment's. Plans, their actions, the disk summary and the paths
    // the screens show are judged in it.
    const QString& planHome() const { return planHome_; }
    // The running apps (none when the environment has no such service).
    RunningApps* runningApps() const { return environment_.runningApps.get(); }
    // The pool for the screens' blocking lookups (an app's leftovers).
    Background& background() { return background_; }
    // Where desktop entries are looked up by id.
    const QStringList& applicationFolders() const { return environment_.applicationFolders; }
    // ---- end of screens' read access ----

    // Untracked.
    Updates& updates() { return *updates_; }
    const Updates& updates() const { return *updates_; }

    // What the screens read of the environment (platform, now, desktop above).
    const Clock& clock() const { return *environment_.clock; }
    const AppFiles& files() const { return environment_.files; }
    bool started() const { return started_; }

    // What the disk bars, Home's figures and the sidebar's badges show: one
    // summary, in the plan home.
    DiskSummary diskSummary() const;

    // The one plan with no items, used wherever there is no report.
    static const CleanupPlan& emptyPlan();

signals:
    void reportChanged();
    void planChanged();
    void scanProgressChanged();
    void scanErrorChanged();
    void hasFullDiskAccessChanged();
    void welcomeDoneChanged();
    void watchingScanChanged();
    void firstResultsNewChanged();
    void picksChanged();
    void historyChanged();
    void ignoredChanged();
    void cleaningChanged();
    void uninstalledAppsChanged();
    void trashContentsChanged();
    void isEmptyingTrashChanged();
    void trashErrorChanged();
    void scanURLChanged();
    void selectionChanged();
    void searchTextChanged();

private:
    // Stores `value` into `field`, notifying through `changed` only when it differs.
    template <typename T, typename U>
    void assign(T& field, U&& value, void (AppModel::*changed)()) {
        assertMainThread();
        if (field == value)
            return;
        field = std::forward<U>(value);
        emit(this->*changed)();
    }

    void setReport(std::optional<ScanReport> report);
    void setPlan(CleanupPlan plan);
    void setHistory(QList<CleanupRecord> history);
    void setScanProgress(std::optional<ScanProgress> progress);
    void setScanError(std::optional<QString> error);
    void setHasFullDiskAccess(bool value);
    void setWelcomeDone(bool value);
    void setWatchingScan(bool value);
    void setCleaning(std::optional<CleaningProgress> progress);
    void setTrashContents(std::optional<TrashService::Contents> contents);
    void setEmptyingTrash(bool value);
    void setTrashError(std::optional<QString> error);
    void setScanURL(std::optional<QString> url);
    void setIgnored(QSet<QString> ignored);
    void setPicks(QSet<QString> picks);
    void setUninstalledApps(QSet<QString> apps);

    void assertMainThread() const;
    QCoro::Task<> runCleanup(QList<CleanupItem> items, QList<CleanupRecord::Entry> extraEntries,
                             CleanupDone completion);
    void recordCleanup(CleanupRecord record, const QList<CleanupRecord::Entry>& extraEntries,
                       const CleanupDone& completion);
    void removePlanItems(const QSet<QString>& ids);
    // What the cleanups recorded since the report's scan removed, the
    // cleaned plan actions' paths included.
    CleanedSince cleanedSinceScan() const;
    // The App caches item without the parts `cleaned` took: its paths, size
    // and detail as the plan built again would have them.
    void refitAppCaches(const CleanedSince& cleaned);
    // The Trash as the planner names it: in the home the report measured.
    QString trashItemId() const;
    // The plan's Trash item at the Trash's measured size; gone when the
    // Trash is empty. Nothing changes before the Trash is measured.
    bool fitMeasuredTrash(CleanupPlan& plan) const;

    // Scan flow.
    QCoro::Task<> consumeScanEvents(std::shared_ptr<ScanChannel> channel);
    void finishScan(const QString& reportFile, ScanReport report);
    void notifyScanFinished();
    void loadLastScan();
    // Drops the running scan at shutdown: the scanner is cancelled and a task
    // waiting for its events is ended.
    void abandonScan();

    // Trash flow.
    QCoro::Task<> runEmptyTrash();
    void recordEmptiedTrash(const TrashService::EmptyResult& result);
    std::function<std::optional<TrashService::Contents>()> trashMeasurer() const;
    std::function<std::optional<TrashService::EmptyResult>()> trashEmptier() const;
    QString trashUnreadableMessage() const;

    // ---- personal plan ----
    friend struct PlanFlowAccess; // tests: a report applied without the scan flow
    // The whole scan file; throws qm::Error.
    static QByteArray readScanFile(const QString& scanURL);
    // Both show what they build only if no other plan was shown, cleared or
    // rebuilt since they began (`generation`).
    QCoro::Task<> recheckTask(JSONValue source, QString scanURL, quint64 generation);
    QCoro::Task<> restoreTask(JSONValue source, QString scanURL, QSet<QString> cleaned,
                              quint64 generation);
    // Leaves out of the cleanup plan the paths of `plan`'s actions that are
    // among `cleaned` and were cleaned since the scan.
    void dropCleanedActionPaths(const AIPlan& plan, const QSet<QString>& cleaned);
    QCoro::Task<AIPlan> buildInBackground(JSONValue suggestions, QString scanURL);
    QCoro::Task<> prepareRedaction(QString scanURL, bool replaceFileNames);
    // Awaits `work`, the task `task` runs, and shows what it fails with.
    QCoro::Task<> finishPlanTask(PlanTask task, QCoro::Task<> work);
    QCoro::Task<> startPlanRun(std::shared_ptr<CancelFlag> flag, std::optional<Redaction> redaction,
                               bool replaceFileNames, QString device, QString scanURL);
    // Follows a plan being written until it is shown; throws its failure.
    QCoro::Task<> followPlan(TessaryStore::PendingPlan pending, std::shared_ptr<CancelFlag> flag);
    QCoro::Task<> receivePlan(JSONValue suggestions, std::shared_ptr<CancelFlag> flag);
    // The pending file goes and the server is asked to forget the run.
    void dropPendingPlan(const TessaryStore::PendingPlan& pending);
    QCoro::Task<> quitAppsThenClean(std::vector<AppQuitter::Match> matches, QList<AIAction> actions,
                                    QString home);
    void runTicked(const QList<AIAction>& actions, const CleanupRecord& record);
    // A plan's uninstall_app as the uninstaller takes it; nothing without a
    // scan listing an app there that may be uninstalled.
    std::optional<PlanBuilder::UninstallItems> planUninstallItems(const AIAction& action) const;
    // Adds an uninstall action's items to `items`, or, when one of the apps
    // it names is still open, their outcomes to `extraEntries`; the related
    // paths that stay go to `extraEntries` with why.
    void cleanUninstall(const AIAction& action, const QSet<QString>& stillRunning,
                        QList<CleanupItem>& items, QList<CleanupRecord::Entry>& extraEntries) const;
    // Ends the task `task`: no writing, no task.
    void endPlanTask(const PlanTask& task);
    std::unique_ptr<TessaryState> tessary_;
    // Counts plans shown, cleared and rebuilds begun: a rebuild that finds
    // it changed was overtaken and is dropped.
    quint64 planGeneration_ = 0;
    // Paths of plan actions cleaned since the report's scan: a rebuilt
    // cleanup plan leaves them out too.
    QSet<QString> planCleanedPaths_;

    Environment environment_;
    Background background_;

    std::optional<ScanReport> report_;
    QString planHome_; // follows report_
    CleanupPlan plan_;
    std::optional<ScanProgress> scanProgress_;
    std::optional<QString> scanError_;
    bool hasFullDiskAccess_ = false;
    bool welcomeDone_ = false;
    bool watchingScan_ = false;
    bool firstResultsNew_ = false;
    QSet<QString> picks_;
    QList<CleanupRecord> history_;
    QSet<QString> ignored_;
    std::optional<CleaningProgress> cleaning_;
    QSet<QString> uninstalledApps_;
    std::optional<TrashService::Contents> trashContents_;
    bool isEmptyingTrash_ = false;
    std::optional<QString> trashError_;
    std::optional<QString> scanURL_;
    std::optional<SidebarItem> selection_ = SidebarItem::home();
    QString searchText_;

    std::unique_ptr<Updates> updates_;
    bool started_ = false;
    CancelFlag stopping_; // set when the model goes; every flow polls it
    std::optional<SidebarItem> scanStartedOn_;

    // Scan flow.
    bool scanRunning_ = false;
    std::shared_ptr<ScanChannel> scanChannel_;
    std::shared_ptr<ScanWake> scanWake_;
};

} // namespace qm
