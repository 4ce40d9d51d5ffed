/*
 * Builds the ticked review pane: a stacked layout switches between an empty state and a list pane
 * whose inspector is a confirm panel. Each refresh makes a fresh TickedSummary from the model,
 * rebuilds the three list sections, fills the answer slots and puts the panel in one of three
 * states: progress while cleaning, waiting while apps quit, otherwise the confirmation with the
 * box and the clean button. The Refresher calls refresh when the watched plan, tick, quitting,
 * cleaning or report signals fire. The understood flag belongs to the view alone: the checkbox
 * sets it, and each refresh reads it to enable the clean button.
 */
#include "screens/plan/TickedView.h"

#include "app/AppModel.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"
#include "screens/plan/PlanTexts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>

namespace qm {

namespace {

// As many as the panel can ask: quit, password, Trash, for good, Docker, checks.
constexpr int kAnswerSlots = 6;

// The row keeps the action's id, so untick and untickRect can find the action and its row again by
// that id.
SectionedListModel::Item rowOf(const AIAction& action) {
    SectionedListModel::Item row;
    row.id = action.id;
    row.title = action.title;
    row.detail = action.sideEffects;
    row.glyph = action.group.riskGroup();
    row.label = action.kindLabel();
    row.trailing = PlanTexts::rowSize(action.bytes);
    return row;
}

} // namespace

// The empty view is added to the stack first and the list pane after it; refresh chooses between
// them with setCurrentWidget.
TickedView::TickedView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    stack_ = new QStackedLayout(this);
    empty_ =
        new EmptyStateView(Symbols::Id::Checklist, tr("Nothing ticked"),
                           tr("Tick items in your plan, then come back here to clean them."), this);
    stack_->addWidget(empty_);

    pane_ = new ListPane(this);
    pane_->header()->setSubtitle(
        tr("Here is what happens to each item, and which apps are asked to quit first."));
    back_ = new QPushButton(tr("Back to your plan"));
    pane_->header()->setTrailing(back_);
    connect(back_, &QPushButton::clicked, this, &TickedView::goBack);

    rows_ = new SectionedListModel(this);
    delegate_ = new SectionedListDelegate(tr("Untick"), this);
    list_ = pane_->makeList(rows_, delegate_);
    connect(delegate_, &SectionedListDelegate::buttonClicked, this, &TickedView::untick);

    panel_ = new ConfirmPanel;
    question_ = panel_->question();
    countLine_ = new QLabel(panel_);
    countLine_->setTextFormat(Qt::PlainText);
    countLine_->setWordWrap(true);
    Theme::style(countLine_, Theme::TextStyle::Body, Theme::secondaryText());
    panel_->parts()->addWidget(countLine_);
    // The answer blocks are made once, here; refresh only refills and hides them. An answer past
    // the sixth would have no slot and would not be shown.
    for (int i = 0; i < kAnswerSlots; ++i) {
        auto* answer = new QA(QString(), QString(), panel_);
        panel_->parts()->addWidget(answer);
        answers_ << answer;
    }

