/*
 * Holds one cleanup list's items, their search keys folded once per setItems, and a vector of item
 * indices for the rows shown. Both setItems and setSearchText go through matchingRows, which keeps
 * an item when the query is empty or its name or detail key matches. setItems always resets the
 * view; refilter resets only when the shown rows actually differ. setPicks never resets: it
 * signals a check-state change only for shown rows whose pick flipped. itemAt maps a view row
 * through rows_ to its item.
 */
#include "screens/cleanup/CleanupListModel.h"

#include "screens/cleanup/DisposalLabel.h"
#include "screens/panes/SearchRule.h"

#include <QCoreApplication>

namespace qm {

CleanupListModel::CleanupListModel(QObject* parent) : QAbstractListModel(parent) {}

void CleanupListModel::setItems(const QList<CleanupItem>& items) {
    // A list that shares data with the one already held is the same list, so a refresh that passes
    // it again neither refolds keys nor resets the view.
    if (items_.isSharedWith(items))
        return;
    items_ = items;
    nameKeys_.clear();
    detailKeys_.clear();
    // The key vectors are indexed like items_: nameKeys_[i] and detailKeys_[i] belong to
    // items_[i], which matchingRows relies on.
    nameKeys_.reserve(size_t(items_.size()));
    detailKeys_.reserve(size_t(items_.size()));
    for (const CleanupItem& item : std::as_const(items_)) {
        nameKeys_.push_back(SearchRule::fold(item.name));
        detailKeys_.push_back(SearchRule::fold(item.detail));
    }
    // This reset is not skipped when the rows come out equal, because the items behind the same
    // indices may have changed.
    beginResetModel();
    rows_ = matchingRows();
    endResetModel();
}

void CleanupListModel::setSearchText(const QString& searchText) {
    const QString query = SearchRule::fold(SearchRule::trimmedQuery(searchText));
    // Queries are compared after trimming and folding, so typing "logs" and then "logs " causes no
    // refilter.
    if (query == query_)
        return;
    query_ = query;
    refilter();
}

void CleanupListModel::refilter() {
    std::vector<int> rows = matchingRows();
    // An unchanged row set, for example a longer query that drops no item, leaves the view and its
    // selection untouched.
    if (rows == rows_)
        return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::vector<int> CleanupListModel::matchingRows() const {
    std::vector<int> rows;
    rows.reserve(size_t(items_.size()));
    for (int i = 0; i < int(items_.size()); ++i)
        if (query_.isEmpty() || SearchRule::matches(nameKeys_[size_t(i)], query_) ||
            SearchRule::matches(detailKeys_[size_t(i)], query_))
            rows.push_back(i);
    return rows;
}

void CleanupListModel::setPicks(const QSet<QString>& picks) {
    // std::exchange keeps the previous set, so each shown row can compare its pick before and
    // after.
    const QSet<QString> old = std::exchange(picks_, picks);
    if (old == picks_)
        return;
    // Only shown rows are checked; a hidden item's pick appears when it is shown again, because
    // data reads picks_ directly.
    for (int row = 0; row < int(rows_.size()); ++row) {
        const QString& id = itemAt(row).id;
        if (old.contains(id) != picks_.contains(id)) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {Qt::CheckStateRole});
        }
    }
}

int CleanupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CleanupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const CleanupItem& item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case Qt::AccessibleTextRole:
        return QCoreApplication::translate("CleanupList", "Pick ") + item.name;
    case Qt::CheckStateRole:
        return picks_.contains(item.id) ? Qt::Checked : Qt::Unchecked;
    case ItemIdRole:
        return item.id;
    case DetailRole:
        return item.detail;
    case LabelRole:
        return disposalLabel(item);
    case BytesRole:
        return QVariant::fromValue<qint64>(item.bytes);
    case GroupRole:
        return int(RiskGroup::Case(item.group));
    case ManualRole:
        return item.disposal.isManual();
    default:
        return {};
    }
}

Qt::ItemFlags CleanupListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// A linear scan over the shown rows; an id hidden by the search or absent from the items gives -1.
int CleanupListModel::rowOf(const QString& id) const {
    for (int row = 0; row < int(rows_.size()); ++row)
        if (itemAt(row).id == id)
            return row;
    return -1;
}

} // namespace qm
