/*
 * Shows one keep item of the current plan. A stacked layout switches between an empty state and a
 * scrolled page holding a header, two question-and-answer blocks and a reveal button. setItemID
 * stores the id, and refresh looks it up again in the plan's keep list. A Refresher also calls
 * refresh when the plan or the report changes. shown_ keeps a copy of the found item, which the
 * reveal button reads when clicked.
 */
#include "screens/plan/KeepInspector.h"

#include "app/AppModel.h"
#include "screens/components/QA.h"
#include "screens/components/Refresher.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/Symbols.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/InspectorHeader.h"
#include "screens/panes/InspectorScroll.h"
#include "screens/panes/NoticeBar.h"
#include "screens/plan/PlanTexts.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace qm {

KeepInspector::KeepInspector(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView(Symbols::Id::InspectorEmpty, tr("Nothing selected"),
                                tr("Select a row to see why it's best left alone."), this);
    stack_->addWidget(empty_);

    scroll_ = new InspectorScroll(this);
    QWidget* content = scroll_->widget();
    QVBoxLayout* column = scroll_->column();

    // The glyph is fixed to the protected group; only the texts change from item to item.
    auto* header =
        new InspectorHeader(new RiskGlyph(RiskGroup::Protected, 24, content), {}, content);
    label_ = header->titleLabel();
    path_ = header->captionLabel();
    size_ = header->sizeLabel();
    column->addWidget(header);

    reason_ = new QA(tr("Why to leave it alone"), {}, content);
    alternative_ = new QA(tr("A safer way to save space"), {}, content);
    column->addWidget(reason_);
    column->addWidget(alternative_);

    show_ = new QPushButton(model_.platform().showInFileManagerTitle, content);
    connect(show_, &QPushButton::clicked, this, [this] {
        // The path as the plan stores it, not the one shown.
        if (!shown_ || !shown_->path)
            return;
        // The answer may come after this inspector has gone.
        model_.desktop()->reveal(
            {*shown_->path}, [inspector = QPointer<KeepInspector>(this)](bool shown) {
                // The QPointer becomes null once the inspector is destroyed, so the late answer is
                // dropped instead of reaching a dead widget.
                if (inspector)
                    NoticeBar::report(inspector, shown, ShowInFinderButton::failureText());
            });
    });
    column->addWidget(show_, 0, Qt::AlignLeft);
    column->addStretch(1);
    stack_->addWidget(scroll_);

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_, &AppModel::reportChanged);
    refresh();
}

// True only while an item is shown, because refresh switches to the scroll page only after finding
// one.
bool KeepInspector::isShowingItem() const {
    return stack_->currentWidget() == scroll_;
}

void KeepInspector::setItemID(const std::optional<QString>& id) {
    // The same id skips the lookup; plan changes reach refresh through the Refresher instead.
    if (id == id_)
        return;
    id_ = id;
    refresh();
}

void KeepInspector::refresh() {
    // Cleared first, so a vanished item or a missing plan leaves nothing stale for the reveal
    // button to use.
    shown_.reset();
    if (const std::optional<AIPlan>& plan = model_.tessary().plan(); plan && id_)
        for (const AIPlan::Keep& keep : plan->keep)
            if (keep.id == *id_) {
                // The first keep entry with a matching id is the one shown.
                shown_ = keep;
                break;
            }
    if (!shown_) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    const AIPlan::Keep& item = *shown_;
    label_->setText(item.label);
    // Optional fields hide their label and clear its text, so an earlier item's path or size never
    // lingers.
    path_->setVisible(item.path.has_value());
    path_->setText(item.path ? PlanTexts::displayPath(*item.path, model_.planHome()) : QString());
    size_->setVisible(item.bytes.has_value());
    size_->setText(item.bytes ? formatByteCount(*item.bytes) : QString());
    reason_->setAnswer(item.reason);
    // An alternative that is present but empty counts as absent, and its block hides.
    const bool hasAlternative = item.alternative && !item.alternative->isEmpty();
    alternative_->setVisible(hasAlternative);
    alternative_->setAnswer(hasAlternative ? *item.alternative : QString());
    // The button shows only when a stored path exists, matching the guard in its click handler.
    show_->setVisible(item.path.has_value());
    stack_->setCurrentWidget(scroll_);
}

} // namespace qm
