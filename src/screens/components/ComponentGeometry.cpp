/*
 * Computes bar segments, accessible names and the risk badge for the shared components from byte
 * counts and risk groups, with no widget state, so a widget and a list delegate calling the same
 * function get the same geometry. Both bars lay their segments left to right with a 1-pixel gap
 * after each one and a minimum width per segment, so the sum can exceed the given width when many
 * parts are tiny.
 */
#include "screens/components/ComponentGeometry.h"

#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"
#include "support/ByteCount.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cmath>

namespace qm {

namespace {

// Parts of zero or negative bytes leave both the bar and its accessible name, so the two list the
// same parts.
QList<MixPart> shownParts(const QList<MixPart>& parts) {
    QList<MixPart> shown;
    for (const MixPart& part : parts) {
        if (part.bytes >= 1)
            shown << part;
    }
    return shown;
}

} // namespace

QColor toQColor(const DiskSummary::Color& colour) {
    return QColor::fromRgb(colour.red, colour.green, colour.blue);
}

QColor toQColor(const RiskGroup::Color& colour) {
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue),
                            float(colour.opacity));
}

QList<BarSegment> mixBarSegments(const QList<MixPart>& parts, qreal width) {
    const QList<MixPart> shown = shownParts(parts);
    // Summed in floating point: byte counts near the 64-bit limit must not wrap.
    double total = 0;
    for (const MixPart& part : shown)
        total += double(part.bytes);
    // A total of 0, with every part dropped, is raised to 1 so the division below stays finite.
    total = std::max(total, 1.0);
    // One pixel per shown part is taken off for the gaps. At width 100, parts of 600, 300 and 100
    // bytes share 97 pixels and get widths of 58.2, 29.1 and 9.7.
    const qreal usable = width - qreal(shown.size());
    QList<BarSegment> segments;
    qreal x = 0;
    for (const MixPart& part : shown) {
        const qreal w = std::max<qreal>(2, double(part.bytes) * usable / total);
        segments << BarSegment{x, w, toQColor(part.group.color())};
        x += w + 1;
    }
    return segments;
}

QString riskShortTitle(RiskGroup group) {
    if (group == RiskGroup::UsuallySafe)
        return QStringLiteral("Usually safe");
    return group.title();
}

QString mixBarAccessibleName(const QList<MixPart>& parts) {
    QStringList phrases;
    for (const MixPart& part : shownParts(parts))
        phrases << formatByteCount(part.bytes) + QLatin1Char(' ') +
                       riskShortTitle(part.group).toLower();
    return phrases.join(QStringLiteral(", "));
}

QList<BarSegment> storageBarSegments(const std::vector<DiskSummary::Category>& categories,
                                     std::int64_t total, qreal width) {
    const double whole = double(std::max<std::int64_t>(1, total));
    QList<BarSegment> segments;
    qreal x = 0;
    for (const DiskSummary::Category& category : categories) {
        // Unlike the mix bar, no category is dropped and no room is kept for the gaps; a zero-byte
        // category still gets 1 pixel.
        const qreal w = std::max<qreal>(1, double(category.bytes) * width / whole);
        segments << BarSegment{x, w, toQColor(category.color)};
        x += w + 1;
    }
    return segments;
}

QString storageBarAccessibleName(const std::vector<DiskSummary::Category>& categories) {
    QStringList phrases;
    for (const DiskSummary::Category& category : categories)
        phrases << category.name + QLatin1Char(' ') + formatByteCount(category.bytes);
    return phrases.join(QStringLiteral(", "));
}

qreal meterFillWidth(double fraction, qreal width) {
    // std::clamp would pass NaN through unchanged, so NaN is caught first and shows as an empty
    // gauge.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0) * width;
}

std::optional<QString> riskGlyphText(RiskGroup group) {
    switch (group) {
    case RiskGroup::UsuallySafe:
        return QStringLiteral("\u2713");
    case RiskGroup::Redownload:
        return QStringLiteral("\u2193");
    case RiskGroup::YourData:
        return QStringLiteral("!");
    case RiskGroup::Personal:
        return QStringLiteral("!!");
    case RiskGroup::Unknown:
        return QStringLiteral("?");
    case RiskGroup::Protected:
        return std::nullopt;
    }
    return std::nullopt;
}

void paintRiskGlyph(QPainter& painter, const QRectF& square, RiskGroup group) {
    const qreal size = std::min(square.width(), square.height());
    // The badge is the largest square centred in `square`, so a rectangle that isn't square still
    // gives a square badge.
    const QRectF box(square.center().x() - size / 2, square.center().y() - size / 2, size, size);
    const QColor colour = toQColor(group.color());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath back;
    back.addRoundedRect(box, 0.3 * size, 0.3 * size);
    painter.fillPath(back, Theme::tint(colour, 0.15));
    if (const std::optional<QString> text = riskGlyphText(group)) {
        QFont font(Theme::family());
        // Sizes scale with the badge. At 20 pixels the corner radius is 6, the text is 11 pixels
        // (0.56 × 20 = 11.2, rounded) and the lock is 10; each is at least 1.
        font.setPixelSize(std::max(1, int(std::lround(0.56 * size))));
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, *text);
    } else {
        const int side = std::max(1, int(std::lround(0.48 * size)));
        const QPixmap lock =
            Symbols::pixmap(Symbols::Id::LockFilled, colour, side, Symbols::paintRatio(painter));
        painter.drawPixmap(QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0),
                           lock);
    }
    painter.restore();
}

} // namespace qm
