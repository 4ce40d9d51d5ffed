#pragma once

#include "screens/plan/TickedSummary.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;

namespace qm {

class AppModel;
class ConfirmPanel;
class EmptyStateView;
class ListPane;
class QA;
class Refresher;
class SectionedListDelegate;
class SectionedListModel;

// The last stop before ticked plan actions are carried out: every ticked
// action grouped by what happens to it, the apps asked to quit first, and
// the panel that sums up the consequences and holds the clean button. While
// apps are asked to quit the panel waits; while the cleanup runs it shows the
// progress. Whether the box is ticked is the pane's own state: a new pane
// starts unticked.
class TickedView : public QWidget {
    Q_OBJECT

public:
    explicit TickedView(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    // What the pane shows now, from the model.
    TickedSummary summary() const;
    bool understood() const { return understood_; }

    bool isShowingEmpty() const;
    EmptyStateView* emptyState() const { return empty_; }
    ListPane* pane() const { return pane_; }
    QListView* list() const { return list_; }
    SectionedListModel* rows() const { return rows_; }
    QPushButton* backButton() const { return back_; }
    ConfirmPanel* panel() const { return panel_; }
    QLabel* question() const { return question_; }
    QLabel* countLine() const { return countLine_; }
    // The question-and-answer blocks shown now, in order.
    QList<QA*> shownAnswers() const;
    QCheckBox* understoodBox() const { return understoodBox_; }
    QLabel* understoodLabel() const { return understoodLabel_; }
    QPushButton* cleanButton() const { return clean_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Where the "Untick" button of the action `id` lies in the list's viewport.
    QRect untickRect(const QString& id) const;

private:
    void goBack();
    void untick(const QString& id);

    AppModel& model_;
    bool understood_ = false;
    QStackedLayout* stack_;
    EmptyStateView* empty_;
    ListPane* pane_;
    QListView* list_;
    SectionedListModel* rows_;
    SectionedListDelegate* delegate_;
    QPushButton* back_;
    ConfirmPanel* panel_;
    QLabel* question_;
    QLabel* countLine_;
    QList<QA*> answers_;
    QWidget* understoodRow_;
    QCheckBox* understoodBox_;
    QLabel* understoodLabel_;
    QPushButton* clean_;
    QPushButton* cancel_;
    Refresher* refresher_;
};

} // namespace qm
