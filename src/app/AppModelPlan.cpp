// Showing a personal plan and building it again against a new scan.
#include "app/AppModel.h"
#include "plan/PlanBuilder.h"
#include "support/Error.h"

#include <QFile>
#include <QPointer>

namespace qm {

bool AppModel::canTick(const AIAction& action) const {
    // An app goes as the Apps screen takes it, by the uninstaller's rules.
    if (action.operation.as<AIAction::Operation::UninstallApp>())
        return planUninstallItems(action).has_value();
    const std::optional<CleanupItem> item = action.cleanupItem(planHome(), *environment_.platform);
    return item && !item->disposal.isManual();
}

std::optional<PlanBuilder::UninstallItems>
AppModel::planUninstallItems(const AIAction& action) const {
    if (!report_)
        return std::nullopt;
    const AppUninstaller uninstaller(planHome(), *environment_.platform,
                                     AppUninstaller::likelyPersonal(*report_));
    return PlanBuilder::uninstallItems(action, *report_, uninstaller);
}

void AppModel::showPlan(AIPlan plan, const QSet<QString>& cleaned, bool keepTicks) {
    assertMainThread();
    ++planGeneration_;
    dropCleanedActionPaths(plan, cleaned);
    plan.actions.removeIf([&](const AIAction& action) { return cleaned.contains(action.id); });
    // A cleaned action is missing from a later scan because it was cleaned:
    // that is no fault of the plan's.
    plan.dropped.removeIf(
        [&](const AIPlan::Dropped& dropped) { return cleaned.contains(dropped.id); });
    QSet<QString> ticks;
    for (const AIAction& action : std::as_const(plan.actions)) {
        const bool wanted = keepTicks ? tessary_->ticks().contains(action.id) : action.preselected;
        if (wanted && canTick(action))
            ticks.insert(action.id);
    }
    const JSONValue source = plan.source;
    tessary_->setTicks(ticks);
    tessary_->setPlan(std::move(plan));
    tessary_->setCleaned(cleaned);
    tessary_->store.savePlan(source, cleaned);
}

void AppModel::dropCleanedActionPaths(const AIPlan& plan, const QSet<QString>& cleaned) {
    if (cleaned.isEmpty() || !report_)
        return;
    const CleanedSince since(history_, report_->scanDate());
    QSet<QString> paths;
    for (const AIAction& action : plan.actions)
        if (cleaned.contains(action.id) && since.ids().contains(QStringLiteral("ai:") + action.id))
            for (const QString& path : action.paths())
                paths.insert(path);
    if (paths.isEmpty())
        return;
    planCleanedPaths_.unite(paths);
    removeFromPlan(paths);
}

void AppModel::clearPlan() {
    assertMainThread();
    ++planGeneration_;
    tessary_->setPlan(std::nullopt);
    tessary_->setTicks({});
    tessary_->setCleaned({});
    tessary_->store.savePlan(std::nullopt, {});
    if (selection_ && (selection_->planGroupValue() || *selection_ == SidebarItem::ticked()))
        setSelection(SidebarItem::home());
}

QByteArray AppModel::readScanFile(const QString& scanURL) {
    QFile file(scanURL);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The scan file %1 can't be read: %2").arg(scanURL, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(
            QStringLiteral("The scan file %1 can't be read: %2").arg(scanURL, file.errorString()));
    return bytes;
}

AIPlan AppModel::buildPlan(const JSONValue& suggestions, const QString& scanURL,
                           const Platform& platform, const QString& home) {
    return PlanBuilder::build(suggestions, JSONValue::parse(readScanFile(scanURL)), platform, home);
}

QCoro::Task<AIPlan> AppModel::buildInBackground(JSONValue suggestions, QString scanURL) {
    const Platform* platform = environment_.platform;
    QString home = planHome_;
    // Named, never temporaries of the await: they must live across it.
    QCoro::Task<AIPlan> work = background_.run([suggestions, scanURL, platform, home] {
        return buildPlan(suggestions, scanURL, *platform, home);
    });
    AIPlan plan = co_await work;
    co_return plan;
}

void AppModel::recheckPlan() {
    assertMainThread();
    if (!tessary_->plan() || !scanURL_)
        return;
    // Runs on by itself; whatever it meets ends in the plan shown or cleared,
    // unless another plan or rebuild overtook it.
    recheckTask(tessary_->plan()->source, *scanURL_, ++planGeneration_);
}

QCoro::Task<> AppModel::recheckTask(JSONValue source, QString scanURL, quint64 generation) {
    QPointer<AppModel> self(this);
    QCoro::Task<AIPlan> work = buildInBackground(std::move(source), std::move(scanURL));
    std::optional<AIPlan> plan;
    try {
        AIPlan built = co_await work;
        plan = std::move(built);
    } catch (...) {
        // A plan that no longer passes, or a scan that can't be read: the
        // plan goes, without a message.
    }
    if (!self || stopping_.isCancelled() || planGeneration_ != generation)
        co_return;
    // The actions cleaned meanwhile stay cleaned.
    const QSet<QString> cleaned = tessary_->cleaned();
    if (plan && !plan->actions.isEmpty())
        showPlan(std::move(*plan), cleaned, true);
    else
        clearPlan();
}

void AppModel::restoreSavedPlan() {
    assertMainThread();
    std::optional<TessaryStore::StoredPlan> stored = tessary_->store.loadPlan();
    if (!stored || !scanURL_)
        return;
    restoreTask(std::move(stored->plan), *scanURL_, std::move(stored->cleaned), planGeneration_);
}

QCoro::Task<> AppModel::restoreTask(JSONValue source, QString scanURL, QSet<QString> cleaned,
                                    quint64 generation) {
    QPointer<AppModel> self(this);
    QCoro::Task<AIPlan> work = buildInBackground(std::move(source), std::move(scanURL));
    std::optional<AIPlan> plan;
    try {
        AIPlan built = co_await work;
        plan = std::move(built);
    } catch (...) {
        // The stored plan stays as it is for a later start.
    }
    if (!self || stopping_.isCancelled() || !plan || planGeneration_ != generation)
        co_return;
    if (!self->tessary_->plan())
        showPlan(std::move(*plan), cleaned, false);
}

} // namespace qm
