#pragma once

#include <QLayout>
#include <QList>

namespace qm {

// A row that goes on to a new line, as words do, where its next item would
// pass its right edge; items in a line are centred vertically. It is never
// wider than its widest item needs, so it never makes its parent scroll
// sideways. Right to left, lines start at the right.
class WrappingRow : public QLayout {
public:
    WrappingRow(int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~WrappingRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measures without `place`) and
    // gives the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};

} // namespace qm
