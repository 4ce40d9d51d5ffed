/*
 * Builds a fixed-width, window-modal dialog out of small widget-making helpers; refresh then
 * mirrors the model's saved settings and its optional redaction into it. Until a redaction exists,
 * a spinner stands in for the example grid and the summary line, and "Show everything" and Send
 * stay disabled. The switches write back through the model and are set again from the stored
 * values on each refresh. The dialog's height is worked out again after every refresh and every
 * layout request, so that wrapped text fits at the fixed width. Send hands the model the redaction
 * that is current at the click.
 */
#include "screens/plan/WhatsSentSheet.h"

#include "app/AppModel.h"
#include "cleanup/HomePaths.h"
#include "screens/components/DialogFrame.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Spinner.h"
#include "screens/components/Switch.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/panes/NoticeBar.h"
#include "support/TextList.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// A caption title of a block: semibold, secondary, upper-cased.
QLabel* captionTitle(const QString& text) {
    // The weight is set first and the font read back, so that the capitalization set next is added
    // on top of the DemiBold weight rather than replacing it.
    auto* label = plainLabel(text, Theme::TextStyle::Caption, Theme::secondaryText());
    label->setFont(Theme::font(Theme::TextStyle::Caption, QFont::DemiBold));
    label->setWordWrap(false);
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);
    return label;
}

// "•" and the entry's text, wrapping.
QWidget* bulletRow(const QString& text, QLabel** textLabel = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top-aligned, the bullet stays beside the first line when the text wraps.
    auto* bullet = plainLabel(QStringLiteral("•"), Theme::TextStyle::Body, Theme::secondaryText());
    bullet->setWordWrap(false);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    auto* label = plainLabel(text, Theme::TextStyle::Body);
    layout->addWidget(label, 1);
    if (textLabel)
        *textLabel = label;
    return row;
}

