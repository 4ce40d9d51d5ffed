/*
 * Declares the scan screen's widget; its accessors hand out the parts that refresh changes, and
 * refresh is private, driven by the constructor and the model's signals.
 */
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class AppModel;
class ElidedLabel;
class Refresher;

// The full-window screen that follows the first scan, and its failure.
class ScanningView : public QWidget {
    Q_OBJECT
public:
    explicit ScanningView(AppModel& model, QWidget* parent = nullptr);

    // True while the failure pane is the one refresh left shown.
    bool isShowingFailure() const;
    ElidedLabel* stepText() const { return step_; }
    QLabel* percent() const { return percent_; }
    QProgressBar* bar() const { return bar_; }
    QWidget* bottomBar() const { return bottomBar_; }
    QPushButton* backgroundButton() const { return background_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    QPushButton* goHomeButton() const { return goHome_; }
    QLabel* errorText() const { return error_; }

private:
    void refresh();

    // Held by reference, so the model must outlive the view.
    AppModel& model_;
    Refresher* refresher_;
    QWidget* running_;
    ElidedLabel* step_;
    QLabel* percent_;
    QProgressBar* bar_;
    QWidget* failure_;
    QLabel* error_;
    QPushButton* tryAgain_;
    QPushButton* goHome_;
    QWidget* divider_;
    QWidget* bottomBar_;
    QPushButton* background_;
};

} // namespace qm
