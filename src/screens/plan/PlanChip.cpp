/*
 * Paints a fixed-size capsule: a faint tint of the group's risk colour, the risk glyph at the
 * left, then the group label. sizeHint and paintEvent share the padding, glyph and gap constants,
 * so a change to one must suit both. setGroup refreshes the accessible name, the geometry and the
 * paint, since the label's width can change with the group.
 */
#include "screens/plan/PlanChip.h"

#include "screens/components/ComponentGeometry.h"
#include "screens/components/Theme.h"
#include "screens/plan/PlanTexts.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

namespace {
// Pixel sizes shared by sizeHint and paintEvent.
constexpr int kGlyph = 14;
constexpr int kPadX = 8;
constexpr int kPadY = 3;
constexpr int kGap = 5;

QFont chipFont() {
    return Theme::font(Theme::TextStyle::Caption, QFont::Medium);
}
} // namespace

PlanChip::PlanChip(PlanGroup group, QWidget* parent) : QWidget(parent), group_(group) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label());
}

void PlanChip::setGroup(PlanGroup group) {
    if (group == group_)
        return;
    group_ = group;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString PlanChip::label() const {
    return PlanTexts::groupLabel(group_);
}

QSize PlanChip::sizeHint() const {
    const QFontMetrics metrics(chipFont());
    // The height fits the taller of glyph and text: a 16 px font line gives 16 + 2 × 3 = 22.
    const int height = std::max(kGlyph, metrics.height()) + 2 * kPadY;
    // The width is 8 + 14 + 5 + the label's advance + 8, so a 40 px label needs 75.
    return {kPadX + kGlyph + kGap + metrics.horizontalAdvance(label()) + kPadX, height};
}

void PlanChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the antialiased edge lies inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const RiskGroup glyph = group_.riskGroup();
    QPainterPath capsule;
    // A corner radius of half the height turns both ends into semicircles.
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, Theme::tint(Theme::riskColor(glyph), 0.1));
    paintRiskGlyph(painter, QRectF(kPadX, (height() - kGlyph) / 2.0, kGlyph, kGlyph), glyph);
    painter.setFont(chipFont());
    painter.setPen(Theme::primaryText());
    // The text box starts after the left pad, the glyph and the gap, and runs to the right pad.
    const QRect text(kPadX + kGlyph + kGap, 0, width() - kPadX - kGlyph - kGap - kPadX + 1,
                     height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label());
}

} // namespace qm
