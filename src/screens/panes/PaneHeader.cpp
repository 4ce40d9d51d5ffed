#include "screens/panes/PaneHeader.h"

#include "screens/components/ElidedLabel.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

namespace {

// The widest a header's text asks the window to be: past it, a text longer
// than any screen's own (a long app or folder name) is cut, not the window
// made wider than the screen.
constexpr int kMostTextWidth = 640;

constexpr int kSubtitleLines = 4;

// The narrowest `label` shows its whole text at (within its lines), up to
// kMostTextWidth: a header's title and subtitle say what the pane is, and
// are never cut.
int wholeTextWidth(const ElidedLabel& label) {
    const QString text = label.text();
    if (text.isEmpty())
        return 0;
    const int lines = std::max(1, label.maxLines());
    const QFontMetrics metrics(label.font());
    int low = metrics.horizontalAdvance(text) / lines;
    int high = std::min(metrics.horizontalAdvance(text) + 2, kMostTextWidth);
    low = std::min(low, high);
    const auto bare = [](QString shown) {
        shown.remove(QLatin1Char(' '));
        shown.remove(QLatin1Char('\n'));
        return shown;
    };
    // Cut, the shown lines end in an ellipsis the text doesn't hold.
    const auto fits = [&](int width) {
        return bare(ElidedLabel::linesFor(text, label.font(), width, lines).join(QString())) ==
               bare(text);
    };
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

} // namespace

PaneHeader::PaneHeader(std::optional<RiskGroup> group, const QString& title,
                       const QString& subtitle, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), title_(new ElidedLabel(title, this)),
      subtitle_(new ElidedLabel(subtitle, this)) {
    row_->setContentsMargins(20, 16, 20, 10);
    row_->setSpacing(12);
    // No alignment for the row as a whole: Qt would lay it out at its
    // one-line size hint and cut the subtitle's further lines. The badge and
    // the trailing widget sit at the top on their own.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    title_->setFont(Theme::font(Theme::TextStyle::Title2, QFont::DemiBold));
    title_->setMaxLines(1);
    subtitle_->setFont(Theme::font(Theme::TextStyle::Body));
    subtitle_->setTextColour(Theme::secondaryText());
    // Two lines at the window's usual sizes; more where the window is at
    // its narrowest, so that the subtitle stays whole.
    subtitle_->setMaxLines(kSubtitleLines);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    // The text column takes the spare width; the row's spacing keeps 12
    // before the trailing widget. The badge goes in front of it.
    row_->addLayout(column, 1);
    column->addStretch(1);
    setGroup(group);
    setTitle(title);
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
    title_->setMinimumWidth(wholeTextWidth(*title_));
}

void PaneHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    subtitle_->setMinimumWidth(wholeTextWidth(*subtitle_));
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
