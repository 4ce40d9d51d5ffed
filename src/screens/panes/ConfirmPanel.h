#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace qm {

class Spinner;

// The confirmation column of a review: the host's parts in a scrolling
// column, then one action area showing either the running cleanup's
// progress, a wait (a spinner and a sentence), or the host's confirm
// controls.
class ConfirmPanel : public QWidget {
    Q_OBJECT

public:
    enum class Action { Progress, Waiting, Confirm };

    explicit ConfirmPanel(QWidget* parent = nullptr);

    // "BEFORE CLEANING", then the question the host words ("Clean 5 MB?").
    QLabel* question() const { return question_; }
    // Where the host adds its parts, 14 apart, under the question and above
    // the action area.
    QVBoxLayout* parts() const { return parts_; }
    // Where the host adds its confirm controls.
    QVBoxLayout* confirmArea() const { return confirm_; }

    // `done` of `total`, drawn against max(total, 1), under `label`.
    void showProgress(int done, int total, const QString& label);
    void showWaiting(const QString& text);
    void showConfirm();
    Action action() const { return action_; }

    QProgressBar* progressBar() const { return bar_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QLabel* waitingLabel() const { return waitingLabel_; }

private:
    void show(Action action);

    QLabel* question_;
    QVBoxLayout* parts_;
    QStackedLayout* actions_;
    QWidget* progress_;
    QProgressBar* bar_;
    QLabel* progressLabel_;
    QWidget* waiting_;
    QLabel* waitingLabel_;
    QWidget* confirmPage_;
    QVBoxLayout* confirm_;
    Action action_ = Action::Confirm;
};

} // namespace qm
