/*
 * Sums up the current picks in one bar: total size, count, a per-group mix bar, a risk warning and
 * a button to the picked view. The constructor builds the row once. refresh rereads the model at
 * the end of construction and again whenever picks or the plan change.
 */
#include "screens/cleanup/PicksFooter.h"

#include "app/AppModel.h"
#include "screens/components/MixBar.h"
#include "screens/components/Refresher.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "support/ByteCount.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qm {

PicksFooter::PicksFooter(AppModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    // Opaque: the list scrolls under nothing.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);

    size_ = new QLabel(this);
    size_->setTextFormat(Qt::PlainText);
    // Theme::style sets the weight, but the monospaced font set next replaces it, so the weight is
    // applied again to the new font.
    Theme::style(size_, Theme::TextStyle::Title3, QFont::DemiBold);
    size_->setFont(Theme::monospaced(Theme::TextStyle::Title3));
    {
        QFont font = size_->font();
        font.setWeight(QFont::DemiBold);
        size_->setFont(font);
    }
    row->addWidget(size_);

    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    Theme::style(count_, Theme::TextStyle::Body, Theme::secondaryText());
    row->addWidget(count_);

    bar_ = new MixBar(this);
    // 160 wide where there is room; at the window's narrowest the bar gives
    // way, never the figures and the warning beside it.
    bar_->setFixedHeight(8);
    bar_->setMinimumWidth(48);
    bar_->setMaximumWidth(160);
    bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(bar_);

    warning_ = new QWidget(this);
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    auto* icon = new SymbolLabel(Symbols::Id::WarningFilled, Theme::riskColor(RiskGroup::YourData),
                                 14, warning_);
    warningRow->addWidget(icon);
    warningText_ = new QLabel(warning_);
    warningText_->setTextFormat(Qt::PlainText);
    Theme::style(warningText_, Theme::TextStyle::Body, Theme::riskColor(RiskGroup::YourData));
    warningRow->addWidget(warningText_);
    row->addWidget(warning_);

    row->addStretch(1);
    // The button only switches the model's sidebar selection to the picked view.
    review_ = new QPushButton(tr("Review and clean"), this);
    Theme::makeProminent(review_);
    connect(review_, &QPushButton::clicked, this,
            [this] { model_.setSelection(SidebarItem::picked()); });
    row->addWidget(review_);

    refresher_ = new Refresher(this, [this] { refresh(); });
    refresher_->watch(&model_, &AppModel::picksChanged);
    refresher_->watch(&model_, &AppModel::planChanged);
    refresh();
}

void PicksFooter::refresh() {
    size_->setText(formatByteCount(model_.pickedBytes()));
    count_->setText(QString::number(model_.picks().size()) + QStringLiteral(" picked"));
    QList<MixPart> parts;
    // One part per group, in allCases order, including groups with nothing picked.
    for (RiskGroup group : RiskGroup::allCases())
        parts.append(MixPart{group, model_.pickedBytesInGroup(group)});
    bar_->setParts(parts);
    const int risky = model_.riskyPickCount();
    warning_->setVisible(risky > 0);
    // One risky pick reads "1 pick could delete your own files" and three read "3 picks could
    // delete your own files"; the text is set even when a count of zero hides the row.
    warningText_->setText(QString::number(risky) +
                          (risky == 1 ? QStringLiteral(" pick") : QStringLiteral(" picks")) +
                          QStringLiteral(" could delete your own files"));
    // Reviewing needs at least one pick.
    review_->setEnabled(!model_.picks().isEmpty());
}

void PicksFooter::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // A line in the palette's Mid colour runs across the top edge and separates the footer from
    // the list above it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

} // namespace qm
