/*
 * Builds and drives a window-modal dialog that follows the model's plan writing: a progress pane
 * with four stage rows, two notes, an elapsed clock and Stop/Hide, and a failure pane with the
 * error and Close/Try again. The constructor builds both panes once. refresh then reads writing()
 * and planError() from TessaryState each time the Refresher reports writingChanged or
 * planErrorChanged, picks the pane to show, restyles the rows and refits the height. A single-shot
 * precise timer re-arms itself after each tick for the next whole second since the start, and
 * stops when writing ends or the dialog hides. The shown* accessors return what is on screen, or
 * empty while the matching pane is hidden.
 */
#include "screens/plan/PlanWritingSheet.h"

#include "app/AppModel.h"
#include "screens/components/DialogFrame.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Spinner.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// A symbol and a callout note in secondary.
QWidget* note(Symbols::Id symbol, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new SymbolLabel(symbol, Theme::secondaryText(), 14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(plainLabel(text, Theme::TextStyle::Callout, Theme::secondaryText()), 1);
    // The accessible name carries the note's text so that shownNotes can read it back from the row
    // widget alone.
    row->setAccessibleName(text);
    return row;
}

using Stage = TessaryState::Writing::Stage;
using Mark = PlanWritingSheet::StageRow::Mark;

// Relies on Stage values being ordered: rows before the current stage are Done, rows after it
// ToCome. With stage Reading, for example, the Sending row is Done, Reading is UnderWay and
// Writing is ToCome.
Mark markFor(Stage stage, Stage row) {
    if (stage == row)
        return Mark::UnderWay;
    // The last stage is never shown done: the sheet closes when the plan is.
    return stage > row ? Mark::Done : Mark::ToCome;
}

} // namespace

PlanWritingSheet::PlanWritingSheet(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowModality(Qt::WindowModal);
    // After the modality: a message box sets its frame anew with it.
    frameAsDialog(*this);
    setFixedWidth(kWidth);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(16);

    // The title starts empty; refresh fills it with the writing or failure title.
    title_ = plainLabel(QString(), Theme::TextStyle::Title2);
    title_->setFont(Theme::font(Theme::TextStyle::Title2, QFont::DemiBold));
    root->addWidget(title_);

    // While writing.
    progress_ = new QWidget;
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(16);
    progress->addWidget(plainLabel(
        tr("The AI is reading the names, sizes and dates in your scan. A full plan usually "
           "takes 3 to 6 minutes. You can keep using Quillmoor, or quit it: the plan is written "
           "on Quillmoor's server and waits there for a day."),
        Theme::TextStyle::Body, Theme::secondaryText()));
    auto* stages = new QVBoxLayout;
    stages->setSpacing(8);
    // One row per entry of stageRows. Each row puts a circle icon and a spinner in the same
    // 18-pixel frame, and refresh shows only one of the two.
    for (int row = 0; row < 4; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* frame = new QWidget;
        frame->setFixedWidth(18);
        auto* frameLayout = new QHBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new SymbolLabel(Symbols::Id::Circle, Theme::tertiaryText(), 16);
        auto* spinner = new Spinner(14);
        frameLayout->addWidget(icon, 0, Qt::AlignCenter);
        frameLayout->addWidget(spinner, 0, Qt::AlignCenter);
        line->addWidget(frame, 0, Qt::AlignVCenter);
        auto* text = plainLabel(QString(), Theme::TextStyle::Body);
        line->addWidget(text, 1, Qt::AlignVCenter);
        stages->addLayout(line);
        rows_.append({icon, spinner, text});
    }
    progress->addLayout(stages);
    // Both notes are always in the layout; refresh shows or hides them from the writing state's
    // again and offline flags.
    againNote_ = note(Symbols::Id::Refresh,
                      tr("The first try didn't work out, so the AI is writing your plan again."));
    offlineNote_ =
        note(Symbols::Id::WifiOff,
             tr("Waiting for the internet connection. Your plan is still being written."));
    progress->addWidget(againNote_);
    progress->addWidget(offlineNote_);
    // Monospaced, so the digits keep their width as the count changes each second.
    elapsed_ = plainLabel(QString(), Theme::TextStyle::Body, Theme::secondaryText());
    elapsed_->setFont(Theme::monospaced(Theme::TextStyle::Body));
    progress->addWidget(elapsed_);
    auto* hideRow = new QHBoxLayout;
    stop_ = new QPushButton(tr("Stop writing"));
    hideRow->addWidget(stop_);
    hideRow->addStretch(1);
    hide_ = new QPushButton(tr("Hide"));
    hideRow->addWidget(hide_);
    progress->addLayout(hideRow);
    root->addWidget(progress_);

    // After a failure.
    failure_ = new QWidget;
    auto* failure = new QVBoxLayout(failure_);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(16);
    error_ = plainLabel(QString(), Theme::TextStyle::Body);
    failure->addWidget(error_);
    auto* failureButtons = new QHBoxLayout;
    close_ = new QPushButton(tr("Close"));
    tryAgain_ = new QPushButton(tr("Try again"));
    failureButtons->addWidget(close_);
    failureButtons->addStretch(1);
    failureButtons->addWidget(tryAgain_);
    failure->addLayout(failureButtons);
    root->addWidget(failure_);

    // With auto-default off, focus doesn't move the default to another button. Return then goes
    // only to the button refresh marks as default: Hide while writing, Try again after a failure.
    for (QPushButton* button : {stop_, hide_, close_, tryAgain_})
        button->setAutoDefault(false);
    // Stop ends the run in the model before closing. Hide and Close only reject, so the writing
    // goes on and the host learns of it through finished().
    connect(stop_, &QPushButton::clicked, this, [this] {
        model_.stopWritingPlan();
        reject();
    });
    connect(hide_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(tryAgain_, &QPushButton::clicked, this, &PlanWritingSheet::tryAgainTapped);

    // Single-shot because each wait is computed anew from the start time. A repeating timer would
    // keep a fixed period and drift off the second boundary.
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        tick();
        scheduleTick();
    });

    // The Refresher runs refresh on a later turn of the loop when a watched signal fires. The
    // direct call here fills the widgets before the dialog is first shown.
    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model.tessary(), &TessaryState::writingChanged);
    refresher_->watch(&model.tessary(), &TessaryState::planErrorChanged);
    refresh();
}

