/*
 * Builds Home. On the left is a scrolling column with the first-results card, the volume heading
 * and fullness badge, the storage bar and its legend, the scan card, and then either the plan
 * offer with the risk rows or the plan summary, followed by the "Worth a look" cards. On the right
 * are two inspector columns, only one of them visible. The risk rows and cards are built once, and
 * their labels and meters are kept in parallel lists. refresh() recomputes the same HomeRow lists
 * and writes into those widgets by index, while the legend is rebuilt from nothing on every pass.
 * The Refresher reruns refresh() on report, plan, uninstalled-app, first-results and tessary plan
 * changes.
 */
#include "screens/home/HomeView.h"

#include "app/AppModel.h"
#include "screens/components/ComponentGeometry.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Meter.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/StorageBar.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanCard.h"
#include "screens/home/FirstResultsCard.h"
#include "screens/home/PlanStartHere.h"
#include "screens/home/PlanSummary.h"
#include "screens/home/StartHere.h"
#include "screens/home/WrappingRow.h"
#include "screens/home/WritePlanCard.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/InspectorColumn.h"
#include "screens/panes/SectionTitle.h"
#include "screens/panes/VerticalScrollArea.h"
#include "support/ByteCount.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm {

namespace {

// A legend square: filled, or only outlined for free space.
class Swatch : public QWidget {
public:
    // The swatch is fixed at 10 by 10. An empty fill means an outline only, which the legend uses
    // for free space.
    explicit Swatch(std::optional<QColor> fill) : fill_(fill) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (fill_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*fill_);
            painter.drawRoundedRect(QRectF(rect()), 2, 2);
        } else {
            painter.setPen(QPen(Theme::tint(Theme::secondaryText(), 0.5), 1));
            painter.setBrush(Qt::NoBrush);
            // The rectangle is inset by half a pixel so the 1-pixel pen, which is centred on the
            // path, falls entirely inside the widget instead of half of it being clipped at the
            // edges.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
    }

private:
    std::optional<QColor> fill_;
};

QLabel* sizeLabel() {
    auto* label = plainLabel(QString());
    label->setFont(Theme::monospaced(Theme::TextStyle::Body));
    // A fixed width with right alignment lines the sizes up in one column across all rows.
    label->setFixedWidth(80);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The subtitle label is handed back through the reference parameter, so the caller can keep it and
// set its text later in refresh().
ClickableRow* rowButton(const QString& title, QLabel*& subtitle) {
    auto* row = new ClickableRow;
    row->rowLayout()->setContentsMargins(12, 8, 12, 8);
    row->rowLayout()->setSpacing(12);
    row->setRestingFill(Theme::tint(Theme::secondaryText(), 0.05), 8);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Both wrap rather than widen the pane at the window's narrowest.
    auto* titleLabel = plainLabel(title);
    titleLabel->setWordWrap(true);
    Theme::style(titleLabel, Theme::TextStyle::Body, QFont::Medium);
    subtitle = plainLabel(nullptr, true);
    Theme::style(subtitle, Theme::TextStyle::Caption, Theme::secondaryText());
    column->addWidget(titleLabel);
    column->addWidget(subtitle);
    row->addWidget(texts, 1);
    row->setAccessibleName(title);
    return row;
}

} // namespace

// refresh() gets its disk figures through this one call and uses that single copy for every figure
// of a pass.
DiskSummary HomeView::summaryOf(const AppModel& model) {
    return model.diskSummary();
}

