#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qm {

class AppModel;
class Refresher;

// Under the plan group pane: what is ticked, what it frees and the way to the
// ticked review.
class TickedFooter : public QWidget {
    Q_OBJECT

public:
    explicit TickedFooter(AppModel& model, QWidget* parent = nullptr);
    void refresh();

    QLabel* bytesLabel() const { return bytes_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* reviewButton() const { return review_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    QLabel* bytes_;
    QLabel* summary_;
    QPushButton* review_;
    Refresher* refresher_;
};

} // namespace qm
