#pragma once

#include "plan/Redaction.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QWidget;

namespace qm {

class AppModel;
class ElidedLabel;
class NoticeBar;
class Refresher;
class Spinner;
class Switch;

// Shown before a plan is written: what leaves the computer and what never
// does, examples of replaced names, the two privacy settings, and the button
// that sends the summary. It only mirrors the model's plan state.
//
// A host shows it window-modal while `showingWhatsSent` is true (open(), not
// exec()) and sets that flag false on finished(): "Not now" and Escape only
// close the dialog. Send never closes it; the model lowers the flag.
class WhatsSentSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 720;

    explicit WhatsSentSheet(AppModel& model, QWidget* parent = nullptr);

    // The sentence under the examples, counting what the summary replaced.
    static QString replacedSummary(const Redaction& redaction);
    // The first "What's sent" entry under this setting.
    static QString firstSentEntry(bool replaceFileNames);

    // Reads the model again now rather than on the next turn of the loop.
    void refreshNow();

    QPushButton* sendButton() const { return send_; }
    QPushButton* notNowButton() const { return notNow_; }
    QPushButton* showEverythingButton() const { return showEverything_; }
    // What the sheet has to say, such as a summary no program could open.
    NoticeBar* notice() const { return notice_; }
    Switch* replaceNamesSwitch() const { return replaceNames_; }
    Switch* askEachSwitch() const { return askEach_; }
    QString headingText() const;
    QString firstEntryText() const;
    bool isWaitingForSummary() const;
    // The example pairs on screen, in order.
    QList<QPair<QString, QString>> shownExamples() const;
    QString summaryText() const;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void fitHeight();
    void sendTapped();

    AppModel& model_;
    Refresher* refresher_;
    QLabel* heading_;
    QLabel* firstEntry_;
    Spinner* spinner_;
    QWidget* grid_;
    QList<QPair<QWidget*, QWidget*>> exampleCells_;
    QList<QPair<ElidedLabel*, ElidedLabel*>> exampleTexts_;
    QLabel* summary_;
    Switch* replaceNames_;
    Switch* askEach_;
    QPushButton* notNow_;
    QPushButton* showEverything_;
    QPushButton* send_;
    NoticeBar* notice_;
};

} // namespace qm
