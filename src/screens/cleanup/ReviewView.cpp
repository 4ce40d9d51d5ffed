/*
 * Presents every pick before cleaning. It shows an empty view when there is nothing to show;
 * otherwise it shows a list pane whose rows are split into deleted-for-good and moved-to-Trash
 * sections, with a confirm panel as the inspector. totalsOf divides picks into safe and risky
 * shares and sums bytes by disposal, and refresh feeds those numbers into the panel's mix bar,
 * group rows, answers and buttons. While the model reports a cleaning run, the panel shows
 * progress instead of buttons. With risky picks present, the clean-all button waits for the
 * understood box to be ticked.
 */
#include "screens/cleanup/ReviewView.h"

#include "app/AppModel.h"
#include "screens/cleanup/DisposalLabel.h"
#include "screens/components/MixBar.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/panes/ConfirmPanel.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"
#include "support/ByteCount.h"
#include "support/Saturating.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>

namespace qm {

namespace {

// Only these two groups count as safe. Risk is decided separately through needsJudgment, so a
// group can be neither safe nor risky.
bool isSafe(RiskGroup group) {
    return group == RiskGroup::UsuallySafe || group == RiskGroup::Redownload;
}

// Running the item's own tool and deleting for good both count as gone for good.
bool isDeleted(const CleanupItem& item) {
    const auto kind = item.disposal.kind();
    return kind == CleanupItem::Disposal::Kind::RunTool ||
           kind == CleanupItem::Disposal::Kind::DeleteForGood;
}

bool isTrashed(const CleanupItem& item) {
    return item.disposal.kind() == CleanupItem::Disposal::Kind::MoveToTrash;
}

} // namespace

// Each pick lands in at most one of safe or risky, and its bytes are also counted by disposal
// independently, so a manual pick adds to neither disposal total. Example: a 2 GB usually-safe
// Trash move plus a 1 GB risky delete give safeBytes 2 GB, riskyBytes 1 GB, trashedBytes 2 GB and
// deletedBytes 1 GB. Sums go through saturatingAdd rather than plain addition.
ReviewView::Totals ReviewView::totalsOf(const QList<CleanupItem>& picks) {
    Totals totals;
    for (const CleanupItem& item : picks) {
        if (isSafe(item.group)) {
            totals.safePicks.append(item);
            totals.safeBytes = saturatingAdd(totals.safeBytes, item.bytes);
        } else if (item.group.needsJudgment()) {
            totals.riskyPicks.append(item);
            totals.riskyBytes = saturatingAdd(totals.riskyBytes, item.bytes);
        }
        if (isDeleted(item))
            totals.deletedBytes = saturatingAdd(totals.deletedBytes, item.bytes);
        if (isTrashed(item))
            totals.trashedBytes = saturatingAdd(totals.trashedBytes, item.bytes);
        if (item.needsAdmin)
            ++totals.adminCount;
    }
    return totals;
}

// Names the first three picks and counts the rest: five picks A to E give "A, B, C and 2 more",
// three give "A, B, C", and none give an empty string.
QString ReviewView::namesLine(const QList<CleanupItem>& picks) {
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, picks.size()); ++i)
        names << picks.at(i).name;
    QString line = names.join(QStringLiteral(", "));
    if (picks.size() > 3)
        line +=
            QStringLiteral(" and ") + QString::number(picks.size() - 3) + QStringLiteral(" more");
    return line;
}

// Builds an icon, a title over a names line, and a bytes figure. The names and bytes labels come
// back through the reference parameters for refresh to fill. symbol is an int cast back to
// Symbols::Id, and the row has no parent until the caller adds it to a layout.
QWidget* ReviewView::groupRow(const QColor& colour, int symbol, const QString& title,
                              QLabel*& names, QLabel*& bytes) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new SymbolLabel(Symbols::Id(symbol), colour, 16, row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    Theme::style(titleLabel, Theme::TextStyle::Body, QFont::Medium);
    column->addWidget(titleLabel);
    names = new QLabel(row);
    names->setTextFormat(Qt::PlainText);
    names->setWordWrap(true);
    Theme::style(names, Theme::TextStyle::Caption, Theme::secondaryText());
    column->addWidget(names);
    layout->addLayout(column, 1);
    bytes = new QLabel(row);
    bytes->setTextFormat(Qt::PlainText);
    bytes->setFont(Theme::monospaced(Theme::TextStyle::Body));
    layout->addWidget(bytes, 0, Qt::AlignTop);
    return row;
}

