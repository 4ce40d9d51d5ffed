#pragma once

#include "cleanup/CleanupItem.h"
#include "platform/Platform.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace qm {

class InspectorScroll;

class AppModel;
class EmptyStateView;
class EmptyTrashButton;
class PlanPreviewBox;
class Refresher;
class ShowInFinderButton;

// The inspector column of a cleanup list: the selected item's size, last
// change and how it is cleaned, its pick box, the Trash's own button when the
// item is the user's Trash, and "Never suggest this again". Its widgets are
// made once and updated in place.
class ItemInspector : public QWidget {
    Q_OBJECT

public:
    explicit ItemInspector(AppModel& model, QWidget* parent = nullptr);

    // The selected item, or none; the inspector keeps following the model.
    void setItem(const std::optional<CleanupItem>& item);
    const std::optional<CleanupItem>& item() const { return item_; }
    void refresh();

    // Whether `path` is the user's Trash folder as the scanner reports it.
    static bool isTrashPath(const QString& path, const Platform& platform, const QString& home);

    EmptyStateView* emptyState() const { return empty_; }
    bool isShowingItem() const;
    QLabel* nameLabel() const { return name_; }
    QLabel* detailLabel() const { return detail_; }
    QLabel* sizeLabel() const { return size_; }
    QWidget* lastChangedRow() const { return lastChanged_; }
    QLabel* lastChangedValue() const { return lastChangedValue_; }
    QWidget* reasonRow() const { return reason_; }
    QLabel* reasonLabel() const { return reasonText_; }
    QWidget* pickRow() const { return pick_; }
    QCheckBox* pickBox() const { return pickBox_; }
    QLabel* pickText() const { return pickText_; }
    QWidget* trashPart() const { return trash_; }
    EmptyTrashButton* emptyTrashButton() const { return emptyTrash_; }
    QLabel* trashErrorLabel() const { return trashError_; }
    QWidget* adminNote() const { return admin_; }
    QLabel* adminLabel() const { return adminText_; }
    // Holds the plan preview, shown while no personal plan exists.
    QWidget* previewPlace() const { return preview_; }
    PlanPreviewBox* previewBox() const { return previewBox_; }
    ShowInFinderButton* showButton() const { return show_; }
    QPushButton* neverSuggestButton() const { return never_; }

private:
    AppModel& model_;
    std::optional<CleanupItem> item_;
    QStackedLayout* stack_;
    EmptyStateView* empty_;
    InspectorScroll* scroll_;
    QLabel* name_;
    QLabel* detail_;
    QLabel* size_;
    QWidget* lastChanged_;
    QLabel* lastChangedValue_;
    QWidget* reason_;
    QLabel* reasonText_;
    QWidget* pick_;
    QCheckBox* pickBox_;
    QLabel* pickText_;
    QWidget* trash_;
    EmptyTrashButton* emptyTrash_;
    QLabel* trashError_;
    QWidget* admin_;
    QLabel* adminText_;
    QWidget* preview_;
    PlanPreviewBox* previewBox_;
    ShowInFinderButton* show_;
    QPushButton* never_;
    Refresher* refresher_;
};

} // namespace qm
