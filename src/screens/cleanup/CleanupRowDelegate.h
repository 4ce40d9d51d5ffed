#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints a cleanup row (checkbox, group badge, name over detail, label,
// size) without a widget per row, and turns a click on the checkbox into
// pickToggled. A manual row's checkbox is drawn disabled and faded.
class CleanupRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;

    explicit CleanupRowDelegate(QObject* parent = nullptr);

    // Where the checkbox of a row drawn in `row` lies.
    static QRect checkboxRect(const QRect& row, const QWidget* widget);
    // Where the risk badge of a row drawn in `row` lies.
    static QRectF glyphRect(const QRect& row, const QWidget* widget);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void pickToggled(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace qm