ReviewView::ReviewView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView(
        Symbols::Id::Checklist, tr("Nothing picked yet"),
        tr("Pick items in Cleanup or Large files, then come back here to clean them."), this);
    stack_->addWidget(empty_);

    pane_ = new ListPane(this);
    pane_->header()->setSubtitle(tr("What happens to each pick. Anything that could be yours goes "
                                    "to the Trash, so you can put it back."));
    back_ = new QPushButton(tr("Back to Cleanup"));
    pane_->header()->setTrailing(back_);
    // Returns to the group of the first pick, or to UsuallySafe when nothing is picked.
    connect(back_, &QPushButton::clicked, this, [this] {
        const QList<CleanupItem> picks = model_.pickedItems();
        model_.setSelection(SidebarItem::group(picks.isEmpty() ? RiskGroup(RiskGroup::UsuallySafe)
                                                               : picks.first().group));
    });

    rows_ = new SectionedListModel(this);
    delegate_ = new SectionedListDelegate(tr("Unpick"), this);
    list_ = pane_->makeList(rows_, delegate_);
    // The delegate's button reports the row's id, which unpick takes directly.
    connect(delegate_, &SectionedListDelegate::buttonClicked, this,
            [this](const QString& id) { model_.unpick(id); });

    // Made without a parent; setInspector below hands it to the pane's inspector column.
    panel_ = new ConfirmPanel;
    question_ = panel_->question();
    bar_ = new MixBar(panel_);
    bar_->setFixedHeight(10);
    panel_->parts()->addWidget(bar_);
    QWidget* safeRow = groupRow(Theme::green(), int(Symbols::Id::CheckCircleFilled),
                                tr("Usually safe or re-downloadable"), safeNames_, safeBytes_);
    panel_->parts()->addWidget(safeRow);
    riskyRow_ = groupRow(Theme::amber(), int(Symbols::Id::WarningFilled),
                         tr("Could delete your own files"), riskyNames_, riskyBytes_);
    panel_->parts()->addWidget(riskyRow_);
    whatHappens_ = new QA(tr("What happens"), QString(), panel_);
    panel_->parts()->addWidget(whatHappens_);
    password_ = new QA(tr("Your password"), QString(), panel_);
    panel_->parts()->addWidget(password_);

    understoodBox_ = new QCheckBox(panel_);
    // The accessible name doubles as the visible label text, so the two always read the same.
    understoodBox_->setAccessibleName(
        tr("I understand that items in the Trash are gone for good once I empty it."));
    {
        // A checkbox's own text does not wrap: the label beside it does.
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(understoodBox_, 0, Qt::AlignTop);
        auto* text = new QLabel(understoodBox_->accessibleName(), panel_);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setBuddy(understoodBox_);
        row->addWidget(text, 1);
        auto* holder = new QWidget(panel_);
        holder->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        panel_->confirmArea()->addWidget(holder);
    }
    // Keeps understood_ in step with the box and redraws, which enables clean all and hides the
    // hint once ticked.
    connect(understoodBox_, &QCheckBox::toggled, this, [this](bool on) {
        understood_ = on;
        refresh();
    });
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    cleanSafe_ = new QPushButton(panel_);
    Theme::makeProminent(cleanSafe_);
    Theme::makeLarge(cleanSafe_);
    cleanAll_ = new QPushButton(panel_);
    Theme::makeLarge(cleanAll_);
    buttons->addWidget(cleanSafe_, 0, Qt::AlignLeft);
    buttons->addWidget(cleanAll_, 0, Qt::AlignLeft);
    panel_->confirmArea()->addLayout(buttons);
    hint_ = new QLabel(tr("Clean all unlocks once you tick the box above."), panel_);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    Theme::style(hint_, Theme::TextStyle::Caption, Theme::secondaryText());
    panel_->confirmArea()->addWidget(hint_);
    clean_ = new QPushButton(panel_);
    Theme::makeProminent(clean_);
    Theme::makeLarge(clean_);
    panel_->confirmArea()->addWidget(clean_, 0, Qt::AlignLeft);
    // Only one set of buttons shows at a time: clean safe and clean all when a risky pick exists,
    // the single clean button otherwise. Clean all and clean both pass false.
    connect(cleanSafe_, &QPushButton::clicked, this, [this] { model_.cleanPicks(true); });
    connect(cleanAll_, &QPushButton::clicked, this, [this] { model_.cleanPicks(false); });
    connect(clean_, &QPushButton::clicked, this, [this] { model_.cleanPicks(false); });

    // The panel is kept between 300 and 440 pixels wide, ideally 340.
    pane_->setInspector(panel_, 300, 340, 440);
    stack_->addWidget(pane_);

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::cleaningChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::quittingChanged);
    refresh();
}

bool ReviewView::isShowingEmpty() const {
    return stack_->currentWidget() == empty_;
}

