/*
 * Pins each status colour and the purple accent to fixed RGB values, and checks that the accent
 * follows the application palette's Highlight. It also checks that tinting only lowers alpha and
 * that the three text colours are ordered by opacity.
 */
#include "screens/components/Theme.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// The four status colours are the risk groups' own, so a status and a group
// never drift apart.
TEST(Theme, StatusColoursAreTheRiskGroupColours) {
    struct Row {
        const char* name;
        QColor status;
        RiskGroup group;
        QColor rgb;
    };
    const Row rows[] = {
        {"green", Theme::green(), RiskGroup::UsuallySafe, QColor(35, 147, 79)},
        {"blue", Theme::blue(), RiskGroup::Redownload, QColor(43, 118, 201)},
        {"amber", Theme::amber(), RiskGroup::YourData, QColor(199, 125, 6)},
        {"red", Theme::red(), RiskGroup::Personal, QColor(207, 59, 55)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // rgba() also compares alpha, so an equal colour with a different opacity would fail.
        EXPECT_EQ(row.status.rgba(), row.rgb.rgba());
        EXPECT_EQ(Theme::riskColor(row.group).rgba(), row.rgb.rgba());
    }
    EXPECT_EQ(Theme::accentPurple().rgba(), QColor(106, 75, 216).rgba());
}

TEST(Theme, AccentIsTheDesktopsHighlightAndNeverThePurple) {
    // The palette is application-wide, so the original is saved and put back. EXPECT does not
    // return early, so the restore runs even when a check fails.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Highlight, QColor(200, 30, 120));
    QApplication::setPalette(palette);
    EXPECT_EQ(Theme::accent(), QColor(200, 30, 120));
    EXPECT_NE(Theme::accent(), Theme::accentPurple());
    QApplication::setPalette(saved);
}

TEST(Theme, TintsKeepTheColourAtALowerOpacity) {
    const QColor tinted = Theme::tint(Theme::green(), 0.15);
    EXPECT_EQ(tinted.rgb(), Theme::green().rgb());
    EXPECT_NEAR(tinted.alphaF(), 0.15, 0.01);
    // Tinting multiplies the existing alpha: 0.5 of 0.5 gives 0.25, not 0.5.
    EXPECT_NEAR(Theme::tint(Theme::tint(Qt::black, 0.5), 0.5).alphaF(), 0.25, 0.01);
    // Tertiary text is fainter than secondary, and secondary is fainter than primary.
    EXPECT_LT(Theme::tertiaryText().alphaF(), Theme::secondaryText().alphaF());
    EXPECT_LT(Theme::secondaryText().alphaF(), Theme::primaryText().alphaF());
}

} // namespace
