#pragma once

#include "app/Background.h"
#include "app/CleaningProgress.h"
#include "app/ScanFreshness.h"
#include "app/SidebarItem.h"
#include "app/Updates.h"
#include "cleanup/AppFiles.h"
#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupExecutor.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupRecord.h"
#include "cleanup/TrashService.h"
#include "platform/DesktopService.h"
#include "platform/Platform.h"
#include "platform/UpdaterBackend.h"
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
        AppFiles files{QString()};
        std::shared_ptr<ScanService> scanner;
        // Whether the program may read every file now.
        std::function<bool()> probeAccess = [] { return true; };
        std::shared_ptr<DesktopService> desktop;
        std::unique_ptr<UpdaterBackend> updater;
        // How cleanups act: the Trash folder, tool runner and administrator
        // runner the executor uses (empty: the program's own).
        CleanupExecutor::Options executor;
        std::shared_ptr<Clock> clock = std::make_shared<Clock>();
        std::shared_ptr<Sleeper> sleeper = std::make_shared<Sleeper>();

        // Scan and Trash flows. The user's Trash, measured and emptied on a
        // background thread; left empty, the profile's Trash folder of `home`
        // through TrashService. Nothing means the Trash can't be read.
        std::function<std::optional<TrashService::Contents>()> measureTrash;
        std::function<std::optional<TrashService::EmptyResult>()> emptyTrashFolder;

        // The running program's environment.
        static Environment live();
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
    // Runs a cleanup in the background and records it; `completion` runs on
    // the main thread with the record. Refused while a cleanup runs and when
    // there is nothing to do.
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
    // Shows `report`: plan rebuilt, uninstalled apps forgotten, Trash measured.
    void applyReport(ScanReport report);
    // The plan from the report and the exclusions; picks that left it or
    // became manual are dropped.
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

    // Untracked.
    Updates& updates() { return *updates_; }
    const Updates& updates() const { return *updates_; }

    // What the screens read of the environment.
    const Platform& platform() const { return *environment_.platform; }
    const Clock& clock() const { return *environment_.clock; }
    const QString& home() const { return environment_.home; }
    // May be null when the environment has no desktop.
    DesktopService* desktop() const { return environment_.desktop.get(); }
    const AppFiles& files() const { return environment_.files; }
    bool started() const { return started_; }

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

    Environment environment_;
    Background background_;

    std::optional<ScanReport> report_;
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