void ReviewView::refresh() {
    const QList<CleanupItem> picks = model_.pickedItems();
    const std::optional<CleaningProgress>& cleaning = model_.cleaning();
    // The empty view needs both no picks and no run, so a run that has already taken every pick
    // keeps its progress on screen.
    if (picks.isEmpty() && !cleaning) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(pane_);
    const Totals totals = totalsOf(picks);
    const qint64 pickedBytes = model_.pickedBytes();

    // For example "Picked: 1 item" or "Picked: 4 items".
    pane_->header()->setTitle(
        QStringLiteral("Picked: ") + QString::number(picks.size()) +
        (picks.size() == 1 ? QStringLiteral(" item") : QStringLiteral(" items")));

    // Only picks that need judgment carry a tag, shown in their group's title and risk colour.
    const auto rowOf = [](const CleanupItem& item) {
        SectionedListModel::Item row;
        row.id = item.id;
        row.title = item.name;
        row.detail = item.detail;
        row.glyph = item.group;
        if (item.group.needsJudgment()) {
            row.tag = item.group.title();
            row.tagColour = Theme::riskColor(item.group);
        }
        row.label = disposalLabel(item);
        row.trailing = formatByteCount(item.bytes);
        return row;
    };
    SectionedListModel::Section deleted{tr("Deleted for good"), {}};
    SectionedListModel::Section trashed{tr("Moved to the Trash"), {}};
    // Deleted rows come first, then trashed ones. A pick with any other disposal gets no row,
    // though it still counts in the title.
    for (const CleanupItem& item : picks) {
        if (isDeleted(item))
            deleted.items.append(rowOf(item));
        else if (isTrashed(item))
            trashed.items.append(rowOf(item));
    }
    rows_->setSections({deleted, trashed});
    // Narrower, a pick's name would give way to its tag and button.
    list_->setMinimumWidth(delegate_->minimumWidth(*rows_));

    // The question uses the model's own pickedBytes rather than summing the totals here.
    question_->setText(QStringLiteral("Clean ") + formatByteCount(pickedBytes) +
                       QStringLiteral("?"));
    QList<MixPart> parts;
    for (RiskGroup group : RiskGroup::allCases())
        parts.append(MixPart{group, model_.pickedBytesInGroup(group)});
    bar_->setParts(parts);
    safeNames_->setText(namesLine(totals.safePicks));
    safeBytes_->setText(formatByteCount(totals.safeBytes));
    // The risky row hides when there are no risky picks, but the safe row always shows, even when
    // empty.
    riskyRow_->setVisible(!totals.riskyPicks.isEmpty());
    riskyNames_->setText(namesLine(totals.riskyPicks));
    riskyBytes_->setText(formatByteCount(totals.riskyBytes));
    whatHappens_->setAnswer(
        QStringLiteral("Deleted for good: ") + formatByteCount(totals.deletedBytes) +
        QStringLiteral(", all of it rebuilt or downloaded again when needed. "
                       "To the Trash: ") +
        formatByteCount(totals.trashedBytes) + QStringLiteral(", freed when you empty the Trash."));
    // One admin pick reads "One pick is"; two read "2 picks are".
    password_->setVisible(totals.adminCount > 0);
    password_->setAnswer((totals.adminCount == 1
                              ? QStringLiteral("One pick is")
                              : QString::number(totals.adminCount) + QStringLiteral(" picks are")) +
                         QStringLiteral(" outside your home folder, so ") +
                         model_.platform().systemName +
                         QStringLiteral(" asks for your administrator password once."));

    // During a run the panel reads, for example, "Cleaning 2 of 5…", and the return leaves the
    // confirm controls as they were.
    if (cleaning) {
        panel_->showProgress(cleaning->done, cleaning->total,
                             QStringLiteral("Cleaning ") + QString::number(cleaning->done) +
                                 QStringLiteral(" of ") + QString::number(cleaning->total) +
                                 QStringLiteral("\u2026"));
        return;
    }
    panel_->showConfirm();
    // With risky picks the user chooses between clean safe and clean all, and clean all stays off
    // until the box is ticked. Without them, a single clean button shows.
    const bool risky = !totals.riskyPicks.isEmpty();
    understoodBox_->parentWidget()->setVisible(risky);
    cleanSafe_->setVisible(risky);
    cleanAll_->setVisible(risky);
    hint_->setVisible(risky && !understood_);
    clean_->setVisible(!risky);
    cleanSafe_->setText(QStringLiteral("Clean the safe ") + formatByteCount(totals.safeBytes));
    // Not while a ticked cleanup waits for apps to quit.
    const bool free = !model_.isCleaningBusy();
    // Clean safe also needs at least one safe pick.
    cleanSafe_->setEnabled(free && !totals.safePicks.isEmpty());
    cleanAll_->setText(QStringLiteral("Clean all ") + formatByteCount(pickedBytes));
    cleanAll_->setEnabled(free && understood_);
    clean_->setText(QStringLiteral("Clean ") + formatByteCount(pickedBytes));
    clean_->setEnabled(free);
}

// Gives the on-screen rectangle of a row's Unpick button; an id not among the rows gives an empty
// rectangle.
QRect ReviewView::unpickRect(const QString& id) const {
    const int row = rows_->rowOf(id);
    if (row < 0)
        return {};
    return delegate_->buttonRect(list_->visualRect(rows_->index(row)), list_);
}

} // namespace qm
