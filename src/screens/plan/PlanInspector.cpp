/*
 * Shows one action of the current plan. The constructor builds every possible section once inside
 * an InspectorScroll. refresh then finds the action by id, fills the header, and shows or hides
 * sections according to the operation kind (command, review or open) and the cleanup item, which
 * may be manual, tickable or need admin rights. setActionID triggers refresh, and a Refresher
 * repeats it when the plan, the ticks or the report change. shown_ keeps the found action, which
 * the tick box and open button handlers read later.
 */
#include "screens/plan/PlanInspector.h"

#include "app/AppModel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/InspectorHeader.h"
#include "screens/panes/InspectorScroll.h"
#include "screens/panes/NoticeBar.h"
#include "screens/plan/OpenTarget.h"
#include "screens/plan/PlanChip.h"
#include "screens/plan/PlanTexts.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace qm {

namespace {

// Returns a margin-free column container and hands its layout back through the reference, so the
// caller can fill it afterwards.
QWidget* box(QWidget* parent, int spacing, QVBoxLayout*& layout) {
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

PlanInspector::PlanInspector(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView(
        Symbols::Id::InspectorEmpty, tr("Nothing selected"),
        tr("Select a row to see what it is, what you'd lose and why it's suggested."), this);
    stack_->addWidget(empty_);

    scroll_ = new InspectorScroll(this);
    QWidget* content = scroll_->widget();
    QVBoxLayout* column = scroll_->column();

    glyph_ = new RiskGlyph(RiskGroup::UsuallySafe, 24, content);
    auto* header = new InspectorHeader(glyph_, {}, content);
    title_ = header->titleLabel();
    detail_ = header->captionLabel();
    size_ = header->sizeLabel();
    // A starting group; refresh sets the real one before the page is ever shown.
    chip_ = new PlanChip(PlanGroup::Safe, content);
    header->addBesideSize(chip_);
    column->addWidget(header);

    reason_ = symbolRow(content, Symbols::Id::Info, Theme::secondaryText(), reasonText_);
    Theme::style(reasonText_, Theme::TextStyle::Body, Theme::secondaryText());
    column->addWidget(reason_);

    tickRow_ = new QWidget(content);
    {
        auto* row = new QHBoxLayout(tickRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        tickBox_ = new QCheckBox(tickRow_);
        row->addWidget(tickBox_, 0, Qt::AlignTop);
        // The one label with markup: the bold word is ours, the rest is escaped.
        tickText_ = new QLabel(tickRow_);
        tickText_->setTextFormat(Qt::RichText);
        tickText_->setWordWrap(true);
        row->addWidget(tickText_, 1);
    }
    // refresh reads the tick back from the model, so the box and its bold status word show what
    // the model holds after setTicked.
    connect(tickBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (shown_)
            model_.setTicked(*shown_, checked);
        refresh();
    });
    column->addWidget(tickRow_);

    // Reused: each box() call below points it at the new box's column.
    QVBoxLayout* layout = nullptr;
    trashBox_ = box(content, 6, layout);
    auto* trashText = plainLabel(trashBox_);
    trashText->setText(
        tr("Emptying the Trash deletes everything in it for good, so it's never part of a "
           "cleanup."));
    layout->addWidget(trashText);
    emptyTrash_ = new EmptyTrashButton(model_, trashBox_);
    layout->addWidget(emptyTrash_, 0, Qt::AlignLeft);
    column->addWidget(trashBox_);

    reviewBox_ = box(content, 6, layout);
    QLabel* reviewText = nullptr;
    // symbolRow sets reviewText through its reference argument, which the next line needs.
    layout->addWidget(symbolRow(reviewBox_, Symbols::Id::Eye, Theme::secondaryText(), reviewText));
    reviewText->setText(tr("Quillmoor doesn't remove these. Look at them first, then decide."));
    reviewHint_ = plainLabel(reviewBox_);
    Theme::style(reviewHint_, Theme::TextStyle::Body, Theme::secondaryText());
    layout->addWidget(reviewHint_);
    column->addWidget(reviewBox_);

    openBox_ = box(content, 8, layout);
    openText_ = plainLabel(openBox_);
    layout->addWidget(openText_);
    // Step rows are rebuilt on every refresh, so they live in their own layout inside the open
    // box.
    steps_ = new QVBoxLayout;
    steps_->setSpacing(8);
    layout->addLayout(steps_);
    openButton_ = new QPushButton(openBox_);
    connect(openButton_, &QPushButton::clicked, this, [this] {
        if (!shown_)
            return;
        // Only open operations act. applicationFolders_, when set, takes the place of the model's
        // folders.
        if (const auto* open = shown_->operation.as<AIAction::Operation::Open>())
            OpenTarget::open(open->target, *model_.desktop(),
                             applicationFolders_.value_or(model_.applicationFolders()));
    });
    layout->addWidget(openButton_, 0, Qt::AlignLeft);
    column->addWidget(openBox_);

    admin_ = symbolRow(content, Symbols::Id::Key, Theme::secondaryText(), adminText_);
    Theme::style(adminText_, Theme::TextStyle::Callout, Theme::secondaryText());
    column->addWidget(admin_);

    what_ = new QA(tr("What it is"), {}, content);
    lose_ = new QA(tr("What you'd lose"), {}, content);
    beforeAfter_ = new QA(tr("Before and after"), {}, content);
    why_ = new QA(tr("Why it's suggested"), {}, content);
    how_ = new QA(tr("How it's cleaned"), {}, content);
    for (QA* qa : {what_, lose_, beforeAfter_, why_, how_})
        column->addWidget(qa);

    show_ = new ShowInFinderButton(
        model_.platform(), *model_.desktop(), [this] { return model_.planHome(); }, {}, content);
    column->addWidget(show_, 0, Qt::AlignLeft);
    connect(show_, &ShowInFinderButton::answered, this, [this](bool shown) {
        NoticeBar::report(this, shown, ShowInFinderButton::failureText());
    });
    column->addStretch(1);
    stack_->addWidget(scroll_);

    // Plan, tick and report changes all rerun refresh, which rebuilds the page from the model.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresh();
}

bool PlanInspector::isShowingAction() const {
    return stack_->currentWidget() == scroll_;
}

void PlanInspector::setActionID(const std::optional<QString>& id) {
    if (id == id_)
        return;
    id_ = id;
    refresh();
}

void PlanInspector::refresh() {
    const std::optional<AIPlan>& plan = model_.tessary().plan();
    // No id or no plan leaves shown_ empty, which selects the empty state.
    shown_ = id_ && plan ? plan->action(*id_) : std::nullopt;
    if (!shown_) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    const AIAction& action = *shown_;
    const QString home = model_.planHome();
    const Platform& platform = model_.platform();

    glyph_->setGroup(action.group.riskGroup());
    title_->setText(action.title);
    detail_->setText(action.detail(home));
    // A missing size reads "Size unknown" rather than hiding the label.
    size_->setText(action.bytes ? formatByteCount(*action.bytes) : tr("Size unknown"));
    chip_->setGroup(action.group);

    // item is empty when the action yields no cleanup item for this home and platform. Then the
    // reason, the tick row, the admin note and the how section all stay hidden.
    const std::optional<CleanupItem> item = action.cleanupItem(home, platform);
    const auto* manual = item ? item->disposal.asManual() : nullptr;
    reason_->setVisible(manual != nullptr);
    reasonText_->setText(manual ? manual->reason : QString());
    // Three cases: a manual disposal shows its reason, any other cleanup item shows the tick row,
    // and no item shows neither.
    tickRow_->setVisible(item && !manual);
    if (item && !manual) {
        const bool ticked = model_.tessary().ticks().contains(action.id);
        tickBox_->setChecked(ticked);
        tickBox_->setAccessibleName(tr("Tick ") + action.title);
        // Both texts are HTML-escaped, so markup characters in them show as written; only the <b>
        // tags are literal. A ticked item reads "<b>Ticked.</b> " followed by the escaped
        // sentence.
        tickText_->setText(QStringLiteral("<b>") +
                           (ticked ? tr("Ticked.") : tr("Not ticked.")).toHtmlEscaped() +
                           QStringLiteral("</b> ") +
                           PlanTexts::operationSentence(action, platform).toHtmlEscaped());
    }

    const auto* command = action.operation.as<AIAction::Operation::Command>();
    // Only the command with this exact id shows the trash box.
    trashBox_->setVisible(command && command->id == QLatin1String("finder.empty_trash"));
    // isVisibleTo checks against this inspector, so the button still refreshes while the inspector
    // itself is hidden.
    if (trashBox_->isVisibleTo(this))
        emptyTrash_->refresh();

    const auto* review = action.operation.as<AIAction::Operation::Review>();
    reviewBox_->setVisible(review != nullptr);
    reviewHint_->setVisible(review && !review->hint.isEmpty());
    reviewHint_->setText(review ? review->hint : QString());

    const auto* open = action.operation.as<AIAction::Operation::Open>();
    openBox_->setVisible(open != nullptr);
    // Old step rows are deleted along with their layout items on every refresh, including when the
    // new action is not an open one, so no steps carry over.
    while (QLayoutItem* old = steps_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (open) {
        openText_->setText(PlanTexts::openSentence(action));
        for (int i = 0; i < open->steps.size(); ++i) {
            auto* row = new QWidget(openBox_);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(6);
            auto* number = plainLabel(row, false);
            // Numbering starts at 1: steps "Quit" and "Delete" show as "1." and "2.".
            number->setText(QString::number(i + 1) + u'.');
            Theme::style(number, Theme::TextStyle::Body, Theme::secondaryText());
            number->setFont(Theme::monospaced(Theme::TextStyle::Body));
            layout->addWidget(number, 0, Qt::AlignTop);
            auto* text = plainLabel(row);
            text->setText(open->steps.at(i));
            layout->addWidget(text, 1);
            steps_->addWidget(row);
        }
        // Doubling "&" keeps QPushButton from reading it as a mnemonic marker, so "Open A&B" shows
        // as written.
        openButton_->setText(
            PlanTexts::openButtonTitle(action).replace(u'&', QStringLiteral("&&")));
    }

    admin_->setVisible(item && item->needsAdmin);
    // The text is always set; only its visibility depends on the item.
    adminText_->setText(PlanTexts::adminNote(platform));

    what_->setAnswer(action.explanation);
    lose_->setAnswer(action.riskExplanation);
    beforeAfter_->setAnswer(PlanTexts::beforeAndAfterText(action));
    why_->setAnswer(action.evidence);
    std::optional<QString> toolText;
    // A "how it's cleaned" answer exists only for a non-manual item whose disposal runs a tool;
    // otherwise that section hides.
    if (item && !manual)
        if (const auto* tool = item->disposal.asRunTool())
            toolText = PlanTexts::toolText(*tool);
    how_->setVisible(toolText.has_value());
    how_->setAnswer(toolText.value_or(QString()));

    show_->setPaths(action.paths());
    // The page is switched to only after every section is filled.
    stack_->setCurrentWidget(scroll_);
}

} // namespace qm
