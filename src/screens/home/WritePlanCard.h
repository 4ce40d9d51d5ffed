#pragma once

#include "app/ScanFreshness.h"
#include "screens/panes/TintedCard.h"

class QLabel;

namespace qm {

class AppModel;
class ElidedLabel;
class Refresher;
class ScanAgainButton;
class WritePlanButton;

// Home's offer of a personal plan while none exists: what the plan does, a
// word and a scan button when the scan is stale, the write-plan button, and
// why the last plan was not written once the writing is over.
class WritePlanCard : public TintedCard {
    Q_OBJECT

public:
    explicit WritePlanCard(AppModel& model, QWidget* parent = nullptr);

    // The stale scan's sentence and the advice to scan first; empty while
    // the scan is current.
    static QString staleText(const ScanFreshness& freshness);
    // The error to show: the plan error, only while nothing is being written.
    static std::optional<QString> shownError(const std::optional<QString>& planError, bool writing);

    ElidedLabel* staleLabel() const { return stale_; }
    ScanAgainButton* scanButton() const { return scan_; }
    WritePlanButton* writeButton() const { return write_; }
    ElidedLabel* errorLabel() const { return error_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppModel& model_;
    ElidedLabel* stale_;
    ScanAgainButton* scan_;
    WritePlanButton* write_;
    ElidedLabel* error_;
    Refresher* refresher_;
};

} // namespace qm
