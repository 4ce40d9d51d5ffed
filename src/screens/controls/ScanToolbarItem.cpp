/*
 * Swaps between the running scan's bar and message and the scan button in the window's toolbar.
 * refresh runs on watched model signals and on minute ticks, and it shows exactly one of the two.
 * When no scan runs, it makes the button prominent before any report, or while freshness gives a
 * reason to scan again.
 */
#include "screens/controls/ScanToolbarItem.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/MinuteTicker.h"
#include "screens/controls/ScanAgain.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <algorithm>

namespace qm {

ScanToolbarItem::ScanToolbarItem(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })),
      ticker_(new MinuteTicker(this, [&model] { return model.now(); })) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    progress_ = new QWidget;
    auto* row = new QHBoxLayout(progress_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    bar_ = new QProgressBar;
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    // The fixed bar and message widths keep the item's width steady while the messages change.
    bar_->setFixedSize(120, 6);
    bar_->setAccessibleName(tr("Scan progress"));
    message_ = new ElidedLabel;
    message_->setMaxLines(1);
    message_->setFont(Theme::font(Theme::TextStyle::Caption));
    message_->setTextColour(Theme::secondaryText());
    message_->setFixedWidth(220);
    row->addWidget(bar_, 0, Qt::AlignVCenter);
    row->addWidget(message_, 0, Qt::AlignVCenter);
    // Given more room, the pair stays together at the leading edge.
    row->addStretch(1);
    outer->addWidget(progress_);

    button_ = new ScanAgainButton(model_);
    outer->addWidget(button_);

    // Cleaning is not watched here; the button watches it itself for its enabled state.
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::historyChanged);
    refresher_->watch(&model_, &AppModel::hasFullDiskAccessChanged);
    connect(ticker_, &MinuteTicker::tick, refresher_, &Refresher::schedule);
    refresh();
}

bool ScanToolbarItem::isShowingProgress() const {
    // Uses isHidden rather than isVisible, so the answer holds before the toolbar itself is shown.
    return !progress_->isHidden();
}

void ScanToolbarItem::refreshNow() {
    refresh();
}

void ScanToolbarItem::refresh() {
    const auto& progress = model_.scanProgress();
    progress_->setVisible(progress.has_value());
    button_->setVisible(!progress.has_value());
    if (progress) {
        // Clamped like the card's percent: 150 shows as 100.
        bar_->setValue(std::clamp(progress->percent, 0, 100));
        message_->setText(progress->message);
        // Returns early, so prominence is left as it is while the button is hidden.
        return;
    }
    // Having no report at all and having a stale one both count as reasons to scan again.
    const bool prominent = !model_.report() || model_.freshness(model_.now()).reason.has_value();
    // Checked first because setProminent restyles and refreshes the button.
    if (button_->isProminent() != prominent)
        button_->setProminent(prominent);
}

} // namespace qm