    // The box is made on the panel and then moved into its row, beside a wrapping label that takes
    // its text.
    understoodBox_ = new QCheckBox(panel_);
    {
        // A checkbox's own text does not wrap: the label beside it does.
        understoodRow_ = new QWidget(panel_);
        auto* row = new QHBoxLayout(understoodRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        understoodBox_->setParent(understoodRow_);
        row->addWidget(understoodBox_, 0, Qt::AlignTop);
        understoodLabel_ = new QLabel(understoodRow_);
        understoodLabel_->setTextFormat(Qt::PlainText);
        understoodLabel_->setWordWrap(true);
        // As the box's buddy, the label hands its mnemonic's focus to the box.
        understoodLabel_->setBuddy(understoodBox_);
        row->addWidget(understoodLabel_, 1);
        panel_->confirmArea()->addWidget(understoodRow_);
    }
    // A toggle stores the state and refreshes at once, so the clean button's enabled state follows
    // the box.
    connect(understoodBox_, &QCheckBox::toggled, this, [this](bool on) {
        understood_ = on;
        refresh();
    });
    clean_ = new QPushButton(panel_);
    Theme::makeProminent(clean_);
    Theme::makeLarge(clean_);
    panel_->confirmArea()->addWidget(clean_, 0, Qt::AlignLeft);
    connect(clean_, &QPushButton::clicked, this, [this] { model_.cleanTicked(); });
    cancel_ = new QPushButton(tr("Cancel"), panel_);
    panel_->confirmArea()->addWidget(cancel_, 0, Qt::AlignLeft);
    connect(cancel_, &QPushButton::clicked, this, &TickedView::goBack);

    pane_->setInspector(panel_, 300, 340, 440);
    stack_->addWidget(pane_);

    // Any of these signals leads to a refresh; refresh itself reads everything again, so it does
    // not matter which signal fired.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::quittingChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    // The report names the home the actions are judged in.
    refresher_->watch(&model_, &AppModel::reportChanged);
    // One refresh up front, so the pane is right before any signal arrives.
    refresh();
}

// Nothing is cached: every call builds the summary again from the model's current ticks, apps,
// home and platform.
TickedSummary TickedView::summary() const {
    return TickedSummary::make(model_.tickedActions(), model_.appsToQuitForTicked(),
                               model_.planHome(), model_.platform());
}

bool TickedView::isShowingEmpty() const {
    return stack_->currentWidget() == empty_;
}

QList<QA*> TickedView::shownAnswers() const {
    QList<QA*> shown;
    for (QA* answer : answers_)
        if (!answer->isHidden())
            shown << answer;
    return shown;
}

void TickedView::refresh() {
    const TickedSummary summary = this->summary();
    const std::optional<CleaningProgress>& cleaning = model_.cleaning();
    const QStringList& quitting = model_.tessary().quitting();
    // The empty state needs all three to be empty: a cleanup in progress or apps still quitting
    // keep the pane, even when nothing is ticked any more.
    if (summary.ticked.isEmpty() && !cleaning && quitting.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(pane_);
    pane_->header()->setTitle(summary.title());

    // All three sections are always set; the quit section gets its single note row only when some
    // app is asked to quit.
    SectionedListModel::Section forGood{summary.forGoodHeader(), {}};
    for (const AIAction& action : summary.forGood)
        forGood.items << rowOf(action);
    SectionedListModel::Section trash{summary.trashHeader(), {}};
    for (const AIAction& action : summary.trash)
        trash.items << rowOf(action);
    SectionedListModel::Section quit{tr("Asked to quit first"), {}};
    if (!summary.apps.isEmpty()) {
        SectionedListModel::Item note;
        note.title = summary.appsLine();
        note.note = true;
        quit.items << note;
    }
    rows_->setSections({forGood, trash, quit});

    question_->setText(summary.question());
    countLine_->setText(summary.countLine());
    const QList<TickedSummary::Answer> answers = summary.answers();
    // Slot i shows answer i. For example, with 4 answers slots 0 to 3 get new texts and are shown,
    // and slots 4 and 5 are hidden with their old texts left in them.
    for (int i = 0; i < answers_.size(); ++i) {
        QA* slot = answers_.at(i);
        if (i < answers.size()) {
            slot->setQuestion(answers.at(i).question);
            slot->setAnswer(answers.at(i).answer);
        }
        slot->setHidden(i >= answers.size());
    }

    // Cleaning comes before quitting, and quitting before confirmation. The early returns leave
    // the box and the clean button as the last confirmation refresh set them.
    if (cleaning) {
        panel_->showProgress(cleaning->done, cleaning->total,
                             TickedSummary::cleaningText(cleaning->done, cleaning->total));
        return;
    }
    if (!quitting.isEmpty()) {
        panel_->showWaiting(TickedSummary::waitingText(quitting));
        return;
    }
    panel_->showConfirm();
    // With no personal actions the box row is hidden and the clean button is enabled whatever the
    // box says; otherwise the button waits for understood_.
    understoodRow_->setVisible(summary.needsConfirmation());
    understoodLabel_->setText(summary.understandText());
    understoodBox_->setAccessibleName(summary.understandText());
    clean_->setText(Theme::buttonTitle(summary.cleanTitle()));
    clean_->setEnabled(!summary.needsConfirmation() || understood_);
}

// Both "Back to your plan" and "Cancel" come here, and the group is worked out again from the
// current ticks.
void TickedView::goBack() {
    model_.setSelection(SidebarItem::planGroup(summary().backGroup()));
}

// There may be no plan, and an id from the list may no longer name an action in it: in both cases
// nothing changes.
void TickedView::untick(const QString& id) {
    if (!model_.tessary().plan())
        return;
    if (const std::optional<AIAction> action = model_.tessary().plan()->action(id))
        // Refused by the model for an action that can't be ticked.
        model_.setTicked(*action, false);
}

// A row of -1 means the id is not in the list, and the answer is an empty rect. visualRect is in
// the list's viewport coordinates.
QRect TickedView::untickRect(const QString& id) const {
    const int row = rows_->rowOf(id);
    if (row < 0)
        return {};
    return delegate_->buttonRect(list_->visualRect(rows_->index(row)), list_);
}

} // namespace qm
