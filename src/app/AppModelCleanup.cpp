// Picks, exclusions and the cleanup flow of the application model.
#include "app/AppModel.h"
#include "cleanup/CleanupPlanner.h"
#include "support/Saturating.h"

#include <QPointer>
#include <algorithm>

namespace qm {

namespace {

bool largerFirst(const CleanupItem& a, const CleanupItem& b) {
    if (a.bytes != b.bytes)
        return a.bytes > b.bytes;
    return a.id < b.id;
}

bool isSafeGroup(RiskGroup group) {
    return group == RiskGroup::UsuallySafe || group == RiskGroup::Redownload;
}

} // namespace

void AppModel::setPicked(const CleanupItem& item, bool picked) {
    assertMainThread();
    if (item.disposal.isManual())
        return;
    if (picked)
        picks_.insert(item.id);
    else
        picks_.remove(item.id);
    emit picksChanged();
}

void AppModel::unpick(const QString& id) {
    assertMainThread();
    picks_.remove(id);
    emit picksChanged();
}

QList<CleanupItem> AppModel::pickedItems() const {
    QList<CleanupItem> items;
    for (const QString& id : picks_)
        if (std::optional<CleanupItem> item = plan_.item(id))
            items.append(std::move(*item));
    std::stable_sort(items.begin(), items.end(), largerFirst);
    return items;
}

qint64 AppModel::pickedBytes() const {
    qint64 total = 0;
    for (const CleanupItem& item : pickedItems())
        total = saturatingAdd(total, item.bytes);
    return total;
}

qint64 AppModel::pickedBytesInGroup(RiskGroup group) const {
    qint64 total = 0;
    for (const CleanupItem& item : pickedItems())
        if (item.group == group)
            total = saturatingAdd(total, item.bytes);
    return total;
}

int AppModel::riskyPickCount() const {
    const QList<CleanupItem> items = pickedItems();
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const CleanupItem& item) {
        return item.group.needsJudgment();
    }));
}

void AppModel::ignore(const CleanupItem& item) {
    assertMainThread();
    if (item.paths.size() != 1)
        return;
    ignored_.insert(item.paths.first());
    emit ignoredChanged();
    environment_.files.saveIgnored(ignored_);
    picks_.remove(item.id);
    emit picksChanged();
    rebuildPlan();
}

void AppModel::unignore(const QString& path) {
    assertMainThread();
    ignored_.remove(path);
    emit ignoredChanged();
    environment_.files.saveIgnored(ignored_);
    rebuildPlan();
}

bool AppModel::isCleaningBusy() const {
    return cleaning_.has_value() || !tessary_->quitting().isEmpty();
}

void AppModel::clean(QList<CleanupItem> items, QList<CleanupRecord::Entry> extraEntries,
                     CleanupDone completion) {
    assertMainThread();
    // The ticked cleanup waiting for apps to quit would find this one
    // running and end without cleaning or saying anything.
    if (isCleaningBusy() || (items.isEmpty() && extraEntries.isEmpty()))
        return;
    setFirstResultsNew(false);
    setCleaning(CleaningProgress{0, static_cast<int>(items.size())});
    // Runs on by itself; it records the cleanup when the run returns.
    runCleanup(std::move(items), std::move(extraEntries), std::move(completion));
}

QCoro::Task<> AppModel::runCleanup(QList<CleanupItem> items,
                                   QList<CleanupRecord::Entry> extraEntries,
                                   CleanupDone completion) {
    QPointer<AppModel> self(this);
    const CleanupExecutor executor(environment_.home, *environment_.platform, environment_.clock,
                                   environment_.executor);
    // Each report is carried to the main thread; one that arrives after the
    // record (cleaning gone) changes nothing.
    const CleanupExecutor::Progress progress = [self](int handled) {
        QMetaObject::invokeMethod(
            qApp,
            [self, handled] {
                if (!self || !self->cleaning_)
                    return;
                self->cleaning_->done = handled;
                emit self->cleaningChanged();
            },
            Qt::QueuedConnection);
    };
    // Named, not temporaries inside the await: g++ 12 may destroy temporaries
    // of a co_await expression twice.
    const auto job = [executor, items, progress] { return executor.run(items, progress); };
    QCoro::Task<CleanupRecord> running = background_.run(job);
    CleanupRecord record;
    try {
        record = co_await running;
    } catch (const std::exception&) {
        // The executor reports per item and never throws; should it, the
        // cleanup ends with nothing recorded for its items.
        record = CleanupRecord::make(environment_.clock->now(), {});
    }
    // A run with nothing for the executor may end before clean() returns;
    // the record always arrives from the event loop, so whoever started the
    // cleanup sees it running first.
    Background::NextTurn turn;
    co_await turn;
    if (!self)
        co_return;
    recordCleanup(std::move(record), extraEntries, completion);
}

