#pragma once

#include "plan/AIPlan.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

namespace qm {

// The rows of the plan group pane: the visible actions of one group, or the
// plan's keep items. The row set is reset only when what is shown changes; a
// tick, or an action becoming tickable or not, changes only the rows
// concerned, so the list keeps its scroll position and repaints those rows.
class PlanListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SecondaryRole, // the evidence, or the keep item's reason
        KindRole,      // the action's kind label; empty for a keep item
        SizeRole,      // the size text, or an en dash without a size
        GlyphRole,     // the RiskGroup case of the row's glyph
        HasTickRole,   // action rows have a checkbox, keep rows none
        TickableRole,  // whether the checkbox can be switched here
    };

    explicit PlanListModel(QObject* parent = nullptr);

    // Action rows, each with whether it can be ticked (same length).
    void setActions(const QList<AIAction>& actions, const QList<bool>& tickable);
    // Keep rows.
    void setKeep(const QList<AIPlan::Keep>& keep);
    void setTicks(const QSet<QString>& ticks);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool showsKeep() const { return showsKeep_; }
    const QList<AIAction>& actions() const { return actions_; }
    const QList<AIPlan::Keep>& keep() const { return keep_; }
    QString idAt(int row) const;
    // The row showing `id`, or -1.
    int rowOf(const QString& id) const;
    bool isTicked(int row) const;
    bool isTickable(int row) const;

private:
    void changeRow(int row, const QList<int>& roles);

    bool showsKeep_ = false;
    QList<AIAction> actions_;
    QList<bool> tickable_;
    QList<AIPlan::Keep> keep_;
    QSet<QString> ticks_;
};

} // namespace qm
