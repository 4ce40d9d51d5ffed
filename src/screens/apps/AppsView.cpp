/*
 * Builds the Apps screen: a list pane whose rows come from the model's visible apps filtered by
 * the search text, and an inspector beside it showing the selected app. refresh rebuilds the rows
 * and the listed apps, updates the header subtitle and pushes the selected app to the inspector.
 * It runs at construction, when the pane asks for its first row, and through a Refresher watching
 * the report, the uninstalled apps and the search text. Selection is keyed by app path rather than
 * row index.
 */
#include "screens/apps/AppsView.h"

#include "app/AppModel.h"
#include "screens/apps/AppListModel.h"
#include "screens/apps/AppRowDelegate.h"
#include "screens/apps/AppTexts.h"
#include "screens/components/Refresher.h"
#include "screens/components/RowPainting.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SearchRule.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QListView>

namespace qm {

AppsView::AppsView(AppModel& model, AppInspector::LeftoversLookup lookup, QWidget* parent)
    : QWidget(parent), model_(model), icons_(model.applicationFolders()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pane_ = new ListPane(this);
    layout->addWidget(pane_);
    pane_->header()->setTitle(tr("Apps"));

    rows_ = new AppListModel(this);
    delegate_ = new AppRowDelegate(this);
    // The two lambdas map a row to its app path, and a path back to its row (-1 when absent).
    list_ = pane_->makeList(rows_, delegate_,
                            {[this](int row) { return rows_->rows().at(row).path; },
                             [this](const QString& path) { return rows_->rowOf(path); }});

    inspector_ = new AppInspector(model_, icons_, std::move(lookup));
    pane_->setInspector(inspector_, 300, 340, 440);

    // Refreshes first so the first row named comes from the current apps; none when the list is
    // empty.
    pane_->setFirstRow([this]() -> std::optional<QString> {
        refresh();
        if (rows_->rows().isEmpty())
            return std::nullopt;
        return rows_->rows().first().path;
    });
    connect(pane_, &ListPane::selectedIDChanged, this, [this] { inspector_->setApp(shownApp()); });

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::uninstalledAppsChanged);
    refresher_->watch(&model_, &AppModel::searchTextChanged);
    // A new report may name other icons for the same paths.
    connect(&model_, &AppModel::reportChanged, this, [this] { icons_.clear(); });
    refresh();
}

void AppsView::refresh() {
    const QList<ScanReport::AppEntry> apps = model_.visibleApps();
    const QDateTime now = model_.now();
    const QString query = SearchRule::fold(SearchRule::trimmedQuery(model_.searchText()));
    QList<ScanReport::AppEntry> listed;
    QList<AppListModel::Row> rows;
    rows.reserve(apps.size());
    for (const ScanReport::AppEntry& app : apps) {
        // The name as the row shows it is what the search reads.
        const QString name = oneLine(AppTexts::shownName(app));
        if (!SearchRule::matches(SearchRule::fold(name), query))
            continue;
        listed << app;
        AppListModel::Row row;
        row.path = app.path;
        row.name = name;
        row.lastOpened = AppTexts::lastOpenedText(app.lastUsedDaysAgo, now);
        row.size = formatByteCount(app.bytes.value_or(0));
        row.appStore = app.appStore.value_or(false);
        row.icon = icons_.iconFor(app).row;
        rows << row;
    }
    rows_->setRows(std::move(rows));
    // listed_ keeps the entries behind the rows, in the same order, so shownApp can look the
    // selection up.
    listed_ = listed;
    pane_->header()->setSubtitle(AppTexts::subtitle(listed, model_.platform()));
    // Without a search an empty list stays a list: the header counts 0 and
    // the inspector shows no app. A search that leaves nothing says so.
    const bool searching = !model_.searchText().isEmpty();
    pane_->showRows(!listed.isEmpty() || !searching, searching);
    inspector_->setApp(shownApp());
}

std::optional<ScanReport::AppEntry> AppsView::shownApp() const {
    const std::optional<QString>& path = pane_->selectedID();
    if (!path)
        return std::nullopt;
    // A selected path that is no longer among the listed apps, e.g. one filtered out by the
    // search, shows no app.
    for (const ScanReport::AppEntry& app : listed_)
        if (app.path == *path)
            return app;
    return std::nullopt;
}

void AppsView::select(const QString& path) {
    const int row = rows_->rowOf(path);
    // An unknown path leaves the selection as it is.
    if (row >= 0)
        list_->selectionModel()->setCurrentIndex(rows_->index(row),
                                                 QItemSelectionModel::ClearAndSelect);
}

} // namespace qm
