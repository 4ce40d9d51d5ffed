/*
 * Shows the scan in progress or its failure, in a centred, vertically scrolling column of at most
 * 880 pixels, with a bottom bar below the scroll area so it stays at the window's foot. The
 * running pane holds the current step, a percentage and a progress bar above a guide; the failure
 * pane holds the error and the two ways out. Both panes are built once and only toggled: refresh
 * reads the model's scan error and progress and, on any error value, shows the failure pane and
 * hides the running pane, divider and bottom bar. A Refresher calls refresh on each progress or
 * error signal, and the buttons hand their actions straight to the model.
 */
#include "screens/home/ScanningView.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/home/GroupGuide.h"
#include "screens/panes/VerticalScrollArea.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

ScanningView::ScanningView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(new Refresher(this, [this] { refresh(); })) {
    const Platform& platform = model_.platform();
    setMinimumSize(900, 600);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new VerticalScrollArea;
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget;
    main->setMaximumWidth(880);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(48, 40, 48, 24);
    column->setSpacing(14);
    // Stretches of 1 on either side of the column's 100 give the column nearly all the spare width
    // up to its maximum, then split what remains evenly, which centres it.
    centring->addStretch(1);
    centring->addWidget(main, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    running_ = new QWidget;
    auto* runningColumn = new QVBoxLayout(running_);
    runningColumn->setContentsMargins(0, 0, 0, 0);
    runningColumn->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Scanning your ") + platform.machineName);
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::LargeTitle, QFont::Bold);
    runningColumn->addWidget(title);
    auto* line = new QHBoxLayout;
    step_ = new ElidedLabel;
    step_->setMaxLines(1);
    step_->setFont(Theme::font(Theme::TextStyle::Title2, QFont::DemiBold));
    percent_ = new QLabel;
    percent_->setTextFormat(Qt::PlainText);
    percent_->setFont(Theme::font(Theme::TextStyle::Title3, QFont::DemiBold));
    // The step takes all spare width and the percentage none, so a long step message is cut short
    // rather than pushing the percentage aside; both sit on the bottom edge despite their
    // different fonts.
    line->addWidget(step_, 1, Qt::AlignBottom);
    line->addSpacing(16);
    line->addWidget(percent_, 0, Qt::AlignBottom);
    runningColumn->addLayout(line);
    bar_ = new QProgressBar;
    // The bar's range of 0 to 100 matches the clamp that refresh applies.
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setAccessibleName(QStringLiteral("Scan progress"));
    runningColumn->addWidget(bar_);
    runningColumn->addSpacing(14);
    auto* wait = new QLabel(QStringLiteral("While you wait: how Quillmoor sorts what it finds"));
    wait->setTextFormat(Qt::PlainText);
    Theme::style(wait, Theme::TextStyle::Headline);
    runningColumn->addWidget(wait);
    runningColumn->addWidget(new GroupGuide(2, platform));
    column->addWidget(running_);

    failure_ = new QWidget;
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* warning = new SymbolLabel(Symbols::Id::WarningFilled, Theme::red(), 20);
    auto* failed = new QLabel(QStringLiteral("The scan didn't finish"));
    failed->setTextFormat(Qt::PlainText);
    Theme::style(failed, Theme::TextStyle::Title2, QFont::DemiBold, Theme::red());
    heading->addWidget(warning);
    heading->addWidget(failed);
    heading->addStretch(1);
    failureColumn->addLayout(heading);
    error_ = new QLabel;
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    failureColumn->addWidget(error_);
    failureColumn->addSpacing(4);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    tryAgain_ = new QPushButton(QStringLiteral("Try again"));
    Theme::makeProminent(tryAgain_);
    Theme::makeLarge(tryAgain_);
    goHome_ = new QPushButton(QStringLiteral("Go to Home"));
    Theme::makeLarge(goHome_);
    actions->addWidget(tryAgain_);
    actions->addWidget(goHome_);
    actions->addStretch(1);
    failureColumn->addLayout(actions);
    column->addWidget(failure_);
    column->addStretch(1);

    // The divider and bottom bar go into the outer layout, not the scroll area, so they stay in
    // place while the column scrolls.
    divider_ = Theme::divider(Qt::Horizontal);
    outer->addWidget(divider_);
    bottomBar_ = new QWidget;
    auto* bar = new QHBoxLayout(bottomBar_);
    bar->setContentsMargins(24, 14, 24, 14);
    bar->setSpacing(16);
    auto* meanwhile = new ElidedLabel(QStringLiteral(
        "Usually under a minute. You can use Quillmoor meanwhile: your results appear on Home."));
    meanwhile->setMaxLines(2);
    meanwhile->setTextColour(Theme::secondaryText());
    // Centred on the button, not drawn from the bar's top.
    bar->addWidget(meanwhile, 1, Qt::AlignVCenter);
    bar->addSpacing(16);
    background_ = new QPushButton(QStringLiteral("Keep scanning in the background"));
    Theme::makeLarge(background_);
    bar->addWidget(background_, 0, Qt::AlignVCenter);
    outer->addWidget(bottomBar_);

    connect(background_, &QPushButton::clicked, this, [this] { model_.stopWatchingScan(); });
    connect(tryAgain_, &QPushButton::clicked, this, [this] { model_.scanNow(); });
    connect(goHome_, &QPushButton::clicked, this, [this] { model_.closeFailedScan(); });
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresher_->watch(&model_, &AppModel::scanErrorChanged);
    // This first call sets the panes and texts from the model's current state before any signal
    // arrives.
    refresh();
}

bool ScanningView::isShowingFailure() const {
    // Reads the hidden flag rather than visibility, so the answer reflects refresh's choice even
    // while the view itself is off screen.
    return !failure_->isHidden();
}

void ScanningView::refresh() {
    const auto& error = model_.scanError();
    const auto& progress = model_.scanProgress();
    running_->setVisible(!error);
    failure_->setVisible(error.has_value());
    divider_->setVisible(!error);
    bottomBar_->setVisible(!error);
    error_->setText(error.value_or(QString()));
    // A missing progress counts as 0 and shows "Starting the scan"; a percent outside the range is
    // clamped, so 130 shows 100% with a full bar and -5 shows 0%.
    const int percent = progress ? std::clamp(progress->percent, 0, 100) : 0;
    step_->setText(progress ? progress->message : QStringLiteral("Starting the scan"));
    percent_->setText(QString::number(percent) + QLatin1Char('%'));
    bar_->setValue(percent);
}

} // namespace qm
