#pragma once

#include "cleanup/RiskGroup.h"
#include "scanning/DiskSummary.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace qm {

// The drawing rules of the shared components as pure functions, so bars and
// badges look the same in widgets and in list delegates. Lengths are logical
// pixels.

// One filled rectangle of a bar, left edge and width along the bar.
struct BarSegment {
    qreal x = 0;
    qreal width = 0;
    QColor colour;
    bool operator==(const BarSegment&) const = default;
};

// One part of the byte bar split by risk group.
struct MixPart {
    RiskGroup group;
    std::int64_t bytes = 0;
};

// The byte bar's segments at `width`: parts below 1 byte are dropped, the
// rest keep their order, each at least 2 wide, 1 apart.
QList<BarSegment> mixBarSegments(const QList<MixPart>& parts, qreal width);
// "2.1 GB usually safe, 840 MB re-downloadable": the parts drawn, in order.
QString mixBarAccessibleName(const QList<MixPart>& parts);
// The group's short title ("Usually safe"; the others are their titles).
QString riskShortTitle(RiskGroup group);

// The disk bar's segments at `width`: every category in order, at least 1
// wide, 1 apart; the total counts as at least 1.
QList<BarSegment> storageBarSegments(const std::vector<DiskSummary::Category>& categories,
                                     std::int64_t total, qreal width);
// "Applications 31.2 GB, Your files 118 GB".
QString storageBarAccessibleName(const std::vector<DiskSummary::Category>& categories);

// The gauge's filled width: the fraction clamped to 0…1 (not a number
// counts as 0) of the width.
qreal meterFillWidth(double fraction, qreal width);

// The risk badge's front text ("✓", "↓", "!", "!!", "?"); none for the
// protected group, which shows the filled lock.
std::optional<QString> riskGlyphText(RiskGroup group);
// Paints the risk badge into `square` (its side is the badge's size).
void paintRiskGlyph(QPainter& painter, const QRectF& square, RiskGroup group);

QColor toQColor(const DiskSummary::Color& colour);
QColor toQColor(const RiskGroup::Color& colour);

} // namespace qm
