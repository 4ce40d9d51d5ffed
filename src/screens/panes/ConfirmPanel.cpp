/*
 * Builds a review's confirmation column inside an InspectorScroll: a fixed heading and a question
 * label at the top of the host's parts layout, then one stacked action area with three pages (a
 * progress bar with its label, a spinner with a sentence, and the host's confirm layout). The show
 * methods fill a page and switch to it through show(), which records the action. The panel starts
 * on the confirm page.
 */
#include "screens/panes/ConfirmPanel.h"

#include "screens/components/Spinner.h"
#include "screens/components/Theme.h"
#include "screens/panes/InspectorScroll.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>

namespace qm {

ConfirmPanel::ConfirmPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new InspectorScroll(this);
    outer->addWidget(scroll);
    QWidget* content = scroll->widget();
    QVBoxLayout* column = scroll->column();
    parts_ = new QVBoxLayout;
    parts_->setContentsMargins(0, 0, 0, 0);
    parts_->setSpacing(14);
    // parts_ comes before the action area in the scroll column, so host parts sit under the two
    // heading lines and above the actions.
    column->addLayout(parts_);
    // Every review opens with the same two lines; the host asks the question.
    auto* before = new QLabel(tr("Before cleaning").toUpper(), content);
    before->setTextFormat(Qt::PlainText);
    Theme::style(before, Theme::TextStyle::Caption, QFont::DemiBold, Theme::secondaryText());
    parts_->addWidget(before);
    question_ = new QLabel(content);
    question_->setTextFormat(Qt::PlainText);
    question_->setWordWrap(true);
    Theme::style(question_, Theme::TextStyle::Title2, QFont::DemiBold);
    parts_->addWidget(question_);

    auto* actionHolder = new QWidget(content);
    // The stacked layout keeps all three pages built, so switching only changes which one is
    // visible.
    actions_ = new QStackedLayout(actionHolder);

    progress_ = new QWidget(actionHolder);
    {
        auto* layout = new QVBoxLayout(progress_);
        layout->setContentsMargins(0, 0, 0, 0);
        bar_ = new QProgressBar(progress_);
        bar_->setTextVisible(false);
        layout->addWidget(bar_);
        progressLabel_ = new QLabel(progress_);
        progressLabel_->setTextFormat(Qt::PlainText);
        layout->addWidget(progressLabel_);
        // The pages share the tallest one's height: keep the label by its bar.
        layout->addStretch(1);
    }
    actions_->addWidget(progress_);

    waiting_ = new QWidget(actionHolder);
    {
        auto* layout = new QHBoxLayout(waiting_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Spinner(16, waiting_), 0, Qt::AlignTop);
        waitingLabel_ = new QLabel(waiting_);
        waitingLabel_->setTextFormat(Qt::PlainText);
        waitingLabel_->setWordWrap(true);
        waitingLabel_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        layout->addWidget(waitingLabel_, 1, Qt::AlignTop);
    }
    actions_->addWidget(waiting_);

    confirmPage_ = new QWidget(actionHolder);
    confirm_ = new QVBoxLayout(confirmPage_);
    confirm_->setContentsMargins(0, 0, 0, 0);
    confirm_->setSpacing(14);
    actions_->addWidget(confirmPage_);
    // Start on confirm, matching action_'s default.
    actions_->setCurrentWidget(confirmPage_);

    column->addWidget(actionHolder);
    // The trailing stretch keeps the blocks at the top when the content is shorter than the view.
    column->addStretch(1);
}

void ConfirmPanel::showProgress(int done, int total, const QString& label) {
    // max(total, 1) keeps the range non-empty: total 0 gives 0..1 with value 0 instead of the busy
    // animation a 0..0 bar shows. done is clamped too: 7 of 5 draws as 5 of 5.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(std::clamp(done, 0, std::max(total, 1)));
    progressLabel_->setText(label);
    // The bar is labelled by the line under it.
    bar_->setAccessibleName(label);
    show(Action::Progress);
}

void ConfirmPanel::showWaiting(const QString& text) {
    waitingLabel_->setText(text);
    show(Action::Waiting);
}

void ConfirmPanel::showConfirm() {
    show(Action::Confirm);
}

void ConfirmPanel::show(Action action) {
    action_ = action;
    // Any action other than Progress or Waiting shows the confirm page.
    QWidget* page = action == Action::Progress  ? progress_
                    : action == Action::Waiting ? waiting_
                                                : confirmPage_;
    if (actions_->currentWidget() != page)
        actions_->setCurrentWidget(page);
}

} // namespace qm
