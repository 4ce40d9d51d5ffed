/*
 * A strip under the plan group pane that shows the ticked byte total, a sentence from
 * PlanTexts::tickedSummary and a "Review and clean" button that switches the sidebar to the ticked
 * item. A Refresher calls refresh on the plan's planChanged and ticksChanged signals. paintEvent
 * draws a one-pixel rule along the top edge.
 */
#include "screens/plan/TickedFooter.h"

#include "app/AppModel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"
#include "screens/plan/PlanTexts.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qm {

TickedFooter::TickedFooter(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // Opaque, on the window's own background: the list scrolls under nothing.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    bytes_ = new QLabel(this);
    bytes_->setTextFormat(Qt::PlainText);
    QFont font = Theme::monospaced(Theme::TextStyle::Title3);
    font.setWeight(QFont::DemiBold);
    bytes_->setFont(font);
    row->addWidget(bytes_);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    Theme::style(summary_, Theme::TextStyle::Body, Theme::secondaryText());
    row->addWidget(summary_);
    row->addStretch(1);
    review_ = new QPushButton(tr("Review and clean"), this);
    review_->setDefault(false);
    Theme::makeProminent(review_);
    connect(review_, &QPushButton::clicked, this, [this] {
        // Compared first, so a click while the ticked item is already selected doesn't set the
        // same selection again.
        if (model_.selection() != SidebarItem::ticked())
            model_.setSelection(SidebarItem::ticked());
    });
    row->addWidget(review_);

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_.tessary(), &TessaryState::planChanged);
    refresher_->watch(&model_.tessary(), &TessaryState::ticksChanged);
    refresh();
}

void TickedFooter::refresh() {
    // The ticked list is read once and feeds the count, the Trash bytes and the button state. The
    // large byte label comes from the model's own tickedBytes instead.
    const QList<AIAction> ticked = model_.tickedActions();
    bytes_->setText(formatByteCount(model_.tickedBytes()));
    summary_->setText(PlanTexts::tickedSummary(int(ticked.size()),
                                               int(model_.appsToQuitForTicked().size()),
                                               PlanTexts::trashBytes(ticked)));
    // With nothing ticked there is nothing to review, so the button is off.
    review_->setEnabled(!ticked.isEmpty());
}

void TickedFooter::paintEvent(QPaintEvent* event) {
    // The base paint runs first, so the rule is drawn over the filled background, in the palette's
    // Mid color.
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

} // namespace qm