// A box outlined in a faint secondary line, its label in the headline style.
QFrame* listBox(Symbols::Id symbol, const QString& title, const QColor& colour) {
    auto* box = new QFrame;
    // The object-name selector confines the border to this frame. Without it, the rule would also
    // reach nested frames, which include every QLabel.
    box->setObjectName(QStringLiteral("listBox"));
    const QColor line = Theme::tint(Theme::secondaryText(), 0.25);
    box->setStyleSheet(
        QStringLiteral("QFrame#listBox { border: 1px solid %1; border-radius: 10px; }")
            .arg(line.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new SymbolLabel(symbol, colour, 16);
    header->addWidget(icon);
    header->addWidget(plainLabel(title, Theme::TextStyle::Headline, colour), 1);
    layout->addLayout(header);
    return box;
}

// One example cell: monospaced, two lines at most, cut in the middle.
QFrame* exampleCell(ElidedLabel** text) {
    // The cell is returned for placing in the grid, and its label through the out-parameter, for
    // refresh to fill.
    auto* cell = new QFrame;
    cell->setObjectName(QStringLiteral("exampleCell"));
    cell->setStyleSheet(QStringLiteral("QFrame#exampleCell { background: %1; border-radius: 6px; }")
                            .arg(Theme::tint(Theme::secondaryText(), 0.08).name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* label = new ElidedLabel;
    label->setMaxLines(2);
    label->setElideMode(ElidedLabel::Mode::Middle);
    label->setFont(Theme::monospacedDesign(Theme::TextStyle::Callout));
    layout->addWidget(label);
    *text = label;
    return cell;
}

// A settings row: title and explanation, then the switch at the far end.
QWidget* settingRow(const QString& title, const QString& explanation, Switch* toggle) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = plainLabel(title, Theme::TextStyle::Body);
    titleLabel->setFont(Theme::font(Theme::TextStyle::Body, QFont::Medium));
    texts->addWidget(titleLabel);
    texts->addWidget(plainLabel(explanation, Theme::TextStyle::Callout, Theme::secondaryText()));
    layout->addLayout(texts, 1);
    toggle->setText(title);
    toggle->setAccessibleName(title);
    layout->addWidget(toggle, 0, Qt::AlignTop);
    return row;
}

} // namespace

WhatsSentSheet::WhatsSentSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    // Only the height changes later; fitHeight measures at this same kWidth.
    setFixedWidth(kWidth);
    const QString machine = model.platform().machineName;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(16);

    // Heading.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    // The heading and the first sent entry start empty: refresh fills them from the saved state.
    heading_ = captionTitle(QString());
    heading->addWidget(heading_);
    auto* title =
        plainLabel(tr("Here's exactly what leaves your %1").arg(machine), Theme::TextStyle::Title2);
    title->setFont(Theme::font(Theme::TextStyle::Title2, QFont::DemiBold));
    heading->addWidget(title);
    heading->addWidget(plainLabel(
        tr("To write your plan, Quillmoor sends a summary of the scan to a third-party AI "
           "service, through Quillmoor's server. You choose what goes, and you can change it "
           "any time in Settings."),
        Theme::TextStyle::Body, Theme::secondaryText()));
    root->addLayout(heading);

    // What goes and what never does.
    auto* lists = new QHBoxLayout;
    lists->setSpacing(12);
    QFrame* sent = listBox(Symbols::Id::Check, tr("What's sent"), Theme::green());
    sent->layout()->addWidget(bulletRow(QString(), &firstEntry_));
    sent->layout()->addWidget(bulletRow(tr("Sizes, and when each item was last changed or used")));
    // Linux scans find no simulators or phone backups, so no device names.
    const bool mac = model.platform().kind == Platform::Kind::MacOS;
    sent->layout()->addWidget(bulletRow(
        mac ? tr("Summaries from Docker, simulators and iPhone backups, with device names "
                 "replaced")
            : tr("Summaries from Docker and other developer tools")));
    QFrame* never = listBox(Symbols::Id::Close, tr("What's never sent"), Theme::red());
    never->layout()->addWidget(
        bulletRow(tr("What's inside your files: no photos, messages, documents or code")));
    never->layout()->addWidget(bulletRow(mac ? tr("Your account name, passwords or keychains")
                                             : tr("Your account name, passwords or keyrings")));
    never->layout()->addWidget(bulletRow(tr("Anything, until you press Send")));
    lists->addWidget(sent, 1, Qt::AlignTop);
    lists->addWidget(never, 1, Qt::AlignTop);
    root->addLayout(lists);

    // Examples.
    auto* examples = new QVBoxLayout;
    examples->setSpacing(8);
    examples->addWidget(captionTitle(tr("Examples from your scan")));
    spinner_ = new Spinner(16);
    examples->addWidget(spinner_, 0, Qt::AlignLeft);
    grid_ = new QWidget;
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(plainLabel(tr("On your %1").arg(machine), Theme::TextStyle::Caption,
                               Theme::secondaryText()),
                    0, 0);
    grid->addWidget(
        plainLabel(tr("What the AI receives"), Theme::TextStyle::Caption, Theme::secondaryText()),
        0, 1);
    // Three example rows are made once. refresh shows as many of them as the redaction has
    // examples, and no more than three.
    for (int row = 1; row <= 3; ++row) {
        ElidedLabel* original = nullptr;
        ElidedLabel* sentText = nullptr;
        QFrame* left = exampleCell(&original);
        QFrame* right = exampleCell(&sentText);
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        // exampleCells_ and exampleTexts_ are parallel lists: index r holds row r's two cells and
        // their two labels.
        exampleCells_.append(qMakePair<QWidget*, QWidget*>(left, right));
        exampleTexts_.append(qMakePair(original, sentText));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    examples->addWidget(grid_);
    summary_ = plainLabel(QString(), Theme::TextStyle::Caption, Theme::secondaryText());
    examples->addWidget(summary_);
    root->addLayout(examples);

    // Settings.
    auto* settings = new QVBoxLayout;
    settings->setSpacing(10);
    replaceNames_ = new Switch;
    replaceNames_->setCheckable(true);
    askEach_ = new Switch;
    askEach_->setCheckable(true);
    settings->addWidget(settingRow(
        tr("Replace personal file names"),
        tr("Recommended. Names do help: with them, the AI can tell that “Projects backup "
           "2023.zip” is an old backup. Turn this off for more specific advice."),
        replaceNames_));
    settings->addWidget(
        settingRow(tr("Ask me before each plan"),
                   tr("Shows this summary every time instead of only the first time."), askEach_));
    root->addLayout(settings);
    // The switches show the stored values; a click asks the model to store the new one.
    connect(replaceNames_, &Switch::clicked, this,
            [this](bool on) { model_.setReplaceFileNames(on); });
    // Only clicked is connected. setChecked in refresh does not emit it, so mirroring a stored
    // value never writes that value back to the model.
    connect(askEach_, &Switch::clicked, this, [this](bool on) { model_.setAskBeforeEach(on); });

    root->addWidget(plainLabel(tr("Quillmoor's server deletes your scan once the plan is written, "
                                  "and the plan once this %1 has it. Your plan and its history "
                                  "stay on this %1.")
                                   .arg(machine),
                               Theme::TextStyle::Callout, Theme::secondaryText()));

    // Buttons: Send takes Return, and only Send; Escape is "Not now".
    auto* buttons = new QHBoxLayout;
    notNow_ = new QPushButton(tr("Not now"));
    showEverything_ = new QPushButton(tr("Show everything that's sent"));
    send_ = new QPushButton(QStringLiteral("✦ ") + tr("Send and write my plan"));
    Theme::makeProminent(send_, Theme::accentPurple());
    // Turning auto-default off stops a focused button in the dialog from taking Return, which
    // leaves Return to Send alone.
    for (QPushButton* button : {notNow_, showEverything_, send_})
        button->setAutoDefault(false);
    send_->setDefault(true);
    buttons->addWidget(notNow_);
    buttons->addWidget(showEverything_);
    buttons->addStretch(1);
    buttons->addWidget(send_);
    root->addLayout(buttons);
    // Said here, in front of the user, rather than behind the sheet.
    notice_ = new NoticeBar;
    root->addWidget(notice_);
    // "Not now" only rejects; the host lowers showingWhatsSent when the dialog finishes.
    connect(notNow_, &QPushButton::clicked, this, &QDialog::reject);
    connect(showEverything_, &QPushButton::clicked, this, [this] {
        // Where the file is, so that the user can open it some other way.
        NoticeBar::report(this, model_.openWhatIsSent(),
                          tr("Quillmoor couldn't open the summary: no program on this desktop "
                             "opens text files. The summary is at %1.")
                              .arg(homeRelative(model_.previewFile(), model_.environmentHome())));
    });
    connect(send_, &QPushButton::clicked, this, &WhatsSentSheet::sendTapped);

    // Saved settings and the redaction are the only model state this sheet shows, so these two
    // signals are the only ones watched.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model.tessary(), &TessaryState::savedChanged);
    refresher_->watch(&model.tessary(), &TessaryState::redactionChanged);
    refresh();
}

// Each piece is added only when it applies. For example, with the account replaced, no other
// accounts, 1 device and 3 files, the pieces are "your account name", "1 device name" and "3 file
// names", and listText joins them. Counts below 1 add nothing; if every piece is missing, the
// "nothing found" sentence is returned.
QString WhatsSentSheet::replacedSummary(const Redaction& redaction) {
    QStringList pieces;
    if (redaction.accountReplaced)
        pieces << tr("your account name");
    const auto counted = [&pieces](int count, const QString& one, const QString& many) {
        if (count >= 1)
            pieces << QString::number(count) + (count == 1 ? one : many);
    };
    counted(redaction.otherAccounts, tr(" other account"), tr(" other accounts"));
    counted(redaction.devices, tr(" device name"), tr(" device names"));
    counted(redaction.files, tr(" file name"), tr(" file names"));
    if (pieces.isEmpty())
        return tr("Nothing personal was found to replace.");
    return tr("Replaced in this scan: ") + listText(pieces) + QStringLiteral(".");
}

// With replaceFileNames on, the entry ends "…for your account and personal file names"; with it
// off, the entry stops at "your account".
QString WhatsSentSheet::firstSentEntry(bool replaceFileNames) {
    QString text = tr("Folder and app names, with placeholders for your account");
    if (replaceFileNames)
        text += tr(" and personal file names");
    return text;
}

void WhatsSentSheet::fitHeight() {
    // The width is fixed; the height follows what is shown.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth)
                                                     : layout()->totalSizeHint().height();
    setFixedHeight(height);
}

bool WhatsSentSheet::event(QEvent* event) {
    // The base class handles the event first, so fitHeight measures the layout after its request
    // has been dealt with.
    const bool handled = QDialog::event(event);
    // A wrapped text's height settles over a few turns of the loop after it
    // changes (examples arriving while the sheet shows): follow it.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

// Runs a pending refresh at once instead of waiting for the loop.
void WhatsSentSheet::refreshNow() {
    refresher_->flush();
}

void WhatsSentSheet::refresh() {
    const TessaryState& state = model_.tessary();
    const TessaryStore::Saved& saved = state.saved();
    heading_->setText(saved.hasSent ? tr("Before this plan") : tr("Before your first plan"));
    firstEntry_->setText(firstSentEntry(saved.replaceFileNames));
    replaceNames_->setChecked(saved.replaceFileNames);
    askEach_->setChecked(saved.askBeforeEach);

    const std::optional<Redaction>& redaction = state.redaction();
    // Exactly one of the spinner, and the grid with its summary, is visible, depending on whether
    // a redaction has arrived.
    spinner_->setVisible(!redaction);
    grid_->setVisible(redaction.has_value());
    summary_->setVisible(redaction.has_value());
    for (int row = 0; row < exampleCells_.size(); ++row) {
        // For example, with 2 examples rows 0 and 1 are shown and filled, and row 2 is hidden and
        // its labels emptied.
        const bool shown = redaction && row < redaction->examples.size();
        exampleCells_[row].first->setVisible(shown);
        exampleCells_[row].second->setVisible(shown);
        exampleTexts_[row].first->setText(shown ? redaction->examples[row].original : QString());
        exampleTexts_[row].second->setText(shown ? redaction->examples[row].sent : QString());
    }
    summary_->setText(redaction ? replacedSummary(*redaction) : QString());
    // Without a redaction there is nothing to open or send, so both buttons stay disabled.
    showEverything_->setEnabled(redaction.has_value());
    send_->setEnabled(redaction.has_value());
    // Texts and visibility may have changed the needed height, so it is measured again.
    fitHeight();
}

void WhatsSentSheet::sendTapped() {
    // The summary on screen now is the one sent, never a newer one.
    const std::optional<Redaction> redaction = model_.tessary().redaction();
    // Without a redaction nothing is sent; the button is disabled in that case too.
    if (!redaction)
        return;
    model_.writePlan(redaction);
}

QString WhatsSentSheet::headingText() const {
    return heading_->text();
}
QString WhatsSentSheet::firstEntryText() const {
    return firstEntry_->text();
}
// isHidden rather than isVisible: it gives the same answer before the dialog has ever been shown.
bool WhatsSentSheet::isWaitingForSummary() const {
    return !spinner_->isHidden();
}
// An empty string while the summary is hidden, even though its label still holds its last text.
QString WhatsSentSheet::summaryText() const {
    return summary_->isHidden() ? QString() : summary_->text();
}

QList<QPair<QString, QString>> WhatsSentSheet::shownExamples() const {
    QList<QPair<QString, QString>> shown;
    if (grid_->isHidden())
        return shown;
    // The left cell's visibility tells whether a row is shown; refresh always shows or hides both
    // cells of a row together.
    for (int row = 0; row < exampleCells_.size(); ++row) {
        if (!exampleCells_[row].first->isHidden())
            shown.append(
                qMakePair(exampleTexts_[row].first->text(), exampleTexts_[row].second->text()));
    }
    return shown;
}

} // namespace qm
