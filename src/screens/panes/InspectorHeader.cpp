/*
 * Builds an inspector's header as two rows, 14 apart: an optional leading widget beside a column
 * of title and caption, then a size label in large monospaced type followed by a stretch. Look
 * sets the gap, the leading alignment, the spacing between the two lines and whether the caption
 * can be selected.
 */
#include "screens/panes/InspectorHeader.h"

#include "screens/components/PlainLabel.h"
#include "screens/components/Theme.h"

#include <QBoxLayout>
#include <QLabel>

namespace qm {

namespace {

// The inspectors' own gap between their blocks.
constexpr int kBlockGap = 14;

} // namespace

InspectorHeader::InspectorHeader(QWidget* leading, const Look& look, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBlockGap);

    auto* top = new QHBoxLayout;
    top->setSpacing(look.leadingGap);
    // Without a leading widget the titles start at the row's edge.
    if (leading)
        top->addWidget(leading, 0, look.leadingAlignment);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(look.lineSpacing);
    title_ = plainLabel(this, true);
    Theme::style(title_, Theme::TextStyle::Headline);
    caption_ = plainLabel(this, true);
    Theme::style(caption_, Theme::TextStyle::Caption, Theme::secondaryText());
    if (look.selectableCaption)
        caption_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Beside a centred icon the two lines stay together, centred on it.
    const bool centred = look.leadingAlignment.testFlag(Qt::AlignVCenter);
    // Stretches above and below centre the two lines against a vertically centred glyph; with top
    // alignment they sit at the top.
    if (centred)
        titles->addStretch(1);
    titles->addWidget(title_);
    titles->addWidget(caption_);
    if (centred)
        titles->addStretch(1);
    top->addLayout(titles, 1);
    column->addLayout(top);

    sizeRow_ = new QHBoxLayout;
    sizeRow_->setSpacing(10);
    size_ = plainLabel(this, false);
    QFont sizeFont = Theme::monospaced(Theme::TextStyle::Body);
    // 26-pixel demi-bold monospaced figures keep each digit the same width.
    sizeFont.setPixelSize(26);
    sizeFont.setWeight(QFont::DemiBold);
    size_->setFont(sizeFont);
    sizeRow_->addWidget(size_);
    // The trailing stretch keeps the size and added widgets at the leading edge; addBesideSize
    // inserts before it.
    sizeRow_->addStretch(1);
    column->addLayout(sizeRow_);
}

void InspectorHeader::addBesideSize(QWidget* widget) {
    // count() - 1 is the stretch's index, so widgets follow the size in the order they are added.
    sizeRow_->insertWidget(sizeRow_->count() - 1, widget);
}

} // namespace qm
