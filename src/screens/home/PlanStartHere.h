#pragma once

#include "plan/AIPlan.h"

#include <QScrollArea>
#include <cstdint>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class AppModel;
class ClickableRow;
class ElidedLabel;
class QA;
class Refresher;

// Home's inspector once a personal plan exists: its headline, when it was
// written, what is ticked with the way to the ticked review, its warnings,
// the suggestions its checks left out, and the way into the plan. Shows
// nothing without a plan. The disclosure of left-out suggestions keeps its
// open or closed state for as long as the column lives.
class PlanStartHere : public QScrollArea {
    Q_OBJECT

public:
    explicit PlanStartHere(AppModel& model, QWidget* parent = nullptr);

    // "Ticked now": the ticked size and count, or "Nothing yet.".
    static QString tickedAnswer(qsizetype count, std::int64_t bytes);
    // The title of the left-out suggestions' disclosure.
    static QString droppedTitle(qsizetype count);
    // What a left-out suggestion is called: its title, its id without one.
    static QString droppedName(const AIPlan::Dropped& dropped);
    // The group "Open your plan" opens: the first with actions, else keep.
    static PlanGroup openGroup(const AIPlan& plan);

    QWidget* content() const { return content_; }
    ElidedLabel* headlineLabel() const { return headline_; }
    QLabel* writtenLabel() const { return written_; }
    QA* tickedBlock() const { return ticked_; }
    QPushButton* reviewButton() const { return review_; }
    // The warning boxes' texts, in plan order.
    QStringList warningTexts() const;
    // The disclosure's header: one checkable row, its title wrapping.
    ClickableRow* droppedToggle() const { return droppedToggle_; }
    ElidedLabel* droppedTitleLabel() const { return droppedTitle_; }
    QWidget* droppedBody() const { return droppedBody_; }
    QPushButton* openButton() const { return open_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillWarnings(const QList<AIPlan::Warning>& warnings);
    void fillDropped(const QList<AIPlan::Dropped>& dropped);

    AppModel& model_;
    QWidget* content_;
    ElidedLabel* headline_;
    QLabel* written_;
    QA* ticked_;
    QPushButton* review_;
    QVBoxLayout* warnings_;
    QList<AIPlan::Warning> shownWarnings_;
    QList<ElidedLabel*> warningLabels_;
    ClickableRow* droppedToggle_;
    QLabel* droppedArrow_;
    ElidedLabel* droppedTitle_;
    QWidget* droppedBody_;
    QVBoxLayout* droppedRows_;
    QList<AIPlan::Dropped> shownDropped_;
    QPushButton* open_;
    Refresher* refresher_;
};

} // namespace qm
