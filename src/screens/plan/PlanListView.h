#pragma once

#include "plan/AIPlan.h"
#include "plan/PlanGroup.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListView;

namespace qm {

class AppModel;
class KeepInspector;
class ListPane;
class PlanInspector;
class PlanListModel;
class PlanRowDelegate;
class Refresher;
class TickedFooter;

// The pane of one plan group: its header with the tick count and size, the
// group's actions narrowed by the window's search with a tick box per row
// (the keep group: the plan's keep items, never narrowed), the plan or keep
// inspector and the ticked footer. Nothing is cleaned here.
class PlanListView : public QWidget {
    Q_OBJECT

public:
    // Makes the scan button the empty group offers (the scan controls' own).
    using ScanButtonFactory = std::function<QWidget*(QWidget* parent)>;

    PlanListView(AppModel& model, PlanGroup group, QWidget* parent = nullptr,
                 ScanButtonFactory scanButton = {});

    // Reads the model again now (it also does so by itself on changes).
    void refresh();

    PlanGroup group() const { return group_; }
    ListPane* pane() const { return pane_; }
    QListView* list() const { return list_; }
    PlanListModel* rows() const { return rows_; }
    PlanRowDelegate* delegate() const { return delegate_; }
    QLabel* sizeLabel() const { return size_; }
    // The inspector of the group: the keep inspector for the keep group.
    PlanInspector* planInspector() const { return planInspector_; }
    KeepInspector* keepInspector() const { return keepInspector_; }
    TickedFooter* footer() const { return footer_; }
    QWidget* scanButton() const { return scanButton_; }
    // Where the checkbox of a shown row lies, in the list's viewport.
    QRect checkboxRect(int row) const;

private:
    void updateRows();
    void toggleTick(int row);
    void showInspected();

    AppModel& model_;
    PlanGroup group_;
    ListPane* pane_;
    QListView* list_;
    PlanListModel* rows_;
    PlanRowDelegate* delegate_;
    QLabel* size_;
    PlanInspector* planInspector_ = nullptr;
    KeepInspector* keepInspector_ = nullptr;
    TickedFooter* footer_;
    QWidget* scanButton_ = nullptr;
    Refresher* refresher_;
    // What the rows were made from, so a tick never remakes them.
    bool hadPlan_ = false;
    QList<AIAction> seenActions_;
    QList<AIPlan::Keep> seenKeep_;
    QString seenQuery_;
    QString seenHome_;
};

} // namespace qm
