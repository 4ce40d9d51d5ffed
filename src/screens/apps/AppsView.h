#pragma once

#include "scanning/ScanReport.h"
#include "screens/apps/AppIcons.h"
#include "screens/apps/AppInspector.h"

#include <QList>
#include <QWidget>
#include <optional>

class QListView;

namespace qm {

class AppListModel;
class AppModel;
class AppRowDelegate;
class ListPane;
class Refresher;

// The Apps pane: the apps of the last scan not uninstalled since, largest
// first, with their icons and last use, beside the app inspector. The
// window's search field narrows the list by the apps' shown names. The
// selected app's path is the pane's own state; nothing is stored. The
// inspector shows the selected app only while it is listed: an app hidden by
// a search leaves the inspector empty (nothing to uninstall unseen), and it
// comes back when the search lets it show again.
class AppsView : public QWidget {
    Q_OBJECT

public:
    AppsView(AppModel& model, AppInspector::LeftoversLookup lookup = {}, QWidget* parent = nullptr);

    // Reads the model again now (it also does so by itself on changes).
    void refresh();

    ListPane* pane() const { return pane_; }
    QListView* list() const { return list_; }
    AppListModel* rows() const { return rows_; }
    AppInspector* inspector() const { return inspector_; }
    AppIcons& icons() { return icons_; }
    // Selects the app at `path` as a click on its row does.
    void select(const QString& path);

private:
    std::optional<ScanReport::AppEntry> shownApp() const;

    AppModel& model_;
    AppIcons icons_;
    ListPane* pane_;
    QListView* list_;
    AppListModel* rows_;
    AppRowDelegate* delegate_;
    AppInspector* inspector_;
    Refresher* refresher_;
    // The apps the list shows now, the search applied.
    QList<ScanReport::AppEntry> listed_;
};

} // namespace qm
