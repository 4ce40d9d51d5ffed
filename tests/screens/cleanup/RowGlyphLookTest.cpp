/*
 * Paints single rows of the cleanup and plan list delegates into off-screen images and samples the
 * risk badge's background from them. paintRow builds a one-item model from a role map and paints
 * it with a fixed 440 by 44 option. It returns the image with the glyph rectangle that the
 * delegate's glyphRect gives for the same rect, and badgeBackground reads one pixel inside that
 * rectangle. kRows names three row kinds, so the single test loops over every row kind, every risk
 * group and two pixel ratios, comparing selected and unselected paints.
 */
#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupRowDelegate.h"
#include "screens/components/ComponentGeometry.h"
#include "screens/components/Theme.h"
#include "screens/plan/PlanListModel.h"
#include "screens/plan/PlanRowDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Pairs the picture with the glyph rectangle so the sampler can find the badge without knowing
// which delegate drew it; the rectangle is in points, so readers scale it by the image's ratio.
struct PaintedRow {
    QImage image;
    QRectF glyph; // in the row's points
};

// One row of `delegate` for a model item holding `roles`, painted 440 by 44
// points at `ratio`, selected when `selected`.
PaintedRow paintRow(QStyledItemDelegate& delegate, const QMap<int, QVariant>& roles, bool selected,
                    qreal ratio, QRectF glyph) {
    // The model takes ownership of the item on appendRow, and both are destroyed when this call
    // returns, so the index is only valid during the paint below.
    QStandardItemModel model;
    auto* item = new QStandardItem;
    for (auto it = roles.begin(); it != roles.end(); ++it)
        item->setData(it.value(), it.key());
    model.appendRow(item);
    // The image is sized in device pixels, 880 by 88 at ratio 2, while setDevicePixelRatio lets
    // the painter keep working in the 440 by 44 points of the option rect.
    QImage image(QSize(440, 44) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // A white fill gives a known backdrop, so any pixel the delegate leaves unpainted reads as
    // white.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 440, 44);
    option.palette = QApplication::palette();
    option.showDecorationSelected = true; // as the list views ask
    // Enabled and active, so adding State_Selected selects with the palette's active group.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    delegate.paint(&painter, option, model.index(0, 0));
    // The painter is ended before the image is copied out, so all of its drawing is in the
    // returned picture.
    painter.end();
    return {image, glyph};
}

// The badge's background near its top edge, above the mark.
QColor badgeBackground(const PaintedRow& row) {
    const qreal ratio = row.image.devicePixelRatio();
    const QPointF at(row.glyph.center().x(), row.glyph.top() + 0.12 * row.glyph.height());
    // Points are scaled by the ratio and truncated, so at ratio 2 the point (20, 14.4) reads
    // device pixel (40, 28).
    return row.image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
}

// A row kind's name and painter, taking group, selection and ratio; lambdas in kRows bind
// planRow's extra flag away so all kinds share this signature.
struct GlyphCase {
    const char* name;
    std::function<PaintedRow(RiskGroup, bool selected, qreal ratio)> paint;
};

// Only the group varies between cases; glyphRect is asked about the same 440 by 44 rect the row is
// painted in, so the sampled place matches the painted one.
PaintedRow cleanupRow(RiskGroup group, bool selected, qreal ratio) {
    CleanupRowDelegate delegate;
    return paintRow(delegate,
                    {{Qt::DisplayRole, QStringLiteral("File manager cache")},
                     {CleanupListModel::DetailRole, QStringLiteral("~/.cache/thumbnails")},
                     {CleanupListModel::LabelRole, QStringLiteral("Deletes")},
                     {CleanupListModel::BytesRole, qint64(2'100'000'000)},
                     {CleanupListModel::GroupRole, int(RiskGroup::Case(group))},
                     {Qt::CheckStateRole, int(Qt::Unchecked)}},
                    selected, ratio, CleanupRowDelegate::glyphRect(QRect(0, 0, 440, 44), nullptr));
}

// withBox goes both to HasTickRole and to glyphRect, so the rectangle sampled is computed for the
// same layout the delegate painted.
PaintedRow planRow(RiskGroup group, bool selected, qreal ratio, bool withBox) {
    PlanRowDelegate delegate;
    return paintRow(delegate,
                    {{Qt::DisplayRole, QStringLiteral("npm download cache")},
                     {PlanListModel::SecondaryRole, QStringLiteral("310 MB of packages")},
                     {PlanListModel::KindRole, QStringLiteral("Tool cleanup")},
                     {PlanListModel::SizeRole, QStringLiteral("310 MB")},
                     {PlanListModel::GlyphRole, int(RiskGroup::Case(group))},
                     {PlanListModel::HasTickRole, withBox},
                     {PlanListModel::TickableRole, true},
                     {Qt::CheckStateRole, int(Qt::Checked)}},
                    selected, ratio,
                    PlanRowDelegate::glyphRect(QRect(0, 0, 440, 44), nullptr, withBox));
}

// The cleanup row, then plan rows with and without a tick box.
const GlyphCase kRows[] = {
    {"cleanup row", cleanupRow},
    {"plan action row", [](RiskGroup group, bool selected,
                           qreal ratio) { return planRow(group, selected, ratio, true); }},
    {"plan keep row", [](RiskGroup group, bool selected,
                         qreal ratio) { return planRow(group, selected, ratio, false); }},
};

} // namespace

// On a selected row the badge's mark keeps its risk colour and stands out
// from what is right behind it, at both pixel ratios; the selection's own
// colour would swallow it.
TEST(RowGlyphLook, SelectedRowsKeepTheBadgeReadable) {
    // Each case paints the row twice, selected and unselected, and the trace names the row kind,
    // group and ratio of any failure.
    for (const GlyphCase& row : kRows) {
        for (const RiskGroup group : RiskGroup::allCases()) {
            for (const qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(std::string(row.name) + " " + group.rawValue().toStdString() +
                             " at ratio " + std::to_string(int(ratio)));
                const PaintedRow selected = row.paint(group, true, ratio);
                // The mark is expected in the group's own colour even on a selected row, so
                // contrast is measured from that colour.
                const QColor mark = toQColor(group.color());
                const QColor behind = badgeBackground(selected);
                // A floor of 2:1; on failure the sampled background's hex name is printed.
                EXPECT_GE(Theme::contrast(mark, behind), 2.0) << behind.name().toStdString();
                // The badge reads as on an unselected row.
                const QColor unselected = badgeBackground(row.paint(group, false, ratio));
                // The two backgrounds' lightness, on QColor's 0 to 255 scale, may differ by at
                // most 12, so selection barely shifts the badge's back.
                EXPECT_LE(std::abs(behind.lightness() - unselected.lightness()), 12);
            }
        }
    }
}
