/*
 * Holds the Apps list's rows as a flat Qt list model. setRows swaps the whole list under one model
 * reset, and data hands out each row's prepared fields by role, so the view and the delegate read
 * them without further work.
 */
#include "screens/apps/AppListModel.h"

namespace qm {

AppListModel::AppListModel(QObject* parent) : QAbstractListModel(parent) {}

void AppListModel::setRows(QList<Row> rows) {
    // Equal rows skip the reset, so a refresh that changes nothing causes no reset in the attached
    // views.
    if (rows == rows_)
        return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int AppListModel::rowOf(const QString& path) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].path == path)
            return int(i);
    return -1;
}

int AppListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant AppListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case PathRole:
        return row.path;
    case LastOpenedRole:
        return row.lastOpened;
    case SizeRole:
        return row.size;
    case AppStoreRole:
        return row.appStore;
    case IconRole:
        return row.icon;
    default:
        return {};
    }
}

} // namespace qm
