// Ticked plan actions and their cleanup.
#include "app/AppModel.h"
#include "cleanup/HomePaths.h"
#include "support/PathText.h"
#include "support/Saturating.h"
#include "support/TextList.h"

#include <QPointer>

namespace qm {

namespace {

// Seconds given to AppQuitter::quit before apps still open are reported as still running.
constexpr double kQuitTimeoutSeconds = 20;

// Names are concatenated in action order with duplicates kept; distinctSorted removes them from
// the matches.
QStringList quitNames(const QList<AIAction>& actions) {
    QStringList names;
    for (const AIAction& action : actions)
        names += action.quitApps;
    return names;
}

// The first match of each name is kept, then the names are sorted; matches named B, A, B give A,
// B.
QStringList distinctSorted(const std::vector<AppQuitter::Match>& matches) {
    QStringList names;
    for (const AppQuitter::Match& match : matches)
        if (!names.contains(match.name))
            names << match.name;
    sortByScalarValues(names);
    return names;
}

} // namespace

// Ignored for actions canTick refuses; ticks are kept by action id.
void AppModel::setTicked(const AIAction& action, bool ticked) {
    assertMainThread();
    if (!canTick(action))
        return;
    if (ticked)
        tessary_->insertTick(action.id);
    else
        tessary_->removeTick(action.id);
}

// Returned in the plan's order; a tick whose id is no longer in the plan is never returned.
QList<AIAction> AppModel::tickedActions() const {
    QList<AIAction> actions;
    if (!tessary_->plan())
        return actions;
    for (const AIAction& action : tessary_->plan()->actions)
        if (tessary_->ticks().contains(action.id))
            actions << action;
    return actions;
}

// A missing size counts as 0, and saturatingAdd keeps the sum from overflowing.
qint64 AppModel::tickedBytes() const {
    qint64 total = 0;
    for (const AIAction& action : tickedActions())
        total = saturatingAdd(total, static_cast<qint64>(action.bytes.value_or(0)));
    return total;
}

// Without running apps to ask, no app is reported.
QStringList AppModel::appsToQuitForTicked() const {
    if (!environment_.runningApps)
        return {};
    const AppQuitter quitter(*environment_.runningApps, *environment_.clock, *environment_.sleeper);
    return distinctSorted(quitter.runningApps(quitNames(tickedActions())));
}

// Refused while cleaning, while apps are being quit, or with nothing ticked. The names set here
// are cleared again by quitAppsThenClean after the quit.
void AppModel::cleanTicked() {
    assertMainThread();
    QList<AIAction> actions = tickedActions();
    if (cleaning_ || !tessary_->quitting().isEmpty() || actions.isEmpty())
        return;
    std::vector<AppQuitter::Match> matches;
    if (environment_.runningApps) {
        const AppQuitter quitter(*environment_.runningApps, *environment_.clock,
                                 *environment_.sleeper);
        matches = quitter.runningApps(quitNames(actions));
    }
    tessary_->setQuitting(distinctSorted(matches));
    // Runs on by itself and ends in a recorded cleanup.
    quitAppsThenClean(std::move(matches), std::move(actions), planHome());
}

QCoro::Task<> AppModel::quitAppsThenClean(std::vector<AppQuitter::Match> matches,
                                          QList<AIAction> actions, QString home) {
    QPointer<AppModel> self(this);
    QSet<QString> stillRunning;
    if (!matches.empty()) {
        // Held here, so that they outlive the wait whatever happens to the model.
        const std::shared_ptr<RunningApps> apps = environment_.runningApps;
        const std::shared_ptr<Clock> clock = environment_.clock;
        const std::shared_ptr<Sleeper> sleeper = environment_.sleeper;
        const AppQuitter quitter(*apps, *clock, *sleeper);
        QCoro::Task<QSet<QString>> quitting = quitter.quit(std::move(matches), kQuitTimeoutSeconds);
        QSet<QString> left = co_await quitting;
        stillRunning = std::move(left);
    }
    // The quit may outlast the model; nothing of it may be touched then.
    if (!self)
        co_return;
    tessary_->setQuitting({});

    QList<CleanupItem> items;
    QList<CleanupRecord::Entry> extraEntries;
    // Uninstalls go through cleanUninstall. An action with no item, or with a manual item, is left
    // out entirely. Otherwise, if any of its quitApps is still running, the first such name is
    // recorded: with quitApps Mail, Notes and only Notes still open, the failure reads "Notes was
    // still open…".
    for (const AIAction& action : std::as_const(actions)) {
        if (action.operation.as<AIAction::Operation::UninstallApp>()) {
            cleanUninstall(action, stillRunning, items, extraEntries);
            continue;
        }
        std::optional<CleanupItem> item = action.cleanupItem(home, *environment_.platform);
        if (!item || item->disposal.isManual())
            continue;
        const auto open =
            std::find_if(action.quitApps.begin(), action.quitApps.end(),
                         [&](const QString& name) { return stillRunning.contains(name); });
        if (open == action.quitApps.end()) {
            items << std::move(*item);
            continue;
        }
        extraEntries << CleanupRecord::Entry{
            item->id,
            item->name,
            item->detail,
            item->bytes,
            item->disposal,
            CleanupRecord::Outcome::failed(
                *open + QStringLiteral(" was still open, so this wasn't cleaned."))};
    }
    // The callback holds a weak self and its own copy of the actions, so it does nothing once the
    // model has gone.
    clean(std::move(items), std::move(extraEntries), [self, actions](const CleanupRecord& record) {
        if (self)
            self->runTicked(actions, record);
    });
}

// Nothing is recorded when planUninstallItems finds nothing. Kept leftovers get "uninstall:" ids,
// the same form runTicked checks for an app's related paths.
void AppModel::cleanUninstall(const AIAction& action, const QSet<QString>& stillRunning,
                              QList<CleanupItem>& items,
                              QList<CleanupRecord::Entry>& extraEntries) const {
    std::optional<PlanBuilder::UninstallItems> uninstall = planUninstallItems(action);
    if (!uninstall)
        return;
    // What stays is recorded with why, as it stays whatever the app does.
    for (const AppUninstaller::Leftover& leftover : uninstall->kept)
        extraEntries << CleanupRecord::Entry{QStringLiteral("uninstall:") + leftover.path,
                                             lastComponent(leftover.path).toString(),
                                             homeRelative(leftover.path, planHome()),
                                             leftover.bytes,
                                             CleanupItem::Disposal::moveToTrash(),
                                             CleanupRecord::Outcome::failed(leftover.keptBecause)};
    const auto open =
        std::find_if(action.quitApps.begin(), action.quitApps.end(),
                     [&](const QString& name) { return stillRunning.contains(name); });
    // An app that stayed open keeps all of its items, each recorded as failed with the open app's
    // name.
    if (open == action.quitApps.end()) {
        items += uninstall->items;
        return;
    }
    for (const CleanupItem& item : uninstall->items)
        extraEntries << CleanupRecord::Entry{
            item.id,
            item.name,
            item.detail,
            item.bytes,
            item.disposal,
            CleanupRecord::Outcome::failed(
                *open + QStringLiteral(" was still open, so this wasn't cleaned."))};
}

// doneIds holds every entry that didn't fail; wholeIds holds only those done or already gone, so
// other non-failed kinds count as cleaned but not as fully removed.
void AppModel::runTicked(const QList<AIAction>& actions, const CleanupRecord& record) {
    assertMainThread();
    using Kind = CleanupRecord::Outcome::Kind;
    QSet<QString> doneIds;
    QSet<QString> wholeIds; // nothing of them is left
    for (const CleanupRecord::Entry& entry : record.entries) {
        if (entry.outcome.kind != Kind::Failed)
            doneIds.insert(entry.itemID);
        if (entry.outcome.kind == Kind::Done || entry.outcome.kind == Kind::AlreadyGone)
            wholeIds.insert(entry.itemID);
    }
    QList<AIAction> cleaned;
    QSet<QString> cleanedIds;
    for (const AIAction& action : actions) {
        // An action counts as cleaned when its own "ai:" entry didn't fail.
        if (doneIds.contains(QStringLiteral("ai:") + action.id)) {
            cleaned << action;
            cleanedIds.insert(action.id);
        }
    }
    for (const QString& id : std::as_const(cleanedIds))
        tessary_->insertCleaned(id);
    // Cleaned actions leave the plan and lose their ticks; then the plan and its cleaned set are
    // saved, or the store is cleared when no plan is shown.
    if (tessary_->plan() && !cleanedIds.isEmpty())
        tessary_->changePlan([&](AIPlan& plan) {
            plan.actions.removeIf(
                [&](const AIAction& action) { return cleanedIds.contains(action.id); });
        });
    for (const QString& id : std::as_const(cleanedIds))
        tessary_->removeTick(id);
    if (tessary_->plan())
        tessary_->store.savePlan(tessary_->plan()->source, tessary_->cleaned());
    else
        tessary_->store.savePlan(std::nullopt, {});

    QSet<QString> paths;
    CleanedSince taken({}, std::nullopt);
    bool uninstalled = false;
    for (const AIAction& action : std::as_const(cleaned)) {
        if (const auto* uninstall = action.operation.as<AIAction::Operation::UninstallApp>()) {
            uninstalledApps_.insert(uninstall->appPath);
            uninstalled = true;
        }
        const bool uninstalls = action.operation.as<AIAction::Operation::UninstallApp>();
        const QStringList actionPaths = action.paths();
        // For an uninstall, index 0, the app itself, is checked against the action's "ai:" id;
        // every later path is checked against its own "uninstall:" entry.
        for (qsizetype i = 0; i < actionPaths.size(); ++i) {
            const QString& path = actionPaths[i];
            // An app's related paths have items of their own: one kept is still there.
            const QString id = uninstalls && i > 0 ? QStringLiteral("uninstall:") + path
                                                   : QStringLiteral("ai:") + action.id;
            if (!doneIds.contains(id))
                continue;
            paths.insert(path);
            // A later rebuild of the cleanup plan leaves them out too.
            if (wholeIds.contains(id)) {
                planCleanedPaths_.insert(path);
                taken.addPaths({path});
            }
        }
    }
    if (uninstalled)
        emit uninstalledAppsChanged();
    // Only fully removed paths refit the app caches, while every path that didn't fail leaves the
    // cleanup plan.
    refitAppCaches(taken);
    removeFromPlan(paths);
    setSelection(SidebarItem::history());
}

} // namespace qm
