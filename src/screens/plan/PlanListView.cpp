/*
 * Builds the pane for one plan group and keeps it in step with the app model. The constructor
 * wires a ListPane with a PlanListModel and PlanRowDelegate, an inspector chosen by group, and the
 * ticked footer. It then has a Refresher call `refresh` whenever the plan, ticks, cleaned set,
 * search text or report changes. `refresh` rebuilds the rows only when their inputs changed
 * (`updateRows`), then pushes ticks, header texts and the empty-state texts, and re-targets the
 * inspector at the pane's selection. Tick clicks from the delegate or the space key go through
 * `toggleTick` to the model, and the result comes back through the same refresh.
 */
#include "screens/plan/PlanListView.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SearchRule.h"
#include "screens/plan/KeepInspector.h"
#include "screens/plan/PlanInspector.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanRowDelegate.h"
#include "screens/plan/PlanTexts.h"
#include "screens/plan/TickedFooter.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>

namespace qm {

namespace {
// Minimum, preferred and maximum width given to the pane's inspector column, shared by both
// inspector kinds.
constexpr int kInspectorMinimum = 300;
constexpr int kInspectorIdeal = 340;
constexpr int kInspectorMaximum = 440;
} // namespace

PlanListView::PlanListView(AppModel& model, PlanGroup group, QWidget* parent,
                           ScanButtonFactory scanButton)
    : QWidget(parent), model_(model), group_(group) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pane_ = new ListPane(this);
    layout->addWidget(pane_);

    pane_->header()->setGroup(group_.riskGroup());
    pane_->header()->setTitle(PlanTexts::groupLabel(group_));
    size_ = new QLabel;
    size_->setTextFormat(Qt::PlainText);
    QFont sizeFont = Theme::monospaced(Theme::TextStyle::Title3);
    sizeFont.setWeight(QFont::DemiBold);
    size_->setFont(sizeFont);
    pane_->header()->setTrailing(size_);

    rows_ = new PlanListModel(this);
    delegate_ = new PlanRowDelegate(this);
    // The pane maps between rows and ids through these two lambdas, so selection can follow an
    // action by id across row resets.
    list_ = pane_->makeList(rows_, delegate_,
                            {[this](int row) { return rows_->idAt(row); },
                             [this](const QString& id) { return rows_->rowOf(id); }});
    pane_->setSpaceToggle([this](int row) { toggleTick(row); });
    connect(delegate_, &PlanRowDelegate::tickToggled, this,
            [this](const QModelIndex& index) { toggleTick(index.row()); });

    if (scanButton)
        scanButton_ = scanButton(pane_->emptyState());
    // Default empty texts. `refresh` replaces them with the texts `PlanTexts::nothingLeft` picks
    // for the current plan.
    pane_->setNothingLeft(tr("Nothing left here"),
                          tr("Everything in this group was cleaned or left out."), scanButton_);

    // The keep group gets the keep inspector and every other group the plan inspector. Exactly one
    // of the two pointers is set, which `showInspected` relies on.
    if (group_ == PlanGroup::Keep) {
        keepInspector_ = new KeepInspector(model_);
        pane_->setInspector(keepInspector_, kInspectorMinimum, kInspectorIdeal, kInspectorMaximum);
    } else {
        planInspector_ = new PlanInspector(model_);
        pane_->setInspector(planInspector_, kInspectorMinimum, kInspectorIdeal, kInspectorMaximum);
    }
    footer_ = new TickedFooter(model_);
    pane_->setFooter(footer_);

    // The pane asks for the first row's id. Refreshing first makes the rows current before one is
    // picked, and an empty list gives no selection.
    pane_->setFirstRow([this]() -> std::optional<QString> {
        refresh();
        if (rows_->rowCount() == 0)
            return std::nullopt;
        return rows_->idAt(0);
    });
    connect(pane_, &ListPane::selectedIDChanged, this, &PlanListView::showInspected);

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::cleanedChanged);
    refresher_->watch(&model_, &AppModel::searchTextChanged);
    // The plan's home follows the report, and with it what can be ticked.
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresh();
}

