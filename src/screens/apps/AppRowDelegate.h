#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints an Apps row: the icon, the name over the last-opened line, "App
// Store" for apps from the store, and the size. Everything it draws comes
// ready from the rows (AppListModel).
class AppRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 40;

    explicit AppRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qm
