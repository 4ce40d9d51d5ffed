#pragma once

#include "screens/panes/VerticalScrollArea.h"

class QLabel;
class QProgressBar;

namespace qm {

class AppModel;
class CircleIcon;
class ElidedLabel;
class Refresher;
class ScanAgainButton;

// The detail pane before the first report: invites the scan, follows it in
// place while it runs, and explains the groups the results will fall into.
class FirstScanHome : public VerticalScrollArea {
    Q_OBJECT
public:
    explicit FirstScanHome(AppModel& model, QWidget* parent = nullptr);

    bool isScanning() const { return scanning_; }
    QLabel* title() const { return title_; }
    QLabel* percent() const { return percent_; }
    QProgressBar* bar() const { return bar_; }
    ElidedLabel* message() const { return message_; }
    ScanAgainButton* scanButton() const { return button_; }

private:
    void refresh();

    AppModel& model_;
    Refresher* refresher_;
    bool scanning_ = false;
    QLabel* title_;
    ElidedLabel* text_;
    CircleIcon* icon_;
    QWidget* progressBox_;
    QLabel* percent_;
    QProgressBar* bar_;
    ElidedLabel* message_;
    QWidget* idleBox_;
    ScanAgainButton* button_;
};

} // namespace qm
