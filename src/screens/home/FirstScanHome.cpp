/*
 * Builds the scrolling pane shown before any report. It holds a heading, a tinted card, and a
 * one-column guide to the risk groups. The card holds a progress box and an idle box with the scan
 * button, side by side in one row. refresh() shows exactly one of the two boxes, depending on
 * whether the model reports scan progress. The Refresher reruns refresh() on each
 * scanProgressChanged, and refresh() also updates the title, the text, the icon, the percentage,
 * the bar and the message, and sets the scanning_ flag that isScanning() returns.
 */
#include "screens/home/FirstScanHome.h"

#include "app/AppModel.h"
#include "screens/components/CircleIcon.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/controls/ScanAgain.h"
#include "screens/home/GroupGuide.h"
#include "screens/panes/SectionTitle.h"
#include "screens/panes/TintedCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

FirstScanHome::FirstScanHome(AppModel& model, QWidget* parent)
    : VerticalScrollArea(parent), model_(model),
      refresher_(new Refresher(this, [this] { refresh(); })) {
    // The machine name is fixed into the scanning label and the scan button at construction. Only
    // the title reads it again in refresh().
    const Platform& platform = model_.platform();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    title_ = new QLabel;
    title_->setTextFormat(Qt::PlainText);
    Theme::style(title_, Theme::TextStyle::Title, QFont::DemiBold);
    text_ = new ElidedLabel;
    text_->setMaxLines(0);
    text_->setTextColour(Theme::secondaryText());
    heading->addWidget(title_);
    heading->addWidget(text_);
    column->addLayout(heading);

    auto* card = new TintedCard(Theme::accent(), 0.08);
    card->setRadius(12);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    icon_ = new CircleIcon(32);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    // The progress box and the idle box sit in the same row, each with stretch 1. refresh() hides
    // one of them, so the visible box takes the whole width after the icon.
    progressBox_ = new QWidget;
    auto* progress = new QVBoxLayout(progressBox_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    auto* line = new QHBoxLayout;
    auto* scanningLabel = new QLabel(QStringLiteral("Scanning your ") + platform.machineName);
    scanningLabel->setTextFormat(Qt::PlainText);
    Theme::style(scanningLabel, Theme::TextStyle::Body, QFont::DemiBold);
    percent_ = new QLabel;
    percent_->setTextFormat(Qt::PlainText);
    // A monospaced font gives every digit the same width, so the percentage does not change width
    // as it counts up.
    percent_->setFont(Theme::monospaced(Theme::TextStyle::Body));
    line->addWidget(scanningLabel, 0, Qt::AlignBaseline);
    line->addStretch(1);
    line->addWidget(percent_, 0, Qt::AlignBaseline);
    bar_ = new QProgressBar;
    // The range 0 to 100 matches the clamped value that refresh() sets.
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setAccessibleName(QStringLiteral("Scan progress"));
    message_ = new ElidedLabel;
    // The progress message is limited to one line, so a long message cannot make the card taller
    // while the scan runs.
    message_->setMaxLines(1);
    message_->setFont(Theme::font(Theme::TextStyle::Callout));
    message_->setTextColour(Theme::secondaryText());
    progress->addLayout(line);
    progress->addWidget(bar_);
    progress->addWidget(message_);
    row->addWidget(progressBox_, 1);

    // The idle box holds the "Not scanned yet" text and the scan button. It is the box refresh()
    // shows whenever the model has no scan progress.
    idleBox_ = new QWidget;
    auto* idle = new QHBoxLayout(idleBox_);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(0);
    auto* idleText = new QVBoxLayout;
    idleText->setSpacing(2);
    auto* notYet = new QLabel(QStringLiteral("Not scanned yet"));
    notYet->setTextFormat(Qt::PlainText);
    Theme::style(notYet, Theme::TextStyle::Body, QFont::DemiBold);
    auto* usually = new ElidedLabel(
        QStringLiteral("Usually under a minute. You can keep using Quillmoor while it runs."));
    usually->setMaxLines(0);
    usually->setFont(Theme::font(Theme::TextStyle::Callout));
    usually->setTextColour(Theme::secondaryText());
    idleText->addWidget(notYet);
    idleText->addWidget(usually);
    idle->addLayout(idleText, 1);
    idle->addSpacing(12);
    button_ =
        new ScanAgainButton(model_, true, QStringLiteral("Scan my ") + platform.machineName, true);
    idle->addWidget(button_, 0, Qt::AlignVCenter);
    row->addWidget(idleBox_, 1);
    column->addWidget(card);

    column->addSpacing(4);
    column->addWidget(new SectionTitle(QStringLiteral("What you'll see")));
    // With one column, the group cells stack vertically, one per row.
    column->addWidget(new GroupGuide(1, platform));
    // The trailing stretch keeps the content at the top when the pane is taller than the content.
    column->addStretch(1);
    setWidget(content);

    // Only scan progress is watched. The direct call sets the first state, so the right box shows
    // before any signal arrives.
    refresher_->watch(&model_, &AppModel::scanProgressChanged);
    refresh();
}

void FirstScanHome::refresh() {
    const auto& progress = model_.scanProgress();
    // Any value in the optional counts as scanning, including a progress of 0 percent.
    scanning_ = progress.has_value();
    const QString machine = model_.platform().machineName;
    title_->setText(scanning_ ? QStringLiteral("Your results are on the way")
                              : QStringLiteral("Scan your ") + machine +
                                    QStringLiteral(" to see what's safe to clean"));
    text_->setText(scanning_ ? QStringLiteral("Quillmoor is measuring every folder. Look around "
                                              "meanwhile: the results appear here when it's "
                                              "done.")
                             : QStringLiteral("Quillmoor measures every folder and sorts what it "
                                              "finds into four groups. It only reads: nothing "
                                              "changes until you press Clean."));
    // While scanning, the icon is a spinner; otherwise it is a search symbol. Both use the accent
    // colour.
    if (scanning_)
        icon_->setSpinner(Theme::accent());
    else
        icon_->setSymbol(Symbols::Id::Search, Theme::accent());
    progressBox_->setVisible(scanning_);
    idleBox_->setVisible(!scanning_);
    // The clamp keeps the label and the bar in step and in range. For example, 130 shows as 100%
    // and -5 as 0%. With no progress, both show 0.
    const int percent = progress ? std::clamp(progress->percent, 0, 100) : 0;
    percent_->setText(QString::number(percent) + QLatin1Char('%'));
    bar_->setValue(percent);
    // When idle, the message is set to an empty string, so the hidden box keeps no old text for
    // the next time it is shown.
    message_->setText(progress ? progress->message : QString());
}

} // namespace qm
