#pragma once

#include "cleanup/RiskGroup.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;

namespace qm {

struct Platform;

// The four cells that explain the risk groups, one sentence each.
class GroupGuide : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        RiskGroup group;
        QString title;
        QString text;
    };
    static QList<Entry> entries(const Platform& platform);

    // Values below 1 count as one column.
    GroupGuide(int columns, const Platform& platform, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    // The cell widgets in table order.
    const QList<QWidget*>& cells() const { return cells_; }
    QGridLayout* grid() const { return grid_; }

private:
    int columns_;
    QGridLayout* grid_;
    QList<QWidget*> cells_;
};

} // namespace qm
