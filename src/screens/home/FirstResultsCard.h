#pragma once

#include "screens/panes/TintedCard.h"

class QLabel;
class QPushButton;

namespace qm {

class AppModel;
class ElidedLabel;
class Refresher;

// The card atop Home right after the first scan: where to start, or hide it.
class FirstResultsCard : public TintedCard {
    Q_OBJECT
public:
    explicit FirstResultsCard(AppModel& model, QWidget* parent = nullptr);

    ElidedLabel* sentence() const { return sentence_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* hideButton() const { return hide_; }

private:
    void refresh();

    AppModel& model_;
    Refresher* refresher_;
    ElidedLabel* sentence_;
    QPushButton* review_;
    QPushButton* hide_;
};

} // namespace qm
