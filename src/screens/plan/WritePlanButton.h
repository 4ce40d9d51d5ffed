#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qm {

class AppModel;
class Refresher;
class Spinner;

// The one way into a personal plan, with two faces. While no plan is being
// written: "✦ " and the host's title in purple, asking the model for a plan
// (disabled while a scan runs). While one is written: a spinner and how far
// the writing has got, opening the writing sheet. Without a plan server: a
// sentence saying so in place of the button. It starts nothing itself.
class WritePlanButton : public QWidget {
    Q_OBJECT

public:
    WritePlanButton(AppModel& model, QString title, QWidget* parent = nullptr);

    // "Writing your plan…" before the first suggestion, then the running count.
    static QString writingText(int actions);
    // The start face's tool tip while a scan runs.
    static QString scanningToolTip();

    const QString& title() const { return title_; }
    bool isShowingWriting() const;
    bool isShowingNoServer() const;
    // Without a plan server, the sentence on one line where the row has room
    // (a wrapping label alone would guess half of it).
    QSize sizeHint() const override;
    QLabel* noServerLabel() const { return noServer_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* writingButton() const { return writing_; }
    QLabel* writingLabel() const { return writingLabel_; }
    Spinner* spinner() const { return spinner_; }

private:
    void refresh();

    AppModel& model_;
    QString title_;
    QPushButton* start_;
    QPushButton* writing_;
    Spinner* spinner_;
    QLabel* writingLabel_;
    QLabel* noServer_;
    Refresher* refresher_;
};

} // namespace qm
