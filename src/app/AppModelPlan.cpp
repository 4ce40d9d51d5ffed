// Showing a personal plan and building it again against a new scan.
#include "app/AppModel.h"
#include "plan/PlanBuilder.h"
#include "support/Error.h"

#include <QFile>
#include <QPointer>

namespace qm {

QString AppModel::planHome() const {
    if (report_ && report_->host && report_->host->home && !report_->host->home->isEmpty())
        return *report_->host->home;
    return environment_.home;
}

bool AppModel::canTick(const AIAction& action) const {
    const std::optional<CleanupItem> item = action.cleanupItem(planHome(), *environment_.platform);
    return item && !item->disposal.isManual();
}

void AppModel::showPlan(AIPlan plan, const QSet<QString>& cleaned, bool keepTicks) {
    assertMainThread();
    plan.actions.removeIf([&](const AIAction& action) { return cleaned.contains(action.id); });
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

void AppModel::clearPlan() {
    assertMainThread();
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
                           const Platform& platform, const QString& fallbackHome) {
    return PlanBuilder::build(suggestions, JSONValue::parse(readScanFile(scanURL)), platform,
                              fallbackHome);
}

QCoro::Task<AIPlan> AppModel::buildInBackground(JSONValue suggestions, QString scanURL) {
    const Platform* platform = environment_.platform;
    QString home = environment_.home;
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
    // Runs on by itself; whatever it meets ends in the plan shown or cleared.
    recheckTask(tessary_->plan()->source, *scanURL_, tessary_->cleaned());
}

QCoro::Task<> AppModel::recheckTask(JSONValue source, QString scanURL, QSet<QString> cleaned) {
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
    if (!self || stopping_.isCancelled())
        co_return;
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
    restoreTask(std::move(stored->plan), *scanURL_, std::move(stored->cleaned));
}

QCoro::Task<> AppModel::restoreTask(JSONValue source, QString scanURL, QSet<QString> cleaned) {
    QPointer<AppModel> self(this);
    QCoro::Task<AIPlan> work = buildInBackground(std::move(source), std::move(scanURL));
    std::optional<AIPlan> plan;
    try {
        AIPlan built = co_await work;
        plan = std::move(built);
    } catch (...) {
        // The stored plan stays as it is for a later start.
    }
    if (!self || stopping_.isCancelled() || !plan)
        co_return;
    if (!self->tessary_->plan())
        showPlan(std::move(*plan), cleaned, false);
}

} // namespace qm
