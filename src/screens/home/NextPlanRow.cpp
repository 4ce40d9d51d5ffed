/*
 * Shows a tinted row offering the next plan: a mark, a title, a hint of up to two lines, a
 * scan-again button and a button to write a new plan. The Refresher reruns refresh when the
 * model's report, history or full-disk-access state changes, and showEvent reruns it so freshness,
 * which depends on the model's clock, is judged again each time the row appears. refresh chooses
 * the hint from the scan's freshness and hides the hint and scan button when the model has no plan
 * server.
 */
#include "screens/home/NextPlanRow.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanAgain.h"
#include "screens/home/WritePlanCard.h"
#include "screens/plan/WritePlanButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

NextPlanRow::NextPlanRow(AppModel& model, QWidget* parent)
    : TintedCard(QColor(), 0.05, parent), model_(model),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    setRadius(8);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* mark = new QLabel(QStringLiteral("\u2726"), this);
    mark->setTextFormat(Qt::PlainText);
    mark->setFixedWidth(22);
    mark->setAlignment(Qt::AlignCenter);
    Theme::style(mark, Theme::TextStyle::Body, Theme::accentPurple());
    row->addWidget(mark, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(tr("Your next full plan"), this);
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::Body, QFont::Medium);
    texts->addWidget(title);
    hint_ = new ElidedLabel(this);
    hint_->setMaxLines(2);
    hint_->setFont(Theme::font(Theme::TextStyle::Caption));
    hint_->setTextColour(Theme::secondaryText());
    texts->addWidget(hint_);
    row->addLayout(texts, 1);

    scan_ = new ScanAgainButton(model_, false, std::nullopt, false, this);
    row->addWidget(scan_, 0, Qt::AlignVCenter);
    write_ = new WritePlanButton(model_, tr("Write a new plan"), this);
    row->addWidget(write_, 0, Qt::AlignVCenter);

    // These signals cover a new scan and new history; the passing of time alone sends none, which
    // is why showEvent refreshes too.
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    refresh();
}

// A freshness with a reason counts as stale: the hint reuses the write-plan card's stale text so
// both places give the same advice; with no reason the fixed reminder shows.
QString NextPlanRow::hint(const ScanFreshness& freshness) {
    if (freshness.reason)
        return WritePlanCard::staleText(freshness);
    return tr("Scan again first if you've cleaned since, so the plan sees what's there now.");
}

void NextPlanRow::refresh() {
    // Judged at the model's current time, so the same report can turn stale without any change to
    // it.
    const ScanFreshness freshness = model_.freshness(model_.now());
    hint_->setText(hint(freshness));
    // Without a plan server no new plan is written: nothing to scan again
    // for, and the write button says why.
    const bool server = model_.hasPlanServer();
    hint_->setVisible(server);
    // The scan button shows only when both hold: a plan server exists and the freshness carries a
    // reason.
    scan_->setVisible(server && freshness.reason.has_value());
}

// Refreshing before the base show lets the row appear with current texts rather than ones from its
// last refresh.
void NextPlanRow::showEvent(QShowEvent* event) {
    refresh();
    TintedCard::showEvent(event);
}

} // namespace qm
