/*
 * Shows one cleanup item beside a list. A stacked layout flips between an empty-state view and a
 * scrolling column of rows that are all built once in the constructor. setItem stores the
 * selection. refresh runs after that and whenever a watched model signal fires; it looks the item
 * up again in the model's current plan by id, then rewrites each row's text and visibility in
 * place. The pick box, the never-suggest button and the Show button write back to the model, and
 * the model's change signals bring the column up to date through refresh.
 */
#include "screens/cleanup/ItemInspector.h"

#include "app/AppModel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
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
#include "screens/plan/PlanPreviewBox.h"
#include "support/ByteCount.h"
#include "support/TimeTexts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace qm {

namespace {} // namespace

// The empty view is added to the stack first, so it is the current page until refresh finds an
// item to show.
ItemInspector::ItemInspector(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView(Symbols::Id::InspectorEmpty, tr("Nothing selected"),
                                tr("Select a row to see its size and when it last changed."), this);
    stack_->addWidget(empty_);

    scroll_ = new InspectorScroll(this);
    QWidget* content = scroll_->widget();
    QVBoxLayout* column = scroll_->column();

    // The header's title, caption and size labels are kept as fields, so refresh can rewrite them
    // without rebuilding the header.
    auto* header = new InspectorHeader(nullptr, {}, content);
    name_ = header->titleLabel();
    detail_ = header->captionLabel();
    size_ = header->sizeLabel();
    column->addWidget(header);

    lastChanged_ = new QWidget(content);
    {
        auto* row = new QHBoxLayout(lastChanged_);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(tr("Last changed"), lastChanged_);
        label->setTextFormat(Qt::PlainText);
        Theme::style(label, Theme::TextStyle::Body, Theme::secondaryText());
        row->addWidget(label);
        // Wraps rather than widen the column ("January 2024, more than a year ago").
        lastChangedValue_ = plainLabel(lastChanged_, true);
        row->addWidget(lastChangedValue_, 1);
    }
    column->addWidget(lastChanged_);

    reason_ = symbolRow(content, Symbols::Id::Info, Theme::secondaryText(), reasonText_);
    Theme::style(reasonText_, Theme::TextStyle::Body, Theme::secondaryText());
    column->addWidget(reason_);

    pick_ = new QWidget(content);
    {
        auto* row = new QHBoxLayout(pick_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        pickBox_ = new QCheckBox(pick_);
        row->addWidget(pickBox_, 0, Qt::AlignTop);
        // The one label with markup: the bold word is ours, the rest is escaped.
        pickText_ = new QLabel(pick_);
        pickText_->setTextFormat(Qt::RichText);
        pickText_->setWordWrap(true);
        row->addWidget(pickText_, 1);
    }
    // This listens to clicked, not toggled, because clicked fires only for the user's own click.
    // The setChecked call in refresh therefore does not echo back into the model. The stored
    // selection is what gets passed to setPicked.
    connect(pickBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (item_)
            model_.setPicked(*item_, checked);
    });
    column->addWidget(pick_);

    trash_ = new QWidget(content);
    {
        auto* part = new QVBoxLayout(trash_);
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(6);
        emptyTrash_ = new EmptyTrashButton(model_, trash_);
        part->addWidget(emptyTrash_, 0, Qt::AlignLeft);
        trashError_ = plainLabel(trash_);
        Theme::style(trashError_, Theme::TextStyle::Caption, Theme::secondaryText());
        part->addWidget(trashError_);
    }
    column->addWidget(trash_);

    admin_ = symbolRow(content, Symbols::Id::Key, Theme::secondaryText(), adminText_);
    Theme::style(adminText_, Theme::TextStyle::Callout, Theme::secondaryText());
    column->addWidget(admin_);

    preview_ = new QWidget(content);
    preview_->setLayout(new QVBoxLayout);
    preview_->layout()->setContentsMargins(0, 0, 0, 0);
    previewBox_ = new PlanPreviewBox(model_, preview_);
    preview_->layout()->addWidget(previewBox_);
    // Hidden until refresh decides; refresh shows it only while the tessary state has no plan.
    preview_->hide();
    column->addWidget(preview_);

    // Stacked: the column is too narrow for both side by side.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // The home folder is passed as a lambda rather than a value, so it is read when the button
    // calls it instead of being fixed at construction.
    show_ = new ShowInFinderButton(
        model_.platform(), *model_.desktop(), [this] { return model_.planHome(); }, {}, content);
    buttons->addWidget(show_, 0, Qt::AlignLeft);
    // The button reports success and failure alike; NoticeBar gets both, along with the button's
    // own failure text.
    connect(show_, &ShowInFinderButton::answered, this, [this](bool shown) {
        NoticeBar::report(this, shown, ShowInFinderButton::failureText());
    });
    never_ = new QPushButton(tr("Never suggest this again"), content);
    // Acts on the stored selection; with none set, the click does nothing.
    connect(never_, &QPushButton::clicked, this, [this] {
        if (item_)
            model_.ignore(*item_);
    });
    buttons->addWidget(never_, 0, Qt::AlignLeft);
    column->addLayout(buttons);
    column->addStretch(1);
    stack_->addWidget(scroll_);

    // Each of these signals leads back to refresh, so a change to picks, the plan, the Trash state
    // or the report redraws the column without the caller asking.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::trashErrorChanged);
    refresher_->watch(&model_, &AppModel::trashContentsChanged);
    refresher_->watch(&model_, &AppModel::isEmptyingTrashChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    // item_ is still empty here, so this first pass lands on the empty view.
    refresh();
}

// On macOS only the suffix counts and home is ignored: "/Users/a/.Trash" is true,
// "/Users/a/.Trash/x" is false, and an empty home still works. Elsewhere both strings must be
// non-empty, and the comparison runs on cleaned paths, so a trailing slash or "./" on either side
// does not stop a match.
bool ItemInspector::isTrashPath(const QString& path, const Platform& platform,
                                const QString& home) {
    if (platform.kind == Platform::Kind::MacOS)
        return path.endsWith(QStringLiteral("/.Trash"));
    if (path.isEmpty() || home.isEmpty())
        return false;
    return QDir::cleanPath(path) == QDir::cleanPath(platform.trashFolder(home));
}

// True while the item page, not the empty view, is the stack's current page.
bool ItemInspector::isShowingItem() const {
    return stack_->currentWidget() == scroll_;
}

void ItemInspector::setItem(const std::optional<CleanupItem>& item) {
    // Selecting an equal item again skips the redraw; a different item, or a move to none,
    // refreshes once.
    if (item == item_)
        return;
    item_ = item;
    refresh();
}

void ItemInspector::refresh() {
    // The item as the plan holds it now; one that left the plan shows nothing.
    std::optional<CleanupItem> current = item_ ? model_.plan().item(item_->id) : std::nullopt;
    if (!current) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    const CleanupItem& item = *current;
    name_->setText(item.name);
    detail_->setText(item.detail);
    size_->setText(formatByteCount(item.bytes));

    // When lastUsedText gives nothing, the whole row hides and the value label is cleared, so no
    // stale date stays behind it.
    const std::optional<QString> changed = lastUsedText(item.modifiedDaysAgo, model_.now());
    lastChanged_->setVisible(changed.has_value());
    lastChangedValue_->setText(changed.value_or(QString()));

    // A manual disposal shows only its reason; every other kind shows the pick row instead, so
    // exactly one of the two rows is visible.
    const auto* manual = item.disposal.asManual();
    reason_->setVisible(manual != nullptr);
    pick_->setVisible(manual == nullptr);
    if (manual) {
        reasonText_->setText(manual->reason);
    } else {
        // The box mirrors the model's picks by id, so a pick made elsewhere shows up here on the
        // next refresh.
        const bool picked = model_.picks().contains(item.id);
        pickBox_->setChecked(picked);
        pickBox_->setAccessibleName(tr("Pick ") + item.name);
        QString sentence;
        // MoveToTrash, and any kind other than the two named cases, falls to the default sentence.
        switch (item.disposal.kind()) {
        case CleanupItem::Disposal::Kind::RunTool:
            sentence = tr("Cleaned for good by its own tool when you clean.");
            break;
        case CleanupItem::Disposal::Kind::DeleteForGood:
            sentence = tr("Deleted for good when you clean.");
            break;
        default:
            sentence = tr("Goes to the Trash when you clean, so you can put it back until you "
                          "empty it.");
            break;
        }
        // Both translated parts are escaped before joining, so a translation holding "<" or "&"
        // shows as text inside the RichText label.
        pickText_->setText(QStringLiteral("<b>") +
                           (picked ? tr("Picked.") : tr("Not picked.")).toHtmlEscaped() +
                           QStringLiteral("</b> ") + sentence.toHtmlEscaped());
    }

    // Only the first path decides the Trash part. An item with no paths tests an empty string,
    // which is false off macOS and, lacking the suffix, false on macOS too.
    const QString firstPath = item.paths.isEmpty() ? QString() : item.paths.first();
    const bool isTrash = isTrashPath(firstPath, model_.platform(), model_.planHome());
    trash_->setVisible(isTrash);
    if (isTrash) {
        emptyTrash_->refresh();
        // With no Trash error in the model, the error label is both hidden and emptied.
        const std::optional<QString>& error = model_.trashError();
        trashError_->setVisible(error.has_value());
        trashError_->setText(error.value_or(QString()));
    }

    admin_->setVisible(item.needsAdmin);
    // The note is rebuilt on every refresh, whether shown or not, and names the platform from the
    // model.
    adminText_->setText(QStringLiteral("This is outside your home folder, so ") +
                        model_.platform().systemName +
                        QStringLiteral(" asks for your administrator password once when you "
                                       "clean."));

    // The preview row follows the tessary plan, not the item; the box still receives every item so
    // its contents are set before the row appears.
    preview_->setVisible(!model_.tessary().plan());
    previewBox_->setItem(item);

    show_->setPaths(item.paths);
    // Ignoring is offered only for an item with exactly one path; the Show button still gets all
    // of them.
    never_->setVisible(item.paths.size() == 1);
    // The page switches last, so every row is filled before the item page appears.
    stack_->setCurrentWidget(scroll_);
}

} // namespace qm
