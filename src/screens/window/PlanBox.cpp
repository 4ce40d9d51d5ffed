/*
 * Shows a small rounded box that is visible only while the plan state's writing() holds a value.
 * It holds a two-line caption and a link-styled "Show progress" button, which sets showingWriting
 * so the writing sheet can appear. refresh() runs on writingChanged through the Refresher and once
 * at construction. paintEvent fills the box with the same tint that the constructor stores in the
 * kPaintedFill property.
 */
#include "screens/window/PlanBox.h"

#include "plan/TessaryState.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/FocusRing.h"
#include "screens/components/Refresher.h"
#include "screens/components/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

PlanBox::PlanBox(TessaryState& tessary, QWidget* parent)
    : QWidget(parent), tessary_(tessary), refresher_(new Refresher(this, [this] { refresh(); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    setProperty(FocusRing::kPaintedFill, Theme::tint(Theme::secondaryText(), 0.08));
    column->setSpacing(4);
    auto* note = new ElidedLabel(QStringLiteral("Writing your plan\u2026"));
    note->setMaxLines(2);
    note->setFont(Theme::font(Theme::TextStyle::Caption));
    note->setTextColour(Theme::secondaryText());
    column->addWidget(note);
    button_ = new QPushButton(QCoreApplication::translate("PlanBox", "Show progress"));
    button_->setFont(Theme::font(Theme::TextStyle::Caption));
    Theme::makeLink(button_);
    column->addWidget(button_, 0, Qt::AlignLeft);
    // The button only raises the flag; opening the sheet is left to whoever watches
    // showingWriting.
    connect(button_, &QPushButton::clicked, this, [this] { tessary_.setShowingWriting(true); });
    refresher_->watch(&tessary_, &TessaryState::writingChanged);
    refresh();
}

void PlanBox::refresh() {
    // Hidden whenever nothing is being written, so the box takes no space in the sidebar then.
    setVisible(tessary_.writing().has_value());
}

void PlanBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of 8 on both axes, over the widget's whole rectangle.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, Theme::tint(Theme::secondaryText(), 0.08));
}

} // namespace qm
