#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>
#include <QString>

namespace qm {

// The rows of the Apps list, with everything a row shows worked out when
// the rows are set, so painting only draws.
class AppListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        LastOpenedRole,
        SizeRole,
        AppStoreRole,
        IconRole,
    };

    struct Row {
        QString path;
        QString name; // on one line
        QString lastOpened;
        QString size;
        bool appStore = false;
        QPixmap icon;
        bool operator==(const Row& other) const {
            return path == other.path && name == other.name && lastOpened == other.lastOpened &&
                   size == other.size && appStore == other.appStore &&
                   icon.cacheKey() == other.icon.cacheKey();
        }
    };

    explicit AppListModel(QObject* parent = nullptr);

    // Resets the rows only when they differ.
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return rows_; }
    // The row showing `path`, or -1.
    int rowOf(const QString& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> rows_;
};

} // namespace qm
