/*
 * Assembles one cleanup pane on a ListPane: header text chosen from the list's group, a
 * CleanupListModel painted by CleanupRowDelegate, an item inspector and a picks footer. refresh
 * pushes items, search and picks from AppModel into the row model, in that order, then updates the
 * count label, which pane state is shown, and the inspector. A Refresher reruns refresh on plan,
 * pick and search changes. Picks from a click or Space go through togglePick to
 * AppModel::setPicked, not to the row model.
 */
#include "screens/cleanup/CleanupListView.h"

#include "app/AppModel.h"
#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupRowDelegate.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/cleanup/PicksFooter.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "support/ByteCount.h"
#include "support/CountedText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>

namespace qm {

namespace {

// A null title tells the constructor to use the group's own title instead.
struct HeaderText {
    const char* title;
    const char* subtitle;
};

// Fills `subtitle` and returns the fixed title only for the large files; for any group both fields
// are null, so the group supplies the title.
HeaderText headerText(const ListContent& content, const Platform& platform, QString& subtitle) {
    if (!content.group) {
        // The size in the text comes from ScanReport::kLargeFileBytes, so the subtitle follows
        // that threshold.
        subtitle = QStringLiteral("Files over ") + formatByteCount(ScanReport::kLargeFileBytes) +
                   QStringLiteral(" outside app data. Moved to the Trash when you clean.");
        return {"Large files", nullptr};
    }
    switch (RiskGroup::Case(*content.group)) {
    case RiskGroup::UsuallySafe:
        subtitle = QStringLiteral("Caches, logs and build files that apps make for themselves. "
                                  "Deleted for good when you clean.");
        break;
    case RiskGroup::Redownload:
        subtitle = QStringLiteral("Things you can download again: SDKs, simulators, AI models and "
                                  "installers. Moved to the Trash when you clean.");
        break;
    case RiskGroup::YourData:
        subtitle = QStringLiteral("Data that apps keep, such as emulators, archives and app files. "
                                  "Moved to the Trash when you clean.");
        break;
    case RiskGroup::Personal:
        subtitle = QStringLiteral("Backups, cloud folders, recordings and virtual machines. Moved "
                                  "to the Trash when you clean.");
        break;
    case RiskGroup::Unknown:
        subtitle =
            QStringLiteral("Folders that aren't in Quillmoor's list of known apps and files. "
                           "Moved to the Trash when you clean.");
        break;
    // The platform's kind chooses the examples; systemName is spliced into the sentence as the
    // platform gives it.
    case RiskGroup::Protected:
        // Linux has no such apps; its own protected places are named instead.
        subtitle = QStringLiteral("Space that ") + platform.systemName +
                   (platform.kind == Platform::Kind::MacOS
                        ? QStringLiteral(" and your apps need, such as the system, Photos, Mail "
                                         "and Messages.")
                        : QStringLiteral(" and your apps need, such as the system, mail, "
                                         "browser profiles and keyrings.")) +
                   QStringLiteral(" Quillmoor doesn't clean these.");
        break;
    }
    return {nullptr, nullptr};
}

} // namespace

CleanupListView::CleanupListView(AppModel& model, ListContent content, QWidget* parent,
                                 ScanButtonFactory scanButton)
    : QWidget(parent), model_(model), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pane_ = new ListPane(this);
    layout->addWidget(pane_);

    QString subtitle;
    // text.title is null only when a group is set, so the content_.group dereference below has a
    // value.
    const HeaderText text = headerText(content_, model_.platform(), subtitle);
    pane_->header()->setGroup(content_.group);
    pane_->header()->setTitle(text.title ? tr(text.title) : content_.group->title());
    pane_->header()->setSubtitle(subtitle);
    count_ = new QLabel;
    count_->setTextFormat(Qt::PlainText);
    Theme::style(count_, Theme::TextStyle::Body, Theme::secondaryText());
    pane_->header()->setTrailing(count_);

