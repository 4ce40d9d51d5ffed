#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints the rows of a SectionedListModel: section titles (with figures at
// the trailing end), item rows (badge or symbol, title over detail, tag,
// label, a push button, trailing text) and note rows (one secondary line). A
// click on an item's painted button gives buttonClicked with the item's id.
class SectionedListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;

    SectionedListDelegate(QString buttonTitle, QObject* parent = nullptr);

    const QString& buttonTitle() const { return buttonTitle_; }
    // Every row's height (uniform); taller for details of two lines.
    void setRowHeight(int height) { rowHeight_ = height; }
    int rowHeight() const { return rowHeight_; }
    // Where an item row's button lies when the row is drawn in `row`.
    QRect buttonRect(const QRect& row, const QWidget* widget) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void buttonClicked(const QString& id);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QString buttonTitle_;
    int rowHeight_ = kRowHeight;
};

} // namespace qm
