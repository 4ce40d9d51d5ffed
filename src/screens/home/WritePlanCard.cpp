/*
 * Builds a tinted card offering the plan: a title, a description, a stale-scan line with a
 * scan-again button, the write-plan button and an error line. refresh sets the stale line and the
 * error from the model and decides which of them show, along with the scan button; it runs at
 * construction, on each watched signal and on every show event, since staleness also grows with
 * time. staleText and shownError hold the two text rules as static functions.
 */
#include "screens/home/WritePlanCard.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanAgain.h"
#include "screens/plan/WritePlanButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

WritePlanCard::WritePlanCard(AppModel& model, QWidget* parent)
    : TintedCard(Theme::accentPurple(), 0.08, parent), model_(model),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    setRadius(10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* title = new QLabel(tr("\u2726 Your personal plan"), this);
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::Headline);
    column->addWidget(title);

    auto* text = new ElidedLabel(
        tr("AI reads the names, sizes and dates in this scan and explains every item: what it "
           "is, what you'd lose and how it comes back. Nothing is cleaned until you review it."),
        this);
    text->setMaxLines(0);
    column->addWidget(text);

    stale_ = new ElidedLabel(this);
    stale_->setMaxLines(0);
    stale_->setTextColour(Theme::secondaryText());
    column->addWidget(stale_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    scan_ = new ScanAgainButton(model_, false, std::nullopt, false, this);
    buttons->addWidget(scan_, 0, Qt::AlignVCenter);
    write_ = new WritePlanButton(model_, tr("Write my plan"), this);
    buttons->addWidget(write_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);

    error_ = new ElidedLabel(this);
    error_->setMaxLines(0);
    error_->setFont(Theme::font(Theme::TextStyle::Callout));
    error_->setTextColour(Theme::amber());
    column->addWidget(error_);

    // What the staleness is judged from, and the error's two conditions.
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::planErrorChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::writingChanged);
    refresh();
}

QString WritePlanCard::staleText(const ScanFreshness& freshness) {
    // A freshness with no reason is current and gives an empty string; otherwise its message is
    // followed by the advice.
    if (!freshness.reason)
        return {};
    return freshness.message() +
           QStringLiteral(" Scan again first, so the plan sees what's there now.");
}

std::optional<QString> WritePlanCard::shownError(const std::optional<QString>& planError,
                                                 bool writing) {
    // While a plan is being written, any earlier error is hidden: an error with writing true gives
    // none, and with writing false it is passed through.
    if (writing)
        return std::nullopt;
    return planError;
}

void WritePlanCard::refresh() {
    const ScanFreshness freshness = model_.freshness(model_.now());
    // Without a plan server no plan is written, so there is nothing to scan
    // again for: the write button says why instead.
    const bool stale = freshness.reason.has_value() && model_.hasPlanServer();
    stale_->setText(staleText(freshness));
    stale_->setVisible(stale);
    // The scan button shows and hides with the stale line.
    scan_->setVisible(stale);
    const std::optional<QString> error =
        shownError(model_.tessary().planError(), model_.tessary().writing().has_value());
    error_->setText(error.value_or(QString()));
    // The error line is hidden when there is no error, rather than left as an empty line.
    error_->setVisible(error.has_value());
}

void WritePlanCard::showEvent(QShowEvent* event) {
    // Staleness also comes with time: judged again whenever the card shows.
    refresh();
    TintedCard::showEvent(event);
}

} // namespace qm
