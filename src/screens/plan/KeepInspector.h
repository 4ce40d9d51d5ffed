#pragma once

#include "plan/AIPlan.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace qm {

class InspectorScroll;

class AppModel;
class EmptyStateView;
class QA;
class Refresher;

// The inspector of the keep group: why the selected item is best left alone
// and a safer way to save space.
class KeepInspector : public QWidget {
    Q_OBJECT

public:
    explicit KeepInspector(AppModel& model, QWidget* parent = nullptr);

    // The selected keep item's id, looked up in the shown plan on every refresh.
    void setItemID(const std::optional<QString>& id);
    void refresh();

    bool isShowingItem() const;
    EmptyStateView* emptyState() const { return empty_; }
    QLabel* labelText() const { return label_; }
    QLabel* pathLabel() const { return path_; }
    QLabel* sizeLabel() const { return size_; }
    QA* alternative() const { return alternative_; }
    QPushButton* showButton() const { return show_; }

private:
    AppModel& model_;
    std::optional<QString> id_;
    std::optional<AIPlan::Keep> shown_;
    QStackedLayout* stack_;
    EmptyStateView* empty_;
    InspectorScroll* scroll_;
    QLabel* label_;
    QLabel* path_;
    QLabel* size_;
    QA* reason_;
    QA* alternative_;
    QPushButton* show_;
    Refresher* refresher_;
};

} // namespace qm
