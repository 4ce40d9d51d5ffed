#pragma once

#include <QWidget>

class QProgressBar;

namespace qm {

class AppModel;
class ElidedLabel;
class MinuteTicker;
class Refresher;
class ScanAgainButton;

// The window's main toolbar item: the running scan's bar and message, else
// the scan button, prominent before the first report or while the shown scan
// is stale (judged again at every whole minute).
class ScanToolbarItem : public QWidget {
    Q_OBJECT
public:
    explicit ScanToolbarItem(AppModel& model, QWidget* parent = nullptr);

    bool isShowingProgress() const;
    QProgressBar* bar() const { return bar_; }
    ElidedLabel* message() const { return message_; }
    ScanAgainButton* button() const { return button_; }
    MinuteTicker* ticker() const { return ticker_; }
    void refreshNow();

private:
    void refresh();

    AppModel& model_;
    Refresher* refresher_;
    MinuteTicker* ticker_;
    QWidget* progress_;
    QProgressBar* bar_;
    ElidedLabel* message_;
    ScanAgainButton* button_;
};

} // namespace qm
