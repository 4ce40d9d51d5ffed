#pragma once

#include "plan/AIAction.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace qm {

class InspectorScroll;

class AppModel;
class EmptyStateView;
class EmptyTrashButton;
class PlanChip;
class QA;
class Refresher;
class RiskGlyph;
class ShowInFinderButton;

// The inspector of the plan group pane: what the selected action is, what
// would be lost, how it is cleaned, its tick (or why it can't be ticked) and
// the box of the actions done by hand. Plan texts are shown as plain text.
class PlanInspector : public QWidget {
    Q_OBJECT

public:
    explicit PlanInspector(AppModel& model, QWidget* parent = nullptr);

    // The selected action's id; the action is looked up in the shown plan on
    // every refresh, so one that left the plan shows the empty state.
    void setActionID(const std::optional<QString>& id);
    void refresh();
    // Where the open button looks a desktop id up (by default the folders
    // the model's environment names).
    void setApplicationFolders(const QStringList& folders) { applicationFolders_ = folders; }

    bool isShowingAction() const;
    EmptyStateView* emptyState() const { return empty_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* sizeLabel() const { return size_; }
    PlanChip* chip() const { return chip_; }
    QCheckBox* tickBox() const { return tickBox_; }
    QWidget* tickRow() const { return tickRow_; }
    QLabel* tickText() const { return tickText_; }
    QWidget* reasonRow() const { return reason_; }
    QWidget* adminNote() const { return admin_; }
    QWidget* emptyTrashBox() const { return trashBox_; }
    QWidget* reviewBox() const { return reviewBox_; }
    QWidget* openBox() const { return openBox_; }
    QPushButton* openButton() const { return openButton_; }
    QA* beforeAndAfter() const { return beforeAfter_; }
    QA* howCleaned() const { return how_; }

private:
    AppModel& model_;
    std::optional<QString> id_;
    std::optional<AIAction> shown_;
    std::optional<QStringList> applicationFolders_;
    QStackedLayout* stack_;
    EmptyStateView* empty_;
    InspectorScroll* scroll_;
    RiskGlyph* glyph_;
    QLabel* title_;
    QLabel* detail_;
    QLabel* size_;
    PlanChip* chip_;
    QWidget* reason_;
    QLabel* reasonText_;
    QWidget* tickRow_;
    QCheckBox* tickBox_;
    QLabel* tickText_;
    QWidget* trashBox_;
    EmptyTrashButton* emptyTrash_;
    QWidget* reviewBox_;
    QLabel* reviewHint_;
    QWidget* openBox_;
    QLabel* openText_;
    QVBoxLayout* steps_;
    QPushButton* openButton_;
    QWidget* admin_;
    QLabel* adminText_;
    QA* what_;
    QA* lose_;
    QA* beforeAfter_;
    QA* why_;
    QA* how_;
    ShowInFinderButton* show_;
    Refresher* refresher_;
};

} // namespace qm
