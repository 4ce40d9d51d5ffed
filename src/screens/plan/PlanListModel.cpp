/*
 * Holds the rows of one plan group pane, either the group's actions with their tick state or the
 * plan's keep items, never both at once; `showsKeep_` says which list `rowCount`, `data` and
 * `idAt` read. `setActions` and `setKeep` replace the row set, and `setTicks` only updates tick
 * state. All three compare the new input with what is held so that a repeated call resets nothing.
 * When only ticks or tickability change, `dataChanged` is emitted for just the affected rows and
 * roles.
 */
#include "screens/plan/PlanListModel.h"

#include "screens/plan/PlanTexts.h"

#include <QCoreApplication>

namespace qm {

PlanListModel::PlanListModel(QObject* parent) : QAbstractListModel(parent) {}

void PlanListModel::setActions(const QList<AIAction>& actions, const QList<bool>& tickable) {
    Q_ASSERT(actions.size() == tickable.size());
    // Same actions while already showing actions: only tickability may have changed, so only the
    // rows whose flag flipped are signalled and the view's scroll position and selection survive.
    // `value(row)` treats a missing entry as false.
    if (!showsKeep_ && actions == actions_) {
        const QList<bool> old = std::exchange(tickable_, tickable);
        for (int row = 0; row < int(actions_.size()); ++row)
            if (old.value(row) != tickable_.value(row))
                changeRow(row, {TickableRole});
        return;
    }
    // Any other change, including a switch away from keep rows, resets the whole model.
    beginResetModel();
    showsKeep_ = false;
    actions_ = actions;
    tickable_ = tickable;
    keep_.clear();
    endResetModel();
}

void PlanListModel::setKeep(const QList<AIPlan::Keep>& keep) {
    // Keep rows are replaced only when the mode or the items differ; the action lists are emptied
    // so the two modes never mix.
    if (showsKeep_ && keep == keep_)
        return;
    beginResetModel();
    showsKeep_ = true;
    keep_ = keep;
    actions_.clear();
    tickable_.clear();
    endResetModel();
}

void PlanListModel::setTicks(const QSet<QString>& ticks) {
    // The new ticks are stored even while keep rows are shown, so they hold once action rows
    // return. Only rows whose membership in the set differs between old and new are repainted.
    const QSet<QString> old = std::exchange(ticks_, ticks);
    if (showsKeep_ || old == ticks_)
        return;
    for (int row = 0; row < int(actions_.size()); ++row) {
        const QString& id = actions_.at(row).id;
        if (old.contains(id) != ticks_.contains(id))
            changeRow(row, {Qt::CheckStateRole});
    }
}

void PlanListModel::changeRow(int row, const QList<int>& roles) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

int PlanListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(showsKeep_ ? keep_.size() : actions_.size());
}

QVariant PlanListModel::data(const QModelIndex& index, int role) const {
    // Rejects rows past the current list. An index taken before a reset could otherwise reach past
    // the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    // Keep rows report no kind and the protected glyph, and have neither a tick box nor
    // tickability.
    if (showsKeep_) {
        const AIPlan::Keep& item = keep_.at(row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return item.label;
        case IdRole:
            return item.id;
        case SecondaryRole:
            return item.reason;
        case KindRole:
            return QString();
        case SizeRole:
            return PlanTexts::rowSize(item.bytes);
        case GlyphRole:
            // The glyph is passed as the int of the RiskGroup case, and the delegate turns it back
            // into a RiskGroup.
            return int(RiskGroup::Protected);
        case HasTickRole:
        case TickableRole:
            return false;
        default:
            return {};
        }
    }
    const AIAction& action = actions_.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return action.title;
    case Qt::AccessibleTextRole:
        return QCoreApplication::translate("PlanView", "Tick ") + action.title;
    case Qt::CheckStateRole:
        return ticks_.contains(action.id) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return action.id;
    case SecondaryRole:
        return action.evidence;
    case KindRole:
        return action.kindLabel();
    case SizeRole:
        return PlanTexts::rowSize(action.bytes);
    case GlyphRole:
        return int(RiskGroup::Case(action.group.riskGroup()));
    case HasTickRole:
        return true;
    case TickableRole:
        // `value` yields false when the list is shorter than the actions.
        return tickable_.value(row);
    default:
        return {};
    }
}

Qt::ItemFlags PlanListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row is selectable but not user-checkable. Ticking goes through the delegate's
    // tickToggled and the model, not through `setData`.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString PlanListModel::idAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return showsKeep_ ? keep_.at(row).id : actions_.at(row).id;
}

int PlanListModel::rowOf(const QString& id) const {
    // Linear search over the shown rows. It returns the first row with a matching id, or -1 when
    // none matches.
    for (int row = 0; row < rowCount(); ++row)
        if (idAt(row) == id)
            return row;
    return -1;
}

bool PlanListModel::isTicked(int row) const {
    // Keep rows are never ticked. Rows outside the list count as unticked instead of failing.
    return !showsKeep_ && row >= 0 && row < rowCount() && ticks_.contains(actions_.at(row).id);
}

bool PlanListModel::isTickable(int row) const {
    return !showsKeep_ && tickable_.value(row);
}

} // namespace qm