QList<PlanWritingSheet::StageRow>
PlanWritingSheet::stageRows(const TessaryState::Writing& writing) {
    // For example, 0 actions gives "Writing suggestions" and 12 gives "Writing suggestions: 12 so
    // far"; any count below 1 takes the plain text.
    const QString writingText =
        writing.actions < 1
            ? tr("Writing suggestions")
            : tr("Writing suggestions: ") + QString::number(writing.actions) + tr(" so far");
    // The checking row doesn't use markFor. It is UnderWay only during Checking and ToCome
    // otherwise, so it never shows Done.
    return {
        {tr("Sending the summary"), markFor(writing.stage, Stage::Sending)},
        {writing.retrying ? tr("The AI is busy; trying again in a moment")
                          : tr("The AI is reading your scan"),
         markFor(writing.stage, Stage::Reading)},
        {writingText, markFor(writing.stage, Stage::Writing)},
        {tr("Checking every suggestion against Quillmoor's rules"),
         writing.stage == Stage::Checking ? Mark::UnderWay : Mark::ToCome},
    };
}

QString PlanWritingSheet::elapsedText(const QDateTime& started, const QDateTime& now) {
    // Whole seconds, cut toward zero; a start in the future (a clock set
    // back) reads as no time at all rather than a negative count.
    const qint64 seconds = std::max<qint64>(0, started.msecsTo(now) / 1000);
    // For example, 187500 ms gives 187 s, shown as "3:07 so far". A start 4000 ms ahead of now
    // gives -4, clamped to 0, shown as "0:00 so far".
    return QString::number(seconds / 60) + QStringLiteral(":") +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0')) + tr(" so far");
}

void PlanWritingSheet::fitHeight() {
    // The width is fixed; the height follows what is shown.
    layout()->activate();
    // Wrapped labels make the layout height depend on width, so it is asked for the height at the
    // fixed kWidth.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth)
                                                     : layout()->totalSizeHint().height();
    setFixedHeight(height);
}

void PlanWritingSheet::refreshNow() {
    // Runs any refresh still waiting in the Refresher at once.
    refresher_->flush();
}

