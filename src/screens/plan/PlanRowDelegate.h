#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints a plan row (checkbox, glyph, title over evidence, kind, size) or a
// keep row (glyph, label over reason, size) without a widget per row, and
// turns a click on an action's checkbox into tickToggled. A checkbox that
// can't be switched here is drawn disabled at 0.3 opacity and takes no click.
class PlanRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;

    explicit PlanRowDelegate(QObject* parent = nullptr);

    // Where the checkbox of an action row drawn in `row` lies.
    static QRect checkboxRect(const QRect& row, const QWidget* widget);
    // Where the badge of a row drawn in `row` lies: after the checkbox when
    // the row has one (`withBox`), else at the leading margin.
    static QRectF glyphRect(const QRect& row, const QWidget* widget, bool withBox);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void tickToggled(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace qm
