/*
 * Shows the cleanup history: a placeholder when there are no records, otherwise a page with a
 * header, a Trash banner, a scan card and a sectioned list of every record's entries. refresh runs
 * on watched model signals and picks the page. It shows the banner while trashBannerBytes is above
 * 0 and the scan card while a scan runs or freshness gives a reason, then rebuilds every section.
 * The list holds plain items from rowOf that a delegate draws.
 */
#include "screens/history/HistoryView.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/controls/ScanCard.h"
#include "screens/history/HistoryTexts.h"
#include "screens/panes/BannerCard.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/NoticeBar.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"
#include "support/ByteCount.h"
#include "support/TimeTexts.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qm {

namespace {

// One entry: the outcome symbol, the name over the outcome line (two lines,
// then cut), the size whatever the outcome.
SectionedListModel::Item rowOf(const CleanupRecord::Entry& entry) {
    // The outcome chooses the symbol, colour and detail line. The size shows even for entries that
    // failed.
    const OutcomeRow look = outcomeRow(entry);
    SectionedListModel::Item item;
    item.id = entry.itemID;
    item.title = entry.name;
    item.detail = look.text;
    item.detailLines = 2;
    item.symbol = look.symbol;
    item.symbolColour = look.colour;
    item.trailing = formatByteCount(entry.bytes);
    // History rows never carry a button.
    item.hasButton = false;
    return item;
}

} // namespace

HistoryView::HistoryView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    // Both pages sit in one stack, so exactly one of placeholder and content shows.
    pages_ = new QStackedLayout(this);
    placeholder_ = new EmptyStateView(Symbols::Id::Clock, tr("No cleanups yet"),
                                      tr("Each cleanup is listed here with what happened to "
                                         "every item."),
                                      this);
    pages_->addWidget(placeholder_);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PaneHeader(std::nullopt, tr("History"),
                             tr("What each cleanup did. Items in the Trash still use space until "
                                "you empty it."),
                             content_);
    column->addWidget(header_);

    // The Trash banner.
    bannerBox_ = new QWidget(content_);
    bannerBox_->setObjectName(QStringLiteral("trashBanner"));
    auto* bannerMargins = new QVBoxLayout(bannerBox_);
    bannerMargins->setContentsMargins(20, 0, 20, 8);
    auto* card = new BannerCard(Symbols::Id::Trash, Theme::blue(), 2, bannerBox_);
    bannerMargins->addWidget(card);
    // Borrows the card's own label, which refresh rewrites.
    bannerText_ = card->text();
    openTrash_ = new QPushButton(tr("Open the Trash"), card);
    connect(openTrash_, &QPushButton::clicked, this, [this] {
        // Opens the files subfolder of the platform's trash folder for the environment's home.
        // Without a desktop service nothing happens.
        DesktopService* desktop = model_.desktop();
        if (!desktop)
            return;
        // The answer may come after this screen has gone.
        desktop->openTrash(model_.platform().trashFolder(model_.environmentHome()) +
                               QStringLiteral("/files"),
                           [screen = QPointer<HistoryView>(this)](bool opened) {
                               // The outcome and the failure text go to NoticeBar for this screen.
                               if (screen)
                                   NoticeBar::report(screen, opened,
                                                     tr("Quillmoor couldn't open the Trash: no "
                                                        "program on this desktop opens folders."));
                           });
    });
    card->addButton(openTrash_);
    // The button reads its state and acts only through these three callbacks, all of which go to
    // the model.
    emptyTrash_ = new EmptyTrashButton({[this] { return model_.isEmptyingTrash(); },
                                        [this] { return model_.trashContents(); },
                                        [this] { model_.emptyTrash(); }},
                                       card);
    card->addButton(emptyTrash_);
    column->addWidget(bannerBox_);

    scanCardBox_ = new QWidget(content_);
    auto* scanMargins = new QVBoxLayout(scanCardBox_);
    scanMargins->setContentsMargins(20, 0, 20, 8);
    // The card refreshes itself; this view only decides whether its box shows.
    scanCard_ = new ScanCard(model_, scanCardBox_);
    scanMargins->addWidget(scanCard_);
    column->addWidget(scanCardBox_);

    // The records: one section each, no widget per entry (a cleanup may hold
    // thousands), no selection.
    auto* inset = new QWidget(content_);
    auto* insetMargins = new QVBoxLayout(inset);
    insetMargins->setContentsMargins(20, 0, 20, 0);
    list_ = new QListView(inset);
    list_->setObjectName(QStringLiteral("historyList"));
    // A row grows only when its outcome line wraps, at the list's width.
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The page's own background behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    // The model and the delegate are parented to the list, so Qt deletes them along with it.
    rows_ = new SectionedListModel(list_);
    delegate_ = new SectionedListDelegate(QString(), list_);
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    insetMargins->addWidget(list_);
    column->addWidget(inset, 1);
    pages_->addWidget(content_);

    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::trashErrorChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    // Trash changes reach the empty button directly and also through refresh, which recomputes the
    // banner.
    connect(&model_, &AppModel::trashContentsChanged, emptyTrash_, &EmptyTrashButton::refresh);
    refresher_->watch(&model_, &AppModel::trashContentsChanged);
    // Changes to the emptying state refresh only the button; the banner waits for the next watched
    // signal.
    connect(&model_, &AppModel::isEmptyingTrashChanged, emptyTrash_, &EmptyTrashButton::refresh);
    refresh();
}

