/*
 * Checks the fixed environment screen tests run in. Qt warnings and criticals turn into test
 * failures, except a narrow set of offscreen-plugin lines. Style, font, locale and time zone are
 * fixed, and spinners are frozen.
 */
#include "ScreenEnvironment.h"
#include "screens/components/Spinner.h"

#include <QApplication>
#include <QDateTime>
#include <QFontInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::ScreenEnvironment;

namespace {

// The gtest-spi macros catch the failure the message handler raises, so these planted messages
// prove the handler works without failing this test.
TEST(ScreenEnvironment, AQtWarningFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(qWarning("planted warning"), "planted warning");
    EXPECT_NONFATAL_FAILURE(qCritical("planted critical"), "planted critical");
}

TEST(ScreenEnvironment, OnlyTheOffscreenPluginsDoesNotSupportLinesAreHarmless) {
    struct Row {
        QtMsgType type;
        const char* message;
        bool harmless;
    };
    // Only a warning that starts with "This plugin does not support" is harmless. The same words
    // in lowercase mid-message, other warnings, and the same text sent as a critical all still
    // fail.
    const Row rows[] = {
        {QtWarningMsg, "This plugin does not support propagateSizeHints()", true},
        {QtWarningMsg, "This plugin does not support raise()", true},
        {QtWarningMsg, "QWidget::setLayout: this plugin does not support it", false},
        {QtWarningMsg, "QPainter::begin: Paint device returned engine == 0", false},
        {QtCriticalMsg, "This plugin does not support raise()", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(ScreenEnvironment::isHarmless(row.type, QString::fromUtf8(row.message)),
                  row.harmless);
    }
}

// The base style inside the program's proxy style must be fusion, and the application font must
// resolve to DejaVu Sans.
TEST(ScreenEnvironment, FixedStyleFontLocaleAndTimeZone) {
    // The program's own style wraps the fixed one.
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    // An offset of zero at the epoch shows that local time is UTC.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(0).offsetFromUtc(), 0);
    // A frozen spinner stays still even once shown.
    EXPECT_TRUE(Spinner::isFrozen());
    Spinner spinner;
    spinner.show();
    EXPECT_FALSE(spinner.isTurning());
}

} // namespace