HomeView::HomeView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    const Platform& platform = model_.platform();
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* scroll = new VerticalScrollArea;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    firstResults_ = new FirstResultsCard(model_);
    column->addWidget(firstResults_);

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    volume_ = plainLabel(QString());
    Theme::style(volume_, Theme::TextStyle::Title, QFont::DemiBold);
    freeSpace_ = new ElidedLabel;
    freeSpace_->setMaxLines(0);
    freeSpace_->setTextColour(Theme::secondaryText());
    names->addWidget(volume_);
    names->addWidget(freeSpace_);
    header->addLayout(names, 1);
    fullness_ = plainLabel(QString());
    Theme::style(fullness_, Theme::TextStyle::Callout, QFont::Medium);
    // The badge background is the secondary-text colour at alpha 31 out of 255, rounded with
    // padding to look like a pill.
    fullness_->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 31);"
                                            " border-radius: 11px; padding: 4px 10px; }")
                                 .arg(Theme::secondaryText().red())
                                 .arg(Theme::secondaryText().green())
                                 .arg(Theme::secondaryText().blue()));
    header->addWidget(fullness_, 0, Qt::AlignTop);
    column->addLayout(header);

    storage_ = new StorageBar;
    column->addWidget(storage_);
    // Wraps rather than widen the pane when its entries don't fit.
    legend_ = new WrappingRow(14, 6);
    column->addLayout(legend_);

    scanCard_ = new ScanCard(model_);
    column->addWidget(scanCard_);

    // Without a plan, its offer and the risk rows; with one, its summary.
    writePlanCard_ = new WritePlanCard(model_);
    column->addWidget(writePlanCard_);
    riskBlock_ = new QWidget;
    auto* riskColumn = new QVBoxLayout(riskBlock_);
    riskColumn->setContentsMargins(0, 6, 0, 0);
    riskColumn->setSpacing(16);
    riskColumn->addWidget(new SectionTitle(tr("What you can free, by risk")));
    auto* risks = new QVBoxLayout;
    risks->setSpacing(6);
    // The current totals are used here only for titles and subtitles; the sizes and meters are
    // filled by refresh(). The *row.group dereference depends on riskRows() giving every risk row
    // a group, which it does.
    for (const HomeRow& row : riskRows(groupTotals(model_.plan()), platform)) {
        QLabel* subtitle = nullptr;
        ClickableRow* button = rowButton(row.title, subtitle);
        subtitle->setText(row.subtitle);
        button->rowLayout()->insertWidget(0, new RiskGlyph(*row.group, 22));
        // Each meter starts at a fraction of 0 until refresh() sets its real value.
        auto* meter = new Meter(0, toQColor(row.group->color()));
        button->addWidget(meter);
        QLabel* size = sizeLabel();
        button->addWidget(size);
        // The selection is captured by value, so each button keeps its own target after the loop's
        // row goes away.
        connect(button, &QAbstractButton::clicked, this,
                [this, item = row.selects] { model_.setSelection(item); });
        risks->addWidget(button);
        riskButtons_.append(button);
        riskMeters_.append(meter);
        riskSizes_.append(size);
    }
    riskColumn->addLayout(risks);
    column->addWidget(riskBlock_);
    planSummary_ = new PlanSummary(model_);
    column->addWidget(planSummary_);

    column->addSpacing(6);
    column->addWidget(new SectionTitle(tr("Worth a look")));
    auto* cards = new QVBoxLayout;
    cards->setSpacing(6);
    // An empty summary, no apps and the empty plan are passed only to get each card's title, link
    // and order. The subtitles and sizes come from real data in refresh().
    for (const HomeRow& card :
         worthALookCards(DiskSummary{}, {}, AppModel::emptyPlan(), platform)) {
        QLabel* subtitle = nullptr;
        ClickableRow* button = rowButton(card.title, subtitle);
        auto* link = plainLabel(card.link);
        Theme::style(link, Theme::TextStyle::Caption, Theme::accent());
        button->addWidget(link);
        QLabel* size = sizeLabel();
        button->addWidget(size);
        connect(button, &QAbstractButton::clicked, this,
                [this, item = card.selects] { model_.setSelection(item); });
        cards->addWidget(button);
        cardButtons_.append(button);
        cardSubtitles_.append(subtitle);
        cardSizes_.append(size);
    }
    column->addLayout(cards);
    column->addStretch(1);
    scroll->setWidget(content);
    split->addWidget(scroll, 1);

    split->addWidget(Theme::divider(Qt::Vertical));
    startHere_ = new StartHere(model_);
    // refresh() shows and hides these columns through startHere_->parentWidget() and
    // planStartHere_->parentWidget().
    split->addWidget(new InspectorColumn(startHere_, 260, 300, 400));
    planStartHere_ = new PlanStartHere(model_);
    split->addWidget(new InspectorColumn(planStartHere_, 260, 300, 400));

    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresher_->watch(&model_, &AppModel::uninstalledAppsChanged);
    refresher_->watch(&model_, &AppModel::firstResultsNewChanged);
    // The tessary plan decides which of the two layouts shows, so its changes must trigger a
    // refresh too.
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresh();
}