bool HistoryView::isShowingPlaceholder() const {
    // Judged by the stack's current page rather than by widget visibility, so it works before the
    // view is shown.
    return pages_->currentWidget() == placeholder_;
}

bool HistoryView::isBannerShown() const {
    // Uses isHidden on the boxes for the same reason. The placeholder page means neither box is
    // shown.
    return !isShowingPlaceholder() && !bannerBox_->isHidden();
}

bool HistoryView::isScanCardShown() const {
    return !isShowingPlaceholder() && !scanCardBox_->isHidden();
}

QString HistoryView::bannerText() const {
    return bannerText_->text();
}

void HistoryView::refresh() {
    const QList<CleanupRecord>& history = model_.history();
    if (history.isEmpty()) {
        pages_->setCurrentWidget(placeholder_);
        // The sections are still rebuilt, so the list drops records that left the history.
        refreshSections();
        return;
    }
    pages_->setCurrentWidget(content_);
    // The first record in the history counts as the newest.
    const CleanupRecord& newest = history.first();
    const std::optional<TrashService::Contents>& trash = model_.trashContents();
    // An empty Trash offers nothing, whatever its files' blocks come to.
    std::optional<qint64> measured;
    if (trash)
        measured = trash->items > 0 ? trash->bytes : 0;
    // Hidden at 0. With no measurement, the newest record's trashed bytes decide.
    bannerBox_->setHidden(trashBannerBytes(newest, measured) <= 0);
    bannerText_->setText(trashBannerText(newest, model_.trashError(), measured));
    emptyTrash_->refresh();
    // Decided at drawing time; the card keeps its own text current.
    const bool scanCard = model_.scanProgress().has_value() ||
                          model_.freshness(model_.clock().now()).reason.has_value();
    // Shown while a scan runs or while the shown scan has any reason to be repeated; the card
    // itself chooses the wording.
    scanCardBox_->setHidden(!scanCard);
    refreshSections();
}

void HistoryView::refreshSections() {
    QList<SectionedListModel::Section> sections;
    for (const CleanupRecord& record : model_.history()) {
        SectionedListModel::Section section;
        // One section per record, in history order, titled by the record's date and trailed by its
        // figures.
        section.title = abbreviatedDateTimeText(record.date);
        section.trailing = recordFiguresText(record);
        for (const CleanupRecord::Entry& entry : record.entries)
            section.items << rowOf(entry);
        sections << std::move(section);
    }
    // Equal sections change nothing: the list keeps its scroll position.
    rows_->setSections(sections);
}

} // namespace qm
