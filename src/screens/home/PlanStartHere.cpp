/*
 * Builds a scrolling inspector column for a personal plan and keeps it in step with the model. The
 * constructor lays out the column once: section title, headline, written line, ticked block with
 * its review button, a layout of warning boxes, a collapsible list of left-out suggestions, and
 * the open button. refresh, run by the Refresher on plan, tick and report changes and on every
 * show, hides the content without a plan and otherwise refills the texts; fillWarnings and
 * fillDropped rebuild their widgets only when the plan's lists differ from the ones last shown.
 * The two buttons only change the model's selection.
 */
#include "screens/home/PlanStartHere.h"

#include "app/AppModel.h"
#include "plan/HeadlineCheck.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/home/HomeView.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/SectionTitle.h"
#include "screens/panes/TintedCard.h"
#include "support/ByteCount.h"
#include "support/TimeTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

PlanStartHere::PlanStartHere(AppModel& model, QWidget* parent)
    : QScrollArea(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    // The page tracks the viewport's width and the horizontal bar is off, so long texts must wrap
    // in the column rather than scroll sideways.
    setWidgetResizable(true);
    // Its controls take the focus (and scroll it into view), not the area.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page has no parent yet; setWidget at the end hands it to the scroll area.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(page);
    pageLayout->addWidget(content_);
    // The stretch keeps the content at the top when it is shorter than the viewport.
    pageLayout->addStretch(1);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(tr("Your plan"), content_));

    // The headline may come from the plan: plain text, wrapped anywhere it must.
    headline_ = new ElidedLabel(content_);
    headline_->setMaxLines(0);
    headline_->setFont(Theme::font(Theme::TextStyle::Title3, QFont::DemiBold));
    column->addWidget(headline_);

    written_ = new QLabel(content_);
    written_->setTextFormat(Qt::PlainText);
    written_->setWordWrap(true);
    Theme::style(written_, Theme::TextStyle::Caption, Theme::secondaryText());
    column->addWidget(written_);

    ticked_ = new QA(tr("Ticked now"), QString(), content_);
    column->addWidget(ticked_);

    review_ = new QPushButton(tr("Review and clean"), content_);
    Theme::makeProminent(review_);
    // Without auto-default the button never turns into the default button that Return presses.
    review_->setAutoDefault(false);
    column->addWidget(review_, 0, Qt::AlignLeft);

    warnings_ = new QVBoxLayout;
    warnings_->setSpacing(12);
    column->addLayout(warnings_);

    auto* dropped = new QVBoxLayout;
    dropped->setSpacing(4);
    droppedToggle_ = new ClickableRow(content_);
    droppedToggle_->setCheckable(true);
    // Its title wraps in a narrow column, so the row's height follows its width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    droppedToggle_->setSizePolicy(policy);
    droppedToggle_->rowLayout()->setContentsMargins(0, 2, 0, 2);
    droppedToggle_->rowLayout()->setSpacing(6);
    droppedArrow_ = new QLabel(QStringLiteral("\u25B8"));
    droppedArrow_->setTextFormat(Qt::PlainText);
    Theme::style(droppedArrow_, Theme::TextStyle::Body, Theme::secondaryText());
    droppedToggle_->addWidget(droppedArrow_);
    // Only the arrow sits at the top: aligning the whole row layout would give
    // it one line's height and cut a wrapped title.
    droppedToggle_->rowLayout()->setAlignment(droppedArrow_, Qt::AlignTop);
    droppedTitle_ = new ElidedLabel;
    droppedTitle_->setMaxLines(0);
    droppedToggle_->addWidget(droppedTitle_, 1);
    dropped->addWidget(droppedToggle_);
    droppedBody_ = new QWidget(content_);
    droppedRows_ = new QVBoxLayout(droppedBody_);
    droppedRows_->setContentsMargins(0, 0, 0, 0);
    droppedRows_->setSpacing(6);
    droppedBody_->hide();
    dropped->addWidget(droppedBody_);
    column->addLayout(dropped);
    // Only this toggle changes the disclosure; fillDropped reads its checked state back, so the
    // user's choice survives refreshes.
    connect(droppedToggle_, &QAbstractButton::toggled, this, [this](bool open) {
        droppedArrow_->setText(open ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
        droppedBody_->setVisible(open);
    });

    open_ = new QPushButton(tr("Open your plan"), content_);
    open_->setAutoDefault(false);
    column->addWidget(open_, 0, Qt::AlignLeft);
    setWidget(page);

    // setSelection runs only when the selection differs, so a click on the current selection
    // changes nothing.
    connect(review_, &QPushButton::clicked, this, [this] {
        if (model_.selection() != SidebarItem::ticked())
            model_.setSelection(SidebarItem::ticked());
    });
    connect(open_, &QPushButton::clicked, this, [this] {
        // The plan is read at click time; if none exists then, the click does nothing.
        const std::optional<AIPlan>& plan = model_.tessary().plan();
        if (!plan)
            return;
        // The target group comes from openGroup, so a plan whose other groups are all empty opens
        // Keep.
        const SidebarItem target = SidebarItem::planGroup(openGroup(*plan));
        if (model_.selection() != target)
            model_.setSelection(target);
    });

    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresh();
}

