/*
 * Shows the system data list as a tinted card of rows under a pane header, inside a vertical
 * scroll area. The constructor builds the header, the scroll page and the card, then fills the
 * card once. Later fills go through refresh(), which the view hands to a Refresher that watches
 * the model's reportChanged. refresh() throws away every row and rebuilds one widget per
 * SystemDataRow with makeRow. That order matters: rows_ and listContent_ must exist before the
 * first refresh() runs.
 */
#include "screens/settings/SystemDataView.h"

#include "app/AppModel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/TintedCard.h"
#include "screens/panes/VerticalScrollArea.h"
#include "screens/settings/SystemDataRows.h"
#include "support/ByteCount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm {

namespace {

// One row has the name and the detail stacked on the left and the byte count on the right. Both
// texts word-wrap, so a long name makes the row taller rather than wider.
QWidget* makeRow(const SystemDataRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("systemDataRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(12, 2, 12, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plainLabel(row.name, widget);
    name->setObjectName(QStringLiteral("systemDataName"));
    name->setWordWrap(true);
    auto* detail = plainLabel(row.detail, widget);
    detail->setObjectName(QStringLiteral("systemDataDetail"));
    detail->setWordWrap(true);
    Theme::style(detail, Theme::TextStyle::Caption, Theme::secondaryText());
    texts->addWidget(name);
    texts->addWidget(detail);
    // Stretch 1 gives the text column all the spare width, so the size label keeps its natural
    // width at the right edge.
    layout->addLayout(texts, 1);
    auto* size = plainLabel(formatByteCount(row.bytes), widget);
    size->setObjectName(QStringLiteral("systemDataSize"));
    size->setFont(Theme::monospaced(Theme::TextStyle::Body));
    layout->addWidget(size, 0, Qt::AlignVCenter);
    return widget;
}

} // namespace

SystemDataView::SystemDataView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PaneHeader(std::nullopt, tr("System Data"), systemDataSubtitle(model_.platform()),
                             this);
    column->addWidget(header_);

    auto* scroll = new VerticalScrollArea(this);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 8, 20, 20);
    auto* card = new TintedCard(Theme::primaryText(), 0.04, page);
    card->setRadius(8);
    // The card itself is the list content, so hiding it in refresh() hides the tinted background
    // as well as the rows.
    listContent_ = card;
    listContent_->setObjectName(QStringLiteral("systemDataList"));
    rows_ = new QVBoxLayout(card);
    rows_->setContentsMargins(0, 6, 0, 6);
    rows_->setSpacing(4);
    pageLayout->addWidget(card);
    // The stretch keeps a short card at the top of the page instead of spread over it.
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);

    refresher_->watch(&model_, &AppModel::reportChanged);
    // The first fill, from whatever report the model already holds.
    refresh();
}

void SystemDataView::refresh() {
    // Rows are few and have no state of their own: built again from the report.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows add up to the figure the sidebar and Home show.
    const QList<SystemDataRow> rows =
        systemDataRows(model_.report(), model_.platform(), model_.diskSummary().systemDataBytes());
    for (const SystemDataRow& row : rows)
        rows_->addWidget(makeRow(row, listContent_));
    // With no rows the card is hidden and only the header remains.
    listContent_->setHidden(rows.isEmpty());
}

} // namespace qm
