/*
 * Shows the cleanup history on two stacked pages: a placeholder while there are no records,
 * otherwise a column of header, a Trash banner for the newest record, a scan card and a scrolling
 * list with one section per record. refresh picks the page and whether the banner and scan card
 * show, then refreshSections matches sections to records by id, reusing built widgets, reordering
 * them and deleting those whose record is gone. A Refresher reruns refresh on history, Trash
 * error, scan, report and disk-access changes, while the Empty Trash button refreshes on its own
 * two signals.
 */
#include "screens/cleanup/HistoryView.h"

#include "app/AppModel.h"
#include "screens/cleanup/HistoryTexts.h"
#include "screens/main/DateTexts.h"
#include "screens/main/ElidedLabel.h"
#include "screens/main/EmptyStateView.h"
#include "screens/main/EmptyTrashAlert.h"
#include "screens/main/EmptyTrashButton.h"
#include "screens/main/PaneHeader.h"
#include "screens/main/Refresher.h"
#include "screens/main/ScanCard.h"
#include "screens/main/Symbols.h"
#include "screens/main/Theme.h"
#include "screens/main/TintedCard.h"
#include "support/ByteCount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qm {

namespace {

constexpr int kSymbolPx = 18;

// The pixmap is drawn for the parent's device pixel ratio, so the parent must already exist; the
// fixed size keeps layouts from stretching the symbol.
QLabel* symbolLabel(Symbols::Id id, const QColor& colour, int px, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(id, colour, px, parent->devicePixelRatioF()));
    label->setFixedSize(px, px);
    return label;
}

QLabel* sizeLabel(qint64 bytes, QWidget* parent) {
    auto* label = new QLabel(formatByteCount(bytes), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::monospaced(Theme::TextStyle::Body));
    return label;
}

// One entry: the outcome symbol, the name over the outcome line, the size.
QWidget* makeRow(const CleanupRecord::Entry& entry, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("historyRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 2, 12, 2);
    layout->setSpacing(10);
    const OutcomeRow look = outcomeRow(entry);
    layout->addWidget(symbolLabel(look.symbol, look.colour, kSymbolPx, row), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(entry.name, row);
    name->setObjectName(QStringLiteral("historyName"));
    auto* outcome = new ElidedLabel(look.text, row);
    outcome->setObjectName(QStringLiteral("historyOutcome"));
    outcome->setMaxLines(2);
    outcome->setFont(Theme::font(Theme::TextStyle::Caption));
    outcome->setTextColour(Theme::secondaryText());
    texts->addWidget(name);
    texts->addWidget(outcome);
    // The text column takes stretch 1, so the size stays at the right edge at its natural width.
    layout->addLayout(texts, 1);
    layout->addWidget(sizeLabel(entry.bytes, row), 0, Qt::AlignVCenter);
    return row;
}

} // namespace

HistoryView::HistoryView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    // The placeholder is added first and the content page second; refresh switches between them.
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
    auto* card = new TintedCard(Theme::blue(), 0.08, bannerBox_);
    card->setRadius(8);
    bannerMargins->addWidget(card);
    auto* banner = new QHBoxLayout(card);
    banner->setContentsMargins(10, 10, 10, 10);
    banner->setSpacing(10);
    banner->addWidget(symbolLabel(Symbols::Id::Trash, Theme::blue(), kSymbolPx, card), 0,
                      Qt::AlignVCenter);
    bannerText_ = new ElidedLabel(card);
    bannerText_->setMaxLines(2);
    banner->addWidget(bannerText_, 1, Qt::AlignVCenter);
    openTrash_ = new QPushButton(tr("Open the Trash"), card);
    // Opens the "files" folder inside the platform's Trash folder for the model's home, and does
    // nothing when the model has no desktop service.
    connect(openTrash_, &QPushButton::clicked, this, [this] {
        if (DesktopService* desktop = model_.desktop())
            desktop->openTrash(model_.platform().trashFolder(model_.home()) +
                               QStringLiteral("/files"));
    });
    banner->addWidget(openTrash_, 0, Qt::AlignVCenter);
    // The button receives callbacks rather than values, so each refresh reads emptying state and
    // Trash contents from the model at that moment.
    emptyTrash_ = new EmptyTrashButton({[this] { return model_.isEmptyingTrash(); },
                                        [this] { return model_.trashContents(); },
                                        [this] { model_.emptyTrash(); }},
                                       card);
    banner->addWidget(emptyTrash_, 0, Qt::AlignVCenter);
    column->addWidget(bannerBox_);

    scanCardBox_ = new QWidget(content_);
    auto* scanMargins = new QVBoxLayout(scanCardBox_);
    scanMargins->setContentsMargins(20, 0, 20, 8);
    scanCard_ = new ScanCard(model_, scanCardBox_);
    scanMargins->addWidget(scanCard_);
    column->addWidget(scanCardBox_);

    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listContent_ = new QWidget(scroll);
    listContent_->setObjectName(QStringLiteral("historyList"));
    sections_ = new QVBoxLayout(listContent_);
    sections_->setContentsMargins(20, 8, 20, 20);
    sections_->setSpacing(16);
    // The stretch sits after every section, because refreshSections inserts sections at indices
    // before it; the list thus stays at the top.
    sections_->addStretch(1);
    scroll->setWidget(listContent_);
    column->addWidget(scroll, 1);
    pages_->addWidget(content_);

    // Watches are set up only after every widget refresh touches exists, and refresh then runs
    // once by hand.
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::trashErrorChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    // These two signals refresh only the button, without rebuilding the view.
    connect(&model_, &AppModel::trashContentsChanged, emptyTrash_, &EmptyTrashButton::refresh);
    connect(&model_, &AppModel::isEmptyingTrashChanged, emptyTrash_, &EmptyTrashButton::refresh);
    refresh();
}