void AppModel::recordCleanup(CleanupRecord record, const QList<CleanupRecord::Entry>& extraEntries,
                             const CleanupDone& completion) {
    assertMainThread();
    record.entries += extraEntries;
    history_.prepend(record);
    emit historyChanged();
    environment_.files.saveHistory(history_, environment_.files.historyFile());
    QSet<QString> gone;
    for (const CleanupRecord::Entry& entry : std::as_const(record.entries))
        if (entry.outcome.kind != CleanupRecord::Outcome::Kind::Failed)
            gone.insert(entry.itemID);
    plan_.removeItems(gone);
    // What went for good leaves every list at once, also under the ids of
    // other items with the same paths (the Large files entry of an app just
    // uninstalled), as it does when the plan is built again.
    const CleanedSince cleaned(QList<CleanupRecord>{record}, record.date);
    cleaned.removeFrom(plan_);
    refitAppCaches(cleaned);
    emit planChanged();
    setCleaning(std::nullopt);
    if (completion)
        completion(record);
    refreshTrash();
}

void AppModel::refitAppCaches(const CleanedSince& cleaned) {
    const QString id = QStringLiteral("appcaches");
    const std::optional<CleanupItem> item = plan_.item(id);
    if (!item || !report_ ||
        std::none_of(item->paths.begin(), item->paths.end(),
                     [&](const QString& path) { return cleaned.took(path); }))
        return;
    // Built as the plan would be built again, with what this cleanup took
    // counted even when the scan's date is unknown.
    CleanedSince since = cleanedSinceScan();
    since.addPaths(cleaned.paths());
    const std::optional<CleanupItem> fitted =
        CleanupPlanner::borrowing(*report_, ignored_, *environment_.platform, planHome_,
                                  environment_.home)
            .leavingOut(std::move(since))
            .plan()
            .item(id);
    if (!fitted) {
        plan_.removeItems({id});
        return;
    }
    for (CleanupItem& kept : plan_.items)
        if (kept.id == id) {
            kept.paths = fitted->paths;
            kept.detail = fitted->detail;
        }
    plan_.resize(id, fitted->bytes);
}

void AppModel::removePlanItems(const QSet<QString>& ids) {
    plan_.removeItems(ids);
    emit planChanged();
}

void AppModel::cleanPicks(bool safeOnly) {
    assertMainThread();
    QList<CleanupItem> items = pickedItems();
    if (safeOnly)
        items.removeIf([](const CleanupItem& item) { return !isSafeGroup(item.group); });
    QSet<QString> handedOver;
    for (const CleanupItem& item : std::as_const(items))
        handedOver.insert(item.id);
    QPointer<AppModel> self(this);
    clean(std::move(items), {}, [self, handedOver](const CleanupRecord&) {
        if (!self)
            return;
        self->picks_.subtract(handedOver);
        emit self->picksChanged();
        self->setSelection(SidebarItem::history());
    });
}

void AppModel::removeFromPlan(const QSet<QString>& paths) {
    assertMainThread();
    QSet<QString> ids;
    const auto collect = [&](const QList<CleanupItem>& items) {
        for (const CleanupItem& item : items)
            if (paths.contains(item.paths.isEmpty() ? QString() : item.paths.first()))
                ids.insert(item.id);
    };
    collect(plan_.items);
    collect(plan_.largeFiles);
    removePlanItems(ids);
    QSet<QString> kept;
    for (const QString& id : std::as_const(picks_))
        if (plan_.item(id))
            kept.insert(id);
    setPicks(std::move(kept));
}

QList<ScanReport::AppEntry> AppModel::visibleApps() const {
    QList<ScanReport::AppEntry> apps;
    if (!report_ || !report_->apps)
        return apps;
    for (const ScanReport::AppEntry& app : *report_->apps)
        if (!uninstalledApps_.contains(app.path))
            apps.append(app);
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
        return a.bytes.value_or(0) > b.bytes.value_or(0);
    });
    return apps;
}

void AppModel::didUninstall(const CleanupRecord& record, const ScanReport::AppEntry& app,
                            const QList<AppUninstaller::Leftover>& leftovers) {
    assertMainThread();
    const QString appId = QStringLiteral("uninstall:") + app.path;
    const auto entry = std::find_if(record.entries.begin(), record.entries.end(),
                                    [&](const auto& e) { return e.itemID == appId; });
    if (entry != record.entries.end() &&
        entry->outcome.kind != CleanupRecord::Outcome::Kind::Failed) {
        uninstalledApps_.insert(app.path);
        emit uninstalledAppsChanged();
    }
    QSet<QString> ids;
    for (const AppUninstaller::Leftover& leftover : leftovers) {
        // A leftover kept (its app stayed) is still there to offer.
        const QString leftoverId = QStringLiteral("uninstall:") + leftover.path;
        const auto kept =
            std::find_if(record.entries.begin(), record.entries.end(), [&](const auto& e) {
                return e.itemID == leftoverId &&
                       e.outcome.kind == CleanupRecord::Outcome::Kind::Failed;
            });
        if (kept != record.entries.end())
            continue;
        ids.insert(QStringLiteral("library:") + leftover.path);
        ids.insert(QStringLiteral("known:") + leftover.path);
    }
    removePlanItems(ids);
}

} // namespace qm
