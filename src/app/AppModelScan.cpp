#include "app/AppModel.h"
#include "cleanup/CleanupPlanner.h"
#include "scanning/ScanChannel.h"
#include "scanning/ScanError.h"
#include "support/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <utility>

namespace qm {

// Wakes the scan task when the scan's channel has something. The channel's
// notify runs on the scanner's thread and only posts a queued call holding a
// weak reference, so a wake that arrives after the model went is dropped.
// The model owns the one strong reference: when it goes, a task still
// waiting here is destroyed with it instead of being resumed.
class ScanWake {
public:
    ScanWake() = default;
    ScanWake(const ScanWake&) = delete;
    ScanWake& operator=(const ScanWake&) = delete;
    ~ScanWake() {
        if (waiting_)
            waiting_.destroy();
    }

    // Main thread.
    void fire() {
        pending_ = true;
        if (waiting_)
            std::exchange(waiting_, {}).resume();
    }

    // `co_await wake.arrival()`: resumes at the next fire(), or goes on at
    // once when one came since the last wait.
    auto arrival() {
        struct Awaiter {
            ScanWake& wake;
            bool await_ready() const noexcept { return wake.pending_; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wake.waiting_ = handle; }
            void await_resume() const noexcept { wake.pending_ = false; }
        };
        return Awaiter{*this};
    }

    static void connect(ScanChannel& channel, const std::shared_ptr<ScanWake>& wake) {
        channel.setNotify([weak = std::weak_ptr<ScanWake>(wake)] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    if (const std::shared_ptr<ScanWake> strong = weak.lock())
                        strong->fire();
                },
                Qt::QueuedConnection);
        });
    }

private:
    bool pending_ = false;
    std::coroutine_handle<> waiting_;
};

namespace {

const QString kStartingTheScan = QStringLiteral("Starting the scan");

// Runs on a background thread. A report that can't be read gives the
// system's words; one that doesn't decode, the decoder's (naming the key).
ScanReport readReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(file.errorString());
    // One byte over the limit is enough for the decoder to refuse it.
    const QByteArray bytes = file.read(ScanReport::kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(file.errorString());
    return ScanReport::decode(bytes);
}

} // namespace

void AppModel::scanNow() {
    assertMainThread();
    if (scanProgress_ || cleaning_)
        return;
    if (!report_ && !welcomeDone_) {
        setWelcomeDone(true);
        environment_.files.markWelcomeDone();
        setWatchingScan(true);
    }
    startScan();
}

void AppModel::startScan() {
    assertMainThread();
    if (scanRunning_)
        return;
    setScanError(std::nullopt);
    setFirstResultsNew(false);
    scanStartedOn_ = selection_;
    setScanProgress(ScanProgress{0, kStartingTheScan});

    scanRunning_ = true;
    auto channel = std::make_shared<ScanChannel>();
    scanChannel_ = channel;
    scanWake_ = std::make_shared<ScanWake>();
    ScanWake::connect(*channel, scanWake_);
    if (environment_.scanner)
        environment_.scanner->scan(channel);
    else
        channel->fail(ScanError::scannerMissing().message());
    // Runs until the stream ends; its result lands in the fields.
    consumeScanEvents(std::move(channel));
}

QCoro::Task<> AppModel::consumeScanEvents(std::shared_ptr<ScanChannel> channel) {
    // Checked after each background wait: the model may have gone meanwhile.
    const QPointer<AppModel> alive(this);
    ScanWake* const wake = scanWake_.get();
    std::optional<QString> error;
    try {
        bool ended = false;
        while (!ended) {
            ScanChannel::Batch batch = channel->take();
            for (ScanEvent& event : batch.events) {
                if (event.kind == ScanEvent::Kind::Progress) {
                    setScanProgress(std::move(event.progress));
                    continue;
                }
                // Named, not temporaries inside the await: g++ 12 may destroy
                // temporaries of a co_await expression twice.
                const QString reportFile = event.reportPath;
                const auto read = [reportFile] { return readReport(reportFile); };
                QCoro::Task<ScanReport> decoding = background_.run(read);
                ScanReport report;
                report = co_await decoding;
                if (!alive)
                    co_return;
                finishScan(reportFile, std::move(report));
            }
            if (batch.ending) {
                ended = true;
                if (batch.ending->kind == ScanChannel::Ending::Kind::Failed)
                    error = batch.ending->message;
            } else if (batch.events.empty()) {
                // The wake belongs to the model: if the model goes while this
                // waits, the wait is destroyed, never resumed.
                co_await wake->arrival();
            }
        }
    } catch (const Error& failure) {
        error = failure.message();
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        error = QStringLiteral("The scan stopped for an unknown reason.");
    }
    if (!alive)
        co_return;
    // Whatever is still buffered is left unread.
    channel->stop();
    if (error)
        setScanError(std::move(error));
    scanRunning_ = false;
    scanChannel_.reset();
    scanWake_.reset();
    setScanProgress(std::nullopt);
}