bool HistoryView::isShowingPlaceholder() const {
    return pages_->currentWidget() == placeholder_;
}

bool HistoryView::isBannerShown() const {
    // The banner and scan card count as shown only on the content page; on the placeholder page
    // their own hidden flags say nothing visible.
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
        // Sections are still reconciled with the empty history, so those of earlier records are
        // deleted.
        pages_->setCurrentWidget(placeholder_);
        refreshSections();
        return;
    }
    pages_->setCurrentWidget(content_);
    const CleanupRecord& newest = history.first();
    // The banner shows only when the newest record moved a positive byte count to the Trash.
    bannerBox_->setHidden(newest.trashedBytes() <= 0);
    bannerText_->setText(trashBannerText(newest, model_.trashError()));
    emptyTrash_->refresh();
    // Decided at drawing time; the card keeps its own text current.
    const bool scanCard = model_.scanProgress().has_value() ||
                          model_.freshness(model_.clock().now()).reason.has_value();
    // The card shows while a scan runs or while freshness gives a reason, for example a report too
    // old for the clock's current time.
    scanCardBox_->setHidden(!scanCard);
    refreshSections();
}

void HistoryView::refreshSections() {
    const QList<CleanupRecord>& history = model_.history();
    QHash<QUuid, QWidget*> kept;
    // Example: sections exist for records A and B, and the history is now C, A. C is built and
    // placed at 0, A is moved to 1, and B, left in sectionById_, is deleted.
    for (int index = 0; index < history.size(); ++index) {
        const CleanupRecord& record = history[index];
        QWidget* section = sectionById_.take(record.id);
        if (!section)
            section = makeSection(record);
        kept.insert(record.id, section);
        sections_->insertWidget(index, section); // moves a kept one into place
    }
    // What is left in sectionById_ belongs to records no longer in the history.
    for (QWidget* gone : std::as_const(sectionById_))
        delete gone;
    sectionById_ = std::move(kept);
}

// Built once per record id and then reused by refreshSections, so its date, figures and rows are
// those of the record when it was first seen.
QWidget* HistoryView::makeSection(const CleanupRecord& record) {
    auto* section = new QWidget(listContent_);
    section->setObjectName(QStringLiteral("recordSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    auto* date = new QLabel(abbreviatedDateTimeText(record.date), section);
    date->setObjectName(QStringLiteral("recordDate"));
    date->setTextFormat(Qt::PlainText);
    Theme::style(date, Theme::TextStyle::Subheadline, Theme::secondaryText());
    auto* figures = new QLabel(recordFiguresText(record), section);
    figures->setObjectName(QStringLiteral("recordFigures"));
    figures->setTextFormat(Qt::PlainText);
    figures->setFont(Theme::monospaced(Theme::TextStyle::Subheadline));
    figures->setStyleSheet(QString());
    header->addWidget(date);
    header->addStretch(1);
    header->addWidget(figures);
    layout->addLayout(header);

    // The inset list: the entries on one rounded card.
    auto* card = new TintedCard(Theme::primaryText(), 0.04, section);
    card->setRadius(8);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(4);
    // One row per entry, in the record's order, on a single rounded card.
    for (const CleanupRecord::Entry& entry : record.entries)
        rows->addWidget(makeRow(entry, card));
    layout->addWidget(card);
    return section;
}

} // namespace qm