QString PlanStartHere::tickedAnswer(qsizetype count, std::int64_t bytes) {
    // Any count below one gives "Nothing yet." whatever the bytes; a count of 3 gives the
    // formatted size, " in 3", then " items.", and a count of 1 the singular " item.".
    if (count < 1)
        return tr("Nothing yet.");
    return formatByteCount(bytes) + QStringLiteral(" in ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" item.") : QStringLiteral(" items."));
}

QString PlanStartHere::droppedTitle(qsizetype count) {
    // Only a count of exactly 1 takes the singular; 0 and 2 both read "suggestions".
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" suggestion") : QStringLiteral(" suggestions")) +
           QStringLiteral(" left out by Quillmoor's checks");
}

QString PlanStartHere::droppedName(const AIPlan::Dropped& dropped) {
    // An empty title falls back to the entry's id.
    return dropped.title.isEmpty() ? dropped.id : dropped.title;
}

PlanGroup PlanStartHere::openGroup(const AIPlan& plan) {
    // Groups are tried in allCases order with Keep skipped; the first with any action wins, and
    // only when every other group is empty does Keep come back.
    for (PlanGroup group : PlanGroup::allCases())
        if (group != PlanGroup::Keep && !plan.actionsIn(group).isEmpty())
            return group;
    return PlanGroup::Keep;
}

QStringList PlanStartHere::warningTexts() const {
    QStringList texts;
    // Reads the texts back from the labels fillWarnings built, so the order is the plan's.
    for (const ElidedLabel* label : warningLabels_)
        texts << label->text();
    return texts;
}

void PlanStartHere::refresh() {
    const std::optional<AIPlan>& plan = model_.tessary().plan();
    // Without a plan the whole content hides while the older texts stay in the hidden widgets.
    content_->setVisible(plan.has_value());
    if (!plan)
        return;

    const DiskSummary summary = HomeView::summaryOf(model_);
    // A null pointer stands for no report, so the headline check gets the plan even before any
    // scan.
    const ScanReport* report = model_.report() ? &*model_.report() : nullptr;
    headline_->setText(HeadlineCheck::checkedHeadline(*plan, summary.total, summary.free, report,
                                                      model_.planHome(), model_.platform()));

    // The line hides without a generation time; its text is only set when one exists, so a stale
    // text can linger hidden.
    written_->setVisible(plan->generatedAt.has_value());
    if (plan->generatedAt)
        written_->setText(QStringLiteral("Written ") +
                          relativeTimeText(*plan->generatedAt, model_.now()) +
                          QStringLiteral(" by AI, checked by Quillmoor."));

    const QList<AIAction> ticked = model_.tickedActions();
    ticked_->setAnswer(tickedAnswer(ticked.size(), model_.tickedBytes()));
    // The review button shows only while at least one action is ticked.
    review_->setVisible(!ticked.isEmpty());

    fillWarnings(plan->warnings);
    fillDropped(plan->dropped);
}

void PlanStartHere::fillWarnings(const QList<AIPlan::Warning>& warnings) {
    // An equal list with a matching label count keeps the existing boxes, so refreshes from ticks
    // or reports cost no rebuild.
    if (warnings == shownWarnings_ && warningLabels_.size() == warnings.size())
        return;
    shownWarnings_ = warnings;
    // takeAt(0) returns null once the layout is empty; deleting each item's widget takes its
    // children with it before the item itself goes.
    while (QLayoutItem* item = warnings_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    warningLabels_.clear();
    for (const AIPlan::Warning& warning : warnings) {
        auto* box = new TintedCard(Theme::amber(), 0.08, content_);
        box->setRadius(8);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        auto* symbol = new SymbolLabel(Symbols::Id::InfoFilled, Theme::amber(), 14, box);
        // The symbol sits at the top so it stays beside the first line when the message wraps.
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* text = new ElidedLabel(warning.message, box);
        text->setMaxLines(0);
        text->setFont(Theme::font(Theme::TextStyle::Callout));
        row->addWidget(text, 1);
        warnings_->addWidget(box);
        warningLabels_.append(text);
    }
}

void PlanStartHere::fillDropped(const QList<AIPlan::Dropped>& dropped) {
    // The header hides for an empty list; the body shows only when there are entries and the
    // toggle is checked.
    droppedToggle_->setVisible(!dropped.isEmpty());
    // Closed or open, the disclosure stays as the user left it.
    droppedBody_->setVisible(!dropped.isEmpty() && droppedToggle_->isChecked());
    if (dropped.isEmpty())
        return;
    // Title and accessible name are set on every refresh, before the rebuild check, so both always
    // match the current count.
    const QString title = droppedTitle(dropped.size());
    droppedTitle_->setText(title);
    droppedToggle_->setAccessibleName(title);
    // Rows are rebuilt only for a changed list or when none exist yet; an unchanged list keeps its
    // rows.
    if (dropped == shownDropped_ && !droppedRows_->isEmpty())
        return;
    shownDropped_ = dropped;
    while (QLayoutItem* item = droppedRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AIPlan::Dropped& entry : dropped) {
        // Each entry becomes a block of its name over its reason in a smaller, secondary-coloured
        // caption.
        auto* block = new QWidget(droppedBody_);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* name = new ElidedLabel(droppedName(entry), block);
        name->setMaxLines(0);
        lines->addWidget(name);
        auto* reason = new ElidedLabel(entry.reason, block);
        reason->setMaxLines(0);
        reason->setFont(Theme::font(Theme::TextStyle::Caption));
        reason->setTextColour(Theme::secondaryText());
        lines->addWidget(reason);
        droppedRows_->addWidget(block);
    }
}

void PlanStartHere::showEvent(QShowEvent* event) {
    // "Written …" moves with time: judged again whenever the column shows.
    refresh();
    QScrollArea::showEvent(event);
}

} // namespace qm
