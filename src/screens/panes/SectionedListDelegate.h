#pragma once

#include <QStyledItemDelegate>
#include <utility>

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
    // Where an item row's button lies when the row is drawn in `row`.
    QRect buttonRect(const QRect& row, const QWidget* widget) const;
    // The narrowest list at which every item row of `rows` shows its badge,
    // tag, label, button and size whole and room for its name.
    int minimumWidth(const QAbstractItemModel& rows) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // kRowHeight for a title over one detail line; a detail allowed several
    // lines adds one caption line for each further line it takes at the
    // list's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void buttonClicked(const QString& id);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The leading and trailing x of an item row's title and detail.
    std::pair<int, int> textColumn(const QRect& row, const QModelIndex& index) const;
    // The detail's lines at `width`: wrapped then cut when it may take
    // several, else one line cut in the middle.
    static QStringList detailLines(const QModelIndex& index, int width);

    QString buttonTitle_;
};

} // namespace qm
