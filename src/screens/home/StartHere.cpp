/*
 * Builds a scrolling inspector that shows one of two boxes under its title: one with a scan-again
 * button when the plan has no usually-safe items, the other with their total, how many places they
 * come from, rows for the biggest of them and a button to their list. refresh decides which box
 * shows, rewrites the texts and rebuilds the rows from the model's plan; it runs once at
 * construction and again on every planChanged signal. names_ keeps the rows' name labels so that
 * rowNames can read them back in order.
 */
#include "screens/home/StartHere.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanAgain.h"
#include "screens/home/HomeFigures.h"
#include "screens/panes/SectionTitle.h"
#include "support/ByteCount.h"
#include "support/CountedText.h"
#include "support/Saturating.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

StartHere::StartHere(AppModel& model, QWidget* parent)
    : QScrollArea(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    setWidgetResizable(true);
    // Its controls take the focus (and scroll it into view), not the area.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Horizontal scrolling is off, so the content must fit the width; the labels wrap or elide
    // instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(tr("Start here")));

    emptyBox_ = new QWidget;
    auto* empty = new QVBoxLayout(emptyBox_);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(12);
    auto* emptyTitle = new ElidedLabel(tr("Nothing usually safe to clean right now"));
    emptyTitle->setMaxLines(0);
    emptyTitle->setFont(Theme::font(Theme::TextStyle::Title3, QFont::DemiBold));
    auto* emptyText = new ElidedLabel(tr("Look at Re-downloadable next, or scan again later."));
    emptyText->setMaxLines(0);
    emptyText->setTextColour(Theme::secondaryText());
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyText);
    empty->addSpacing(4);
    empty->addWidget(new ScanAgainButton(model_), 0, Qt::AlignLeft);
    column->addWidget(emptyBox_);

    fullBox_ = new QWidget;
    auto* full = new QVBoxLayout(fullBox_);
    full->setContentsMargins(0, 0, 0, 0);
    full->setSpacing(12);
    headline_ = new QLabel;
    headline_->setTextFormat(Qt::PlainText);
    headline_->setWordWrap(true);
    Theme::style(headline_, Theme::TextStyle::Title3, QFont::DemiBold);
    countLine_ = new ElidedLabel;
    countLine_->setMaxLines(0);
    countLine_->setTextColour(Theme::secondaryText());
    full->addWidget(headline_);
    full->addWidget(countLine_);
    full->addSpacing(4);
    full->addWidget(new SectionTitle(tr("Biggest items")));
    // A bare layout kept as a member, so that refresh can empty and refill it.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    full->addLayout(rows_);
    full->addSpacing(4);
    review_ = new QPushButton(tr("Review usually safe"));
    Theme::makeProminent(review_);
    full->addWidget(review_, 0, Qt::AlignLeft);
    column->addWidget(fullBox_);
    column->addStretch(1);
    setWidget(content);

    connect(review_, &QPushButton::clicked, this,
            [this] { model_.setSelection(SidebarItem::group(RiskGroup::UsuallySafe)); });
    refresher_->watch(&model_, &AppModel::planChanged);
    refresh();
}

QStringList StartHere::rowNames() const {
    QStringList names;
    for (const ElidedLabel* label : names_)
        names << label->text();
    return names;
}

// The count goes through countedText with both the singular and the plural word.
QString StartHere::countText(qsizetype places) {
    return QStringLiteral("Caches and build files from ") +
           countedText(places, u"place", u"places") +
           QStringLiteral(". Deleted for good when you clean.");
}

void StartHere::refresh() {
    const QList<CleanupItem> safe = model_.plan().itemsIn(RiskGroup::UsuallySafe);
    // Kept so that isEmptyState reports the box refresh chose.
    empty_ = safe.isEmpty();
    emptyBox_->setVisible(empty_);
    fullBox_->setVisible(!empty_);
    std::int64_t total = 0;
    for (const CleanupItem& item : safe)
        total = saturatingAdd(total, item.bytes);
    headline_->setText(QStringLiteral("Free ") + formatByteCount(total) +
                       QStringLiteral(" that's usually safe"));
    countLine_->setText(countText(safe.size()));

    // Deleting each row widget also deletes the labels its layout made its children, so names_
    // must be cleared right after, before it is refilled.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    names_.clear();
    // Rows follow the order startHereItems gives, which is the order rowNames reports.
    for (const CleanupItem& item : startHereItems(model_.plan())) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel(item.name);
        name->setMaxLines(1);
        auto* size = new QLabel(formatByteCount(item.bytes));
        size->setTextFormat(Qt::PlainText);
        Theme::style(size, Theme::TextStyle::Body, Theme::secondaryText());
        // Sizes use a monospaced body font, so their digits take equal widths from row to row.
        size->setFont(Theme::monospaced(Theme::TextStyle::Body));
        line->addWidget(name, 1);
        line->addWidget(size, 0);
        rows_->addWidget(row);
        names_.append(name);
    }
}

} // namespace qm
