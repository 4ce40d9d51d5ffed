#include "screens/panes/PaneHeader.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qm {

PaneHeader::PaneHeader(std::optional<RiskGroup> group, const QString& title,
                       const QString& subtitle, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), title_(new ElidedLabel(title, this)),
      subtitle_(new ElidedLabel(subtitle, this)) {
    row_->setContentsMargins(20, 16, 20, 10);
    row_->setSpacing(12);
    row_->setAlignment(Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_->setFont(Theme::font(Theme::TextStyle::Title2, QFont::DemiBold));
    title_->setMaxLines(1);
    subtitle_->setFont(Theme::font(Theme::TextStyle::Body));
    subtitle_->setTextColour(Theme::secondaryText());
    subtitle_->setMaxLines(2);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    // The text column takes the spare width; the row's spacing keeps 12
    // before the trailing widget. The badge goes in front of it.
    row_->addLayout(column, 1);
    setGroup(group);
    setSubtitle(subtitle);
}

void PaneHeader::setGroup(std::optional<RiskGroup> group) {
    if (!group) {
        delete glyph_;
        glyph_ = nullptr;
        return;
    }
    if (glyph_) {
        glyph_->setGroup(*group);
        return;
    }
    glyph_ = new RiskGlyph(*group, 26, this);
    row_->insertWidget(0, glyph_, 0, Qt::AlignTop);
}

void PaneHeader::setTitle(const QString& title) {
    title_->setText(title);
}

void PaneHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void PaneHeader::setTrailing(QWidget* trailing) {
    if (trailing_ == trailing)
        return;
    delete trailing_;
    trailing_ = trailing;
    if (trailing)
        row_->addWidget(trailing, 0, Qt::AlignTop);
}

} // namespace qm
