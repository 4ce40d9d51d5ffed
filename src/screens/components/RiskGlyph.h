#pragma once

#include "cleanup/RiskGroup.h"

#include <QWidget>

namespace qm {

// The square badge that marks a risk group; `side` is its size. Decoration
// only: the row beside it names the group.
class RiskGlyph : public QWidget {
    Q_OBJECT

public:
    RiskGlyph(RiskGroup group, qreal side, QWidget* parent = nullptr);

    void setGroup(RiskGroup group);
    RiskGroup group() const { return group_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RiskGroup group_;
    qreal side_;
};

} // namespace qm
