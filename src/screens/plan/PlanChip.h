#pragma once

#include "plan/PlanGroup.h"

#include <QWidget>

namespace qm {

// The plan group's label on a tinted capsule, with the group's glyph. Painted,
// so it costs one widget wherever it is shown.
class PlanChip : public QWidget {
    Q_OBJECT

public:
    explicit PlanChip(PlanGroup group, QWidget* parent = nullptr);

    void setGroup(PlanGroup group);
    PlanGroup group() const { return group_; }
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanGroup group_;
};

} // namespace qm
