#pragma once

#include "app/ScanFreshness.h"
#include "screens/panes/TintedCard.h"

namespace qm {

class AppModel;
class ElidedLabel;
class Refresher;
class ScanAgainButton;
class WritePlanButton;

// The last row of the plan summary: the offer of the next plan, with a scan
// button first while the scan is stale.
class NextPlanRow : public TintedCard {
    Q_OBJECT

public:
    explicit NextPlanRow(AppModel& model, QWidget* parent = nullptr);

    // The stale scan's advice, or the fixed hint while it is current.
    static QString hint(const ScanFreshness& freshness);

    ElidedLabel* hintLabel() const { return hint_; }
    ScanAgainButton* scanButton() const { return scan_; }
    WritePlanButton* writeButton() const { return write_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppModel& model_;
    ElidedLabel* hint_;
    ScanAgainButton* scan_;
    WritePlanButton* write_;
    Refresher* refresher_;
};

} // namespace qm
