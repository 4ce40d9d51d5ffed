#pragma once

#include "cleanup/CleanupItem.h"
#include "cleanup/RiskGroup.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListView;

namespace qm {

class AppModel;
class CleanupListModel;
class CleanupRowDelegate;
class ItemInspector;
class ListPane;
class PicksFooter;
class Refresher;

// Which list a cleanup pane shows: one risk group, or the large files.
struct ListContent {
    std::optional<RiskGroup> group; // none: the large files
    static ListContent ofGroup(RiskGroup group) { return {group}; }
    static ListContent largeFiles() { return {std::nullopt}; }
    bool operator==(const ListContent&) const = default;
};

// The pane of one cleanup list: its header, the items narrowed by the
// window's search with a pick box per row, the item inspector and the picks
// footer. Nothing is cleaned here.
class CleanupListView : public QWidget {
    Q_OBJECT

public:
    // Makes the scan button the empty list offers (the scan controls' own).
    using ScanButtonFactory = std::function<QWidget*(QWidget* parent)>;

    CleanupListView(AppModel& model, ListContent content, QWidget* parent = nullptr,
                    ScanButtonFactory scanButton = {});

    // Reads the model again now (it also does so by itself on changes).
    void refresh();

    const ListContent& content() const { return content_; }
    ListPane* pane() const { return pane_; }
    QListView* list() const { return list_; }
    CleanupListModel* rows() const { return rows_; }
    CleanupRowDelegate* delegate() const { return delegate_; }
    QLabel* countLabel() const { return count_; }
    ItemInspector* inspector() const { return inspector_; }
    PicksFooter* footer() const { return footer_; }
    QWidget* scanButton() const { return scanButton_; }
    // Where the checkbox of a shown row lies, in the list's viewport.
    QRect checkboxRect(int row) const;

private:
    const QList<CleanupItem>& baseItems();
    void togglePick(int row);

    AppModel& model_;
    ListContent content_;
    ListPane* pane_;
    QListView* list_;
    CleanupListModel* rows_;
    CleanupRowDelegate* delegate_;
    QLabel* count_;
    ItemInspector* inspector_;
    PicksFooter* footer_;
    QWidget* scanButton_ = nullptr;
    Refresher* refresher_;
    // The group's items, made again only when the plan's list changes.
    QList<CleanupItem> planItems_;
    QList<CleanupItem> groupItems_;
};

} // namespace qm