void AppModel::finishScan(const QString& reportFile, ScanReport report) {
    environment_.files.keepLastScan(reportFile);
    QFile::remove(reportFile);
    // The data folder's copy, whether or not it could be written.
    setScanURL(environment_.files.lastScanFile());
    const bool firstResults = !report_;
    applyReport(std::move(report));
    if (watchingScan_ || selection_ == scanStartedOn_)
        setSelection(SidebarItem::home());
    setWatchingScan(false);
    setFirstResultsNew(firstResults);
    notifyScanFinished();
}

void AppModel::applyReport(ScanReport report) {
    assertMainThread();
    setReport(std::move(report));
    planCleanedPaths_.clear();
    // Apps uninstalled since this scan (after a restart) stay hidden.
    QSet<QString> uninstalled;
    const QString uninstallPrefix = QStringLiteral("uninstall:");
    const CleanedSince cleaned = cleanedSinceScan();
    for (const QString& id : cleaned.ids())
        if (id.startsWith(uninstallPrefix))
            uninstalled.insert(id.mid(uninstallPrefix.size()));
    setUninstalledApps(std::move(uninstalled));
    rebuildPlan();
    // Not awaited: the figures arrive when they're measured.
    refreshTrash();
    // A personal plan shown is checked against the new scan.
    recheckPlan();
}

void AppModel::rebuildPlan() {
    assertMainThread();
    if (!report_) {
        setPlan(emptyPlan());
        return;
    }
    const CleanedSince cleaned = cleanedSinceScan();
    CleanupPlan plan = CleanupPlanner::borrowing(*report_, ignored_, *environment_.platform,
                                                 planHome_, environment_.home)
                           .leavingOut(cleaned)
                           .plan();
    // Once measured, the Trash's own figure holds, whatever was emptied.
    cleaned.removeFrom(plan, trashContents_ ? trashItemId() : QString());
    fitMeasuredTrash(plan);
    setPlan(std::move(plan));
    QSet<QString> kept;
    for (const QString& id : std::as_const(picks_))
        if (isPickable(id))
            kept.insert(id);
    setPicks(std::move(kept));
}

CleanedSince AppModel::cleanedSinceScan() const {
    CleanedSince cleaned(history_, report_ ? report_->scanDate() : std::nullopt);
    cleaned.addPaths(planCleanedPaths_);
    if (cleaned.ids().contains(QStringLiteral("trash")))
        cleaned.addPaths({environment_.platform->trashFolder(planHome())});
    return cleaned;
}

QString AppModel::trashItemId() const {
    return QStringLiteral("known:") + environment_.platform->trashFolder(planHome());
}

bool AppModel::fitMeasuredTrash(CleanupPlan& plan) const {
    if (!trashContents_ || !report_)
        return false;
    const QString id = trashItemId();
    const std::optional<CleanupItem> item = plan.item(id);
    const qint64 bytes = trashContents_->bytes;
    if (trashContents_->items == 0 || bytes <= 0) {
        if (!item)
            return false;
        plan.removeItems({id});
        return true;
    }
    if (item) {
        if (item->bytes == bytes)
            return false;
        plan.resize(id, bytes);
        return true;
    }
    // A Trash that filled again (after the scan, or after it was emptied)
    // comes back, but only the one measured: the Trash of the home the
    // report names may be another account's.
    const Platform& platform = *environment_.platform;
    if (platform.trashFolder(planHome()) != platform.trashFolder(environment_.home))
        return false;
    std::optional<CleanupItem> made =
        CleanupPlanner::borrowing(*report_, ignored_, platform, planHome_, environment_.home)
            .trashItem(bytes);
    if (!made)
        return false;
    plan.items.append(std::move(*made));
    plan.resize(id, bytes);
    return true;
}

bool AppModel::isPickable(const QString& id) const {
    const std::optional<CleanupItem> item = plan_.item(id);
    return item && !item->disposal.isManual();
}

void AppModel::finishWelcome() {
    assertMainThread();
    if (!welcomeDone_) {
        setWelcomeDone(true);
        environment_.files.markWelcomeDone();
    }
    setSelection(SidebarItem::home());
}

void AppModel::stopWatchingScan() {
    setWatchingScan(false);
    setSelection(SidebarItem::home());
}

void AppModel::closeFailedScan() {
    setScanError(std::nullopt);
    setWatchingScan(false);
    setSelection(SidebarItem::home());
}

void AppModel::dismissScanError() {
    setScanError(std::nullopt);
}

void AppModel::refreshAccess() {
    setHasFullDiskAccess(environment_.probeAccess());
    if (environment_.desktop)
        environment_.desktop->clearBadge();
}

void AppModel::notifyScanFinished() {
    if (!environment_.desktop || environment_.desktop->isActive())
        return;
    environment_.desktop->setBadge(QStringLiteral("1"));
    environment_.desktop->requestAttention();
}

void AppModel::loadLastScan() {
    std::optional<ScanReport> stored = environment_.files.readLastScan();
    if (!stored)
        return;
    setScanURL(environment_.files.lastScanFile());
    applyReport(std::move(*stored));
}

void AppModel::abandonScan() {
    if (scanChannel_)
        scanChannel_->stop();
    scanChannel_.reset();
    scanWake_.reset();
}

} // namespace qm