void PlanWritingSheet::refresh() {
    const TessaryState& state = model_.tessary();
    const std::optional<TessaryState::Writing>& writing = state.writing();
    // The failure pane needs both no writing under way and an error set, so an old error doesn't
    // show during a new run. With neither, both panes are hidden and only the title remains.
    const bool failed = !writing && state.planError();
    title_->setText(QStringLiteral("✦ ") +
                    (failed ? tr("Your plan wasn't written") : tr("Writing your plan")));
    progress_->setVisible(writing.has_value());
    failure_->setVisible(failed);
    // At most one of Hide and Try again is the default, matching the visible pane.
    hide_->setDefault(writing.has_value());
    tryAgain_->setDefault(failed);
    error_->setText(failed ? *state.planError() : QString());

    // The rows are kept so that shownRows returns them directly rather than reading the labels
    // back. Rows past the end of this list get a default StageRow: empty text, ToCome.
    shownRows_ = writing ? stageRows(*writing) : QList<StageRow>();
    for (int row = 0; row < rows_.size(); ++row) {
        const RowWidgets& widgets = rows_[row];
        const StageRow shown = row < shownRows_.size() ? shownRows_[row] : StageRow();
        widgets.text->setText(shown.text);
        const bool strong = shown.mark != Mark::ToCome;
        Theme::style(widgets.text, Theme::TextStyle::Body,
                     strong ? Theme::primaryText() : Theme::secondaryText());
        widgets.spinner->setVisible(shown.mark == Mark::UnderWay);
        widgets.icon->setVisible(shown.mark != Mark::UnderWay);
        // UnderWay leaves the icon as it is, since the spinner covers that state and the icon is
        // hidden.
        if (shown.mark == Mark::Done)
            widgets.icon->setSymbol(Symbols::Id::CheckCircleFilled, Theme::green());
        else if (shown.mark == Mark::ToCome)
            widgets.icon->setSymbol(Symbols::Id::Circle, Theme::tertiaryText());
    }
    againNote_->setVisible(writing && writing->again);
    offlineNote_->setVisible(writing && writing->offline);
    // The text is updated before the timer is re-armed or stopped. fitHeight comes last because
    // the visibility changes above alter the height.
    tick();
    scheduleTick();
    fitHeight();
}

void PlanWritingSheet::tick() {
    const std::optional<TessaryState::Writing>& writing = model_.tessary().writing();
    elapsed_->setText(writing ? elapsedText(writing->started, model_.now()) : QString());
}

void PlanWritingSheet::scheduleTick() {
    const std::optional<TessaryState::Writing>& writing = model_.tessary().writing();
    // refresh can run while the sheet is hidden, for example the constructor's call, so no timer
    // runs for a sheet nobody sees.
    if (!writing || !isVisible()) {
        ticker_.stop();
        return;
    }
    // The next whole second counted from the start, so the text turns over
    // on the second and never skips one.
    const qint64 since = writing->started.msecsTo(model_.now());
    // The position within the current second since the start. Adding 1000 before the second modulo
    // keeps it in 0–999 for a negative difference. For example, 3250 ms gives 250 and a 750 ms
    // wait; -300 gives 700 and a 300 ms wait; an exact second waits a full 1000.
    const qint64 into = ((since % 1000) + 1000) % 1000;
    ticker_.start(static_cast<int>(1000 - into));
}

void PlanWritingSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The constructor's refresh ran while hidden and stopped the timer. Showing the sheet redraws
    // the clock and starts the timer again.
    tick();
    scheduleTick();
}

void PlanWritingSheet::hideEvent(QHideEvent* event) {
    // Stopped before the base handler, so no tick lands on a sheet that is going away.
    ticker_.stop();
    QDialog::hideEvent(event);
}

void PlanWritingSheet::setTryAgain(std::function<void(const std::function<void()>&)> tryAgain) {
    // Replaces any wrapper set before. An empty function makes Try again ask the model directly.
    tryAgainWrapper_ = std::move(tryAgain);
}

void PlanWritingSheet::tryAgainTapped() {
    // With a wrapper, the host decides when askModel runs, or whether it runs at all. Without one,
    // the model is asked at once and the sheet stays open.
    const auto askModel = [this] { model_.writePlanTapped(); };
    if (tryAgainWrapper_)
        tryAgainWrapper_(askModel);
    else
        askModel();
}

QString PlanWritingSheet::titleText() const {
    return title_->text();
}
QList<PlanWritingSheet::StageRow> PlanWritingSheet::shownRows() const {
    // isHidden reads the pane's own flag, not the dialog's visibility, so these accessors also
    // work before the dialog is shown.
    return progress_->isHidden() ? QList<StageRow>() : shownRows_;
}
QStringList PlanWritingSheet::shownNotes() const {
    QStringList notes;
    if (progress_->isHidden())
        return notes;
    // The order is again, then offline, the same as the layout.
    for (QWidget* shown : {againNote_, offlineNote_})
        if (!shown->isHidden())
            notes << shown->accessibleName();
    return notes;
}
QString PlanWritingSheet::shownElapsed() const {
    return progress_->isHidden() ? QString() : elapsed_->text();
}
QString PlanWritingSheet::shownError() const {
    return failure_->isHidden() ? QString() : error_->text();
}

} // namespace qm