    rows_ = new CleanupListModel(this);
    delegate_ = new CleanupRowDelegate(this);
    // The two lambdas let the pane turn a row into an item id and an id back into a row; rowOf
    // gives -1 for an id the search hides.
    list_ = pane_->makeList(rows_, delegate_,
                            {[this](int row) { return rows_->itemAt(row).id; },
                             [this](const QString& id) { return rows_->rowOf(id); }});
    // Space on a row and a click on its box both end in togglePick.
    pane_->setSpaceToggle([this](int row) { togglePick(row); });
    connect(delegate_, &CleanupRowDelegate::pickToggled, this,
            [this](const QModelIndex& index) { togglePick(index.row()); });

    // Without a factory scanButton_ stays null, and the nothing-left state is given a null button.
    if (scanButton)
        scanButton_ = scanButton(pane_->emptyState());
    pane_->setNothingLeft(tr("Nothing here"), tr("Nothing left here from your last scan."),
                          scanButton_);

    inspector_ = new ItemInspector(model_);
    pane_->setInspector(inspector_, 280, 330, 440);
    footer_ = new PicksFooter(model_);
    pane_->setFooter(footer_);

    // The first-row callback refreshes before reading row 0, so the id comes from the current plan
    // and search; an empty list gives no row.
    pane_->setFirstRow([this]() -> std::optional<QString> {
        refresh();
        if (rows_->rowCount() == 0)
            return std::nullopt;
        return rows_->itemAt(0).id;
    });
    // The inspector follows the selected id, looked up in the current plan rather than in the row
    // model.
    connect(pane_, &ListPane::selectedIDChanged, this, [this] {
        const std::optional<QString>& id = pane_->selectedID();
        inspector_->setItem(id ? model_.plan().item(*id) : std::nullopt);
    });

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::searchTextChanged);
    refresh();
}

// Large files come straight from the plan. A group's items are recomputed with itemsIn only when
// plan.items no longer shares data with the cached copy; an empty cache is always recomputed, so
// the first call and an empty plan never rest on the sharing test.
const QList<CleanupItem>& CleanupListView::baseItems() {
    const CleanupPlan& plan = model_.plan();
    if (!content_.group)
        return plan.largeFiles;
    if (!planItems_.isSharedWith(plan.items) || planItems_.isEmpty()) {
        planItems_ = plan.items;
        groupItems_ = plan.itemsIn(*content_.group);
    }
    // Returning the cached list keeps its data shared, so setItems sees the same list and skips
    // refolding for an unchanged plan.
    return groupItems_;
}

void CleanupListView::refresh() {
    rows_->setItems(baseItems());
    // Items go in before the search and picks, so setPicks compares against rows built from the
    // current items.
    rows_->setSearchText(model_.searchText());
    rows_->setPicks(model_.picks());
    const int count = rows_->rowCount();
    count_->setText(countedText(count, u"item", u"items"));
    // The pane learns both whether any row is shown and whether a search is typed.
    pane_->showRows(count > 0, !model_.searchText().isEmpty());
    const std::optional<QString>& id = pane_->selectedID();
    // Read again even when the selection is unchanged, since a new plan may change the item behind
    // the same id.
    inspector_->setItem(id ? model_.plan().item(*id) : std::nullopt);
}

// Rows out of range are ignored, and manual items cannot be picked; the pick is flipped from what
// the row shows now.
void CleanupListView::togglePick(int row) {
    if (row < 0 || row >= rows_->rowCount())
        return;
    const CleanupItem& item = rows_->itemAt(row);
    if (item.disposal.isManual())
        return;
    model_.setPicked(item, !rows_->isPicked(row));
}

// Uses the delegate's own geometry, so this rectangle is exactly the one painted and hit-tested.
QRect CleanupListView::checkboxRect(int row) const {
    return CleanupRowDelegate::checkboxRect(list_->visualRect(rows_->index(row)), list_);
}

} // namespace qm
