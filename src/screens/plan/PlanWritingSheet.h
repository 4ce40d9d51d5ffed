#pragma once

#include "plan/TessaryState.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

namespace qm {

class AppModel;
class Refresher;
class Spinner;
class SymbolLabel;

// Follows a plan being written: four stages, notes when the AI writes again
// or the connection is down, the time since the writing started, "Stop
// writing" (the run ends and is forgotten) and "Hide".
// After a failure it shows the error with "Close" and "Try again".
//
// A host shows it window-modal while `showingWriting` is true (open(), not
// exec()) and sets that flag false on finished(): "Hide" and "Close" only
// close the dialog. "Try again" asks the model for the next step and leaves
// the sheet open; a host that lets the next sheet take this one's place
// wraps the request (setTryAgain).
class PlanWritingSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 520;

    struct StageRow {
        enum class Mark { Done, UnderWay, ToCome };
        QString text;
        Mark mark = Mark::ToCome;
        bool operator==(const StageRow&) const = default;
    };

    explicit PlanWritingSheet(AppModel& model, QWidget* parent = nullptr);

    // The four rows for this progress, in order.
    static QList<StageRow> stageRows(const TessaryState::Writing& writing);
    // "3:07 so far": whole seconds from `started` to `now`; a start after now reads 0.
    static QString elapsedText(const QDateTime& started, const QDateTime& now);

    // What "Try again" does instead of asking the model directly; `askModel`
    // is the model's request, for the host to run.
    void setTryAgain(std::function<void(const std::function<void()>& askModel)> tryAgain);

    // Reads the model again now rather than on the next turn of the loop.
    void refreshNow();
    // Redraws the elapsed time from the model's clock (the timer's work).
    void tick();

    QString titleText() const;
    QList<StageRow> shownRows() const;
    // The notes shown, in order.
    QStringList shownNotes() const;
    QString shownElapsed() const;
    QString shownError() const;
    QPushButton* stopButton() const { return stop_; }
    QPushButton* hideButton() const { return hide_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    bool isTicking() const { return ticker_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct RowWidgets {
        SymbolLabel* icon;
        Spinner* spinner;
        QLabel* text;
    };

    void refresh();
    void fitHeight();
    void scheduleTick();
    void tryAgainTapped();

    AppModel& model_;
    Refresher* refresher_;
    QTimer ticker_;
    QLabel* title_;
    QWidget* progress_;
    QList<RowWidgets> rows_;
    QList<StageRow> shownRows_;
    QWidget* againNote_;
    QWidget* offlineNote_;
    QLabel* elapsed_;
    QPushButton* stop_;
    QPushButton* hide_;
    QWidget* failure_;
    QLabel* error_;
    QPushButton* close_;
    QPushButton* tryAgain_;
    std::function<void(const std::function<void()>&)> tryAgainWrapper_;
};

} // namespace qm
