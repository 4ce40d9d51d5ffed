#pragma once

#include "plan/AIPlan.h"
#include "plan/PlanGroup.h"
#include "platform/Platform.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace qm {

class AppModel;
class ClickableRow;
class ElidedLabel;
class Meter;
class NextPlanRow;
class Refresher;

// Home's column once a personal plan exists, in place of the risk rows: one
// row per plan group with its size, a gauge and what is left to do there,
// each opening its group, then the offer of the next plan. Shows nothing
// without a plan.
class PlanSummary : public QWidget {
    Q_OBJECT

public:
    explicit PlanSummary(AppModel& model, QWidget* parent = nullptr);

    // What is left in `group`, on one line and without a closing stop.
    static QString groupLine(PlanGroup group, const AIPlan& plan, const QSet<QString>& ticks,
                             const Platform& platform);
    // The bytes every gauge is drawn against: the largest group, or 1 when
    // that is below 2.
    static std::int64_t summaryScale(const AIPlan& plan);

    // The five rows in group order, and their parts.
    const QList<ClickableRow*>& rows() const { return rows_; }
    const QList<ElidedLabel*>& lineLabels() const { return lines_; }
    const QList<Meter*>& meters() const { return meters_; }
    const QList<QLabel*>& sizeLabels() const { return sizes_; }
    NextPlanRow* nextPlanRow() const { return next_; }
    QWidget* content() const { return content_; }
    void refresh();

private:
    AppModel& model_;
    QWidget* content_;
    QList<ClickableRow*> rows_;
    QList<ElidedLabel*> lines_;
    QList<Meter*> meters_;
    QList<QLabel*> sizes_;
    NextPlanRow* next_;
    Refresher* refresher_;
};

} // namespace qm