QStringList HomeView::legendNames() const {
    return legendNames_;
}

void HomeView::fillLegend(const DiskSummary& summary) {
    // takeAt(0) is repeated until it returns null, which empties the layout. The widget and the
    // layout item are each deleted; deleting a null widget does nothing.
    while (QLayoutItem* item = legend_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // legendNames_ is rebuilt alongside the entries, so legendNames() lists them in display order,
    // ending with "Free".
    legendNames_.clear();
    auto addEntry = [this](std::optional<QColor> fill, const QString& name, std::int64_t bytes) {
        auto* entry = new QWidget;
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new Swatch(fill));
        auto* nameLabel = plainLabel(name);
        nameLabel->setFont(Theme::font(Theme::TextStyle::Caption));
        auto* size = plainLabel(formatByteCount(bytes));
        size->setFont(Theme::font(Theme::TextStyle::Caption, QFont::DemiBold));
        row->addWidget(nameLabel);
        row->addWidget(size);
        legend_->addWidget(entry);
        legendNames_ << name;
    };
    for (const DiskSummary::Category& category : summary.categories)
        addEntry(toQColor(category.color), category.name, category.bytes);
    // Free space always comes last and has an outlined swatch.
    addEntry(std::nullopt, tr("Free"), summary.free);
}

void HomeView::refresh() {
    const Platform& platform = model_.platform();
    const DiskSummary summary = summaryOf(model_);
    // The card is shown only while the flag is set. Its buttons clear the flag, and
    // firstResultsNewChanged brings control back here to hide it.
    firstResults_->setVisible(model_.firstResultsNew());
    // Whether a plan exists is read from the tessary state, while the risk totals below come from
    // model_.plan(). The two are separate sources.
    const bool hasPlan = model_.tessary().plan().has_value();
    writePlanCard_->setVisible(!hasPlan);
    riskBlock_->setVisible(!hasPlan);
    planSummary_->setVisible(hasPlan);
    startHere_->parentWidget()->setVisible(!hasPlan);
    planStartHere_->parentWidget()->setVisible(hasPlan);
    volume_->setText(summary.volumeName);
    freeSpace_->setText(freeSpaceText(summary.total, summary.free, platform));
    // The badge reads, for example, "73% full", or "0% full" when the total is below 1.
    fullness_->setText(QString::number(fullnessBadge(summary.total, summary.free)) + tr("% full"));
    storage_->setContents(summary.categories, summary.total);
    fillLegend(summary);

    const std::array<std::int64_t, 6> totals = groupTotals(model_.plan());
    // The scale is at least 1. Example: usually safe at 2 GB and a judgment sum of 5 GB, with no
    // larger group, gives a 5 GB scale. The usually-safe meter then shows 0.4 and the judgment
    // meter 1.0.
    const double scale = static_cast<double>(meterScale(totals));
    const QList<HomeRow> rows = riskRows(totals, platform);
    // The loop stops at the shorter of the two lists, so a length mismatch cannot index out of
    // range.
    for (qsizetype i = 0; i < rows.size() && i < riskSizes_.size(); ++i) {
        riskSizes_[i]->setText(formatByteCount(rows[i].bytes));
        riskMeters_[i]->setFraction(static_cast<double>(rows[i].bytes) / scale);
    }
    const QList<HomeRow> cards =
        worthALookCards(summary, model_.visibleApps(), model_.plan(), platform);
    for (qsizetype i = 0; i < cards.size() && i < cardSizes_.size(); ++i) {
        cardSubtitles_[i]->setText(cards[i].subtitle);
        cardSizes_[i]->setText(formatByteCount(cards[i].bytes));
    }
}

} // namespace qm