void PlanListView::updateRows() {
    // Collects the inputs the rows depend on: plan presence, its action and keep lists, the
    // trimmed search and the plan home. A missing plan stands in as empty lists.
    const std::optional<AIPlan>& plan = model_.tessary().plan();
    const QString query = SearchRule::trimmedQuery(model_.searchText());
    const QString home = model_.planHome();
    const bool hasPlan = plan.has_value();
    const QList<AIAction> noActions;
    const QList<AIPlan::Keep> noKeep;
    const QList<AIAction>& actions = hasPlan ? plan->actions : noActions;
    const QList<AIPlan::Keep>& keep = hasPlan ? plan->keep : noKeep;
    // A tick leaves the plan as it was: the rows stay, only their ticks change.
    if (hasPlan == hadPlan_ && seenActions_.isSharedWith(actions) && seenKeep_.isSharedWith(keep) &&
        query == seenQuery_ && home == seenHome_ &&
        rows_->showsKeep() == (group_ == PlanGroup::Keep))
        return;
    // Remembers the inputs for the next comparison before building rows. Holding the lists also
    // keeps their shared data alive, so `isSharedWith` keeps meaning "the same plan lists".
    hadPlan_ = hasPlan;
    seenActions_ = actions;
    seenKeep_ = keep;
    seenQuery_ = query;
    seenHome_ = home;
    // Keep items are shown in full. The search is not applied to them.
    if (group_ == PlanGroup::Keep) {
        rows_->setKeep(keep);
        return;
    }
    // Tickability is asked of the model per visible action, in row order, so the flags line up
    // with the rows as `setActions` requires.
    const QList<AIAction> visible = PlanTexts::visibleActions(plan, group_, model_.searchText());
    QList<bool> tickable;
    tickable.reserve(visible.size());
    for (const AIAction& action : visible)
        tickable << model_.canTick(action);
    rows_->setActions(visible, tickable);
}

void PlanListView::refresh() {
    // Rows first, so that `setTicks` and the subtitle read the row set just built.
    updateRows();
    const QSet<QString>& ticks = model_.tessary().ticks();
    rows_->setTicks(ticks);

    const std::optional<AIPlan>& plan = model_.tessary().plan();
    pane_->header()->setSubtitle(
        PlanTexts::planSubtitle(group_, rows_->actions(), ticks, model_.platform()));
    // Shows the byte total of the group's plan actions, or zero bytes without a plan.
    size_->setText(formatByteCount(plan ? plan->bytesIn(group_) : 0));

    // The keep group always counts as having rows, so its pane never shows the nothing-left state.
    const bool rowsExist = group_ == PlanGroup::Keep || rows_->rowCount() > 0;
    const PlanTexts::NothingLeft nothing =
        PlanTexts::nothingLeft(plan, group_, model_.tessary().cleaned());
    pane_->setNothingTexts(nothing.title, nothing.text);
    // The search as typed: blanks alone still count as a search here.
    pane_->showRows(rowsExist, !model_.searchText().isEmpty());
    showInspected();
}

void PlanListView::showInspected() {
    if (planInspector_)
        planInspector_->setActionID(pane_->selectedID());
    if (keepInspector_)
        keepInspector_->setItemID(pane_->selectedID());
}

void PlanListView::toggleTick(int row) {
    // Ignores rows out of range and rows that can't be ticked. The delegate already drops clicks
    // on dimmed boxes, but the space key arrives here too.
    if (row < 0 || row >= rows_->rowCount() || !rows_->isTickable(row))
        return;
    model_.setTicked(rows_->actions().at(row), !rows_->isTicked(row));
    // Shown now, not on the next turn: the box answers the click at once.
    refresher_->flush();
}

QRect PlanListView::checkboxRect(int row) const {
    // Maps a model row to its on-screen rectangle, then applies the delegate's own checkbox
    // geometry, so the result matches where the box was painted.
    return PlanRowDelegate::checkboxRect(list_->visualRect(rows_->index(row)), list_);
}

} // namespace qm
