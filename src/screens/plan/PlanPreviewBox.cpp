/*
 * Tells the user what a plan would say about the selected cleanup item, inside a purple-tinted
 * card that also holds the button to write a plan. `setItem` is the only update path. It always
 * replaces the explanatory message and rebuilds the heading rows only when the group's heading
 * list differs from the one shown. The static `headings` and `message` hold the texts, so they can
 * be read without a widget.
 */
#include "screens/plan/PlanPreviewBox.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "screens/plan/WritePlanButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

PlanPreviewBox::PlanPreviewBox(AppModel& model, QWidget* parent)
    : TintedCard(Theme::accentPurple(), 0.08, parent), model_(model) {
    setRadius(10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* title = new QLabel(tr("\u2726 Your plan will tell you"), this);
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::Body, QFont::DemiBold);
    column->addWidget(title);

    headingList_ = new QWidget(this);
    headingRows_ = new QVBoxLayout(headingList_);
    headingRows_->setContentsMargins(0, 0, 0, 0);
    headingRows_->setSpacing(4);
    column->addWidget(headingList_);

    message_ = new ElidedLabel(this);
    // Zero max lines lets the message wrap to as many lines as it needs.
    message_->setMaxLines(0);
    message_->setFont(Theme::font(Theme::TextStyle::Callout));
    message_->setTextColour(Theme::secondaryText());
    column->addWidget(message_);

    write_ = new WritePlanButton(model_, tr("Write my plan"), this);
    column->addWidget(write_, 0, Qt::AlignLeft);
}

QStringList PlanPreviewBox::headings(RiskGroup group) {
    // A protected item gets two headings, the reasons to leave it and a safer alternative. Every
    // other group gets the same four.
    if (group == RiskGroup::Protected)
        return {tr("Why to leave it alone"), tr("A safer way to save space")};
    return {tr("What it is"), tr("What you'd lose"), tr("Before and after"),
            tr("Why it's suggested")};
}

QString PlanPreviewBox::message(const CleanupItem& item) {
    // A large file gets its own sentence whatever its group.
    if (item.id.startsWith(QStringLiteral("large:")))
        return tr("AI works out what this file likely is from its name, size and dates, and what "
                  "you'd lose without it.");
    switch (item.group) {
    case RiskGroup::YourData:
        return tr("This could hold your data. The plan says what you'd lose before you decide.");
    case RiskGroup::Personal:
        return tr("This is likely your own. The plan explains it first, and never ticks it for "
                  "you.");
    case RiskGroup::Unknown:
        return tr("Quillmoor doesn't recognize this. AI works out what it likely is from its "
                  "name, size and dates.");
    case RiskGroup::Protected:
        return tr("Quillmoor doesn't clean this, but the plan suggests a safer way to save space.");
    // These two groups, and any value the switch doesn't list, fall through to the general
    // sentence below.
    case RiskGroup::UsuallySafe:
    case RiskGroup::Redownload:
        break;
    }
    return tr("AI writes these for every item from names, sizes and dates. Never file contents.");
}

void PlanPreviewBox::setItem(const CleanupItem& item) {
    message_->setText(message(item));
    const QStringList texts = headings(item.group);
    // Moving between items of the same group keeps the existing heading widgets. Only a change of
    // group rebuilds them.
    if (texts == shownHeadings())
        return;
    // Deletes each heading row widget, which takes its icon and label with it, then the layout
    // item itself.
    while (QLayoutItem* entry = headingRows_->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    // The old label pointers are dangling after the rows were deleted, so the list is emptied
    // before new labels are added.
    headingLabels_.clear();
    for (const QString& text : texts) {
        auto* row = new QWidget(headingList_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* icon = new SymbolLabel(Symbols::Id::LockFilled,
                                     Theme::tint(Theme::accentPurple(), 0.75), 10, row);
        icon->setFixedWidth(12);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon, 0, Qt::AlignVCenter);
        auto* label = new QLabel(text, row);
        label->setTextFormat(Qt::PlainText);
        Theme::style(label, Theme::TextStyle::Body);
        line->addWidget(label, 1, Qt::AlignVCenter);
        headingRows_->addWidget(row);
        headingLabels_.append(label);
    }
    // Read out as one element.
    headingList_->setAccessibleName(texts.join(QStringLiteral(", ")));
}

QStringList PlanPreviewBox::shownHeadings() const {
    // Read back from the labels themselves, so the comparison in `setItem` reflects what is
    // actually on screen.
    QStringList texts;
    for (const QLabel* label : headingLabels_)
        texts << label->text();
    return texts;
}

} // namespace qm
