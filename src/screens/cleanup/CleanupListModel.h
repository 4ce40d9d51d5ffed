#pragma once

#include "cleanup/CleanupItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <vector>

namespace qm {

// The rows of one cleanup list: the plan's items (the list is shared with the
// plan, never copied per refresh) narrowed by the search. Picking changes
// only the check role of the rows concerned; the row set is reset only when
// the items or the query change what is shown.
class CleanupListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        DetailRole,
        LabelRole,
        BytesRole,
        GroupRole,
        ManualRole,
    };

    explicit CleanupListModel(QObject* parent = nullptr);

    // The base list, in its own order. Search keys are folded here, once per list.
    void setItems(const QList<CleanupItem>& items);
    // The search as typed; blanks and tabs at both ends don't count.
    void setSearchText(const QString& searchText);
    void setPicks(const QSet<QString>& picks);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const CleanupItem& itemAt(int row) const { return items_.at(rows_.at(size_t(row))); }
    // The row showing `id`, or -1.
    int rowOf(const QString& id) const;
    bool isPicked(int row) const { return picks_.contains(itemAt(row).id); }

private:
    std::vector<int> matchingRows() const;
    void refilter();

    QList<CleanupItem> items_;
    std::vector<QString> nameKeys_;
    std::vector<QString> detailKeys_;
    QString query_; // folded
    std::vector<int> rows_;
    QSet<QString> picks_;
};

} // namespace qm
