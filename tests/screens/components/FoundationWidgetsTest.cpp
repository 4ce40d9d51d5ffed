#include "screens/components/ElidedLabel.h"
#include "screens/components/PlainLabel.h"
#include "screens/components/Refresher.h"
#include "screens/components/Switch.h"
#include "screens/components/Theme.h"
#include "screens/panes/ClickableRow.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/SectionTitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;

namespace {

const QString kLong = QStringLiteral(
    "A long sentence about the caches of many programs that never fits on one short line");

TEST(ElidedLabel, CutsToItsLineLimitWithAnEllipsis) {
    struct Row {
        const char* name;
        int maxLines;
        ElidedLabel::Mode mode;
        int width;
        int lines;
        bool elided;
    };
    const Row rows[] = {
        {"one line, end", 1, ElidedLabel::Mode::End, 120, 1, true},
        {"two lines, end", 2, ElidedLabel::Mode::End, 120, 2, true},
        {"two lines, room enough", 2, ElidedLabel::Mode::End, 2000, 1, false},
        {"no limit wraps it all", 0, ElidedLabel::Mode::End, 120, -1, false},
        {"one line, middle", 1, ElidedLabel::Mode::Middle, 120, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ElidedLabel label(kLong);
        label.setMaxLines(row.maxLines);
        label.setElideMode(row.mode);
        label.resize(row.width, 200);
        const QStringList lines = label.shownLines(row.width);
        if (row.lines > 0)
            EXPECT_EQ(lines.size(), row.lines);
        else
            EXPECT_GT(lines.size(), 2);
        EXPECT_EQ(label.isElided(), row.elided);
        const QFontMetrics metrics(label.font());
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), row.width);
        if (row.elided && row.mode == ElidedLabel::Mode::End) {
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
        }
        if (row.mode == ElidedLabel::Mode::Middle) {
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("A long")));
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("line")));
        }
        EXPECT_EQ(label.heightForWidth(row.width), int(lines.size()) * metrics.lineSpacing());
    }
}

// Names, paths and messages come from outside: markup shows as typed and
// "&" never turns into a shortcut.
TEST(OutsideText, MarkupShowsLiterallyAndAmpersandShowsOnButtons) {
    const QString name = QStringLiteral("<b>Tom</b> & Jerry");
    ElidedLabel label(name);
    EXPECT_EQ(label.shownLines(2000), QStringList{name});

    QPushButton button(Theme::buttonTitle(name));
    EXPECT_EQ(button.text(), QStringLiteral("<b>Tom</b> && Jerry"));
    EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
    EXPECT_TRUE(QKeySequence::mnemonic(QStringLiteral("Tom & Jerry")).count() == 1)
        << "a single & would make Alt+J a shortcut and hide the &";

    SectionTitle title(name);
    EXPECT_EQ(title.textFormat(), Qt::PlainText);
    EXPECT_EQ(title.text(), name.toUpper());

    EmptyStateView empty(Symbols::Id::CheckCircle, name, name);
    for (QLabel* shown : empty.findChildren<QLabel*>()) {
        if (!shown->text().isEmpty()) {
            EXPECT_EQ(shown->textFormat(), Qt::PlainText);
        }
    }
}

// Every way the screens make a label for outside text keeps it plain, and
// wraps as its maker says.
TEST(OutsideText, PlainLabelsReadNoMarkup) {
    const QString name = QStringLiteral("<b>Tom</b> & Jerry");
    QWidget parent;
    QLabel* later = nullptr;
    struct Row {
        const char* name;
        QLabel* label;
        bool wraps;
    };
    const Row rows[] = {
        {"empty, wrapping", plainLabel(&parent), true},
        {"empty, one line", plainLabel(&parent, false), false},
        {"one line of text", plainLabel(name, &parent), false},
        {"styled text",
         plainLabel(name, Theme::TextStyle::Caption, Theme::secondaryText(), &parent), true},
        {"beside a symbol",
         (symbolRow(&parent, Symbols::Id::Info, Theme::secondaryText(), later), later), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.label, nullptr);
        EXPECT_TRUE(parent.isAncestorOf(row.label));
        EXPECT_EQ(row.label->textFormat(), Qt::PlainText);
        EXPECT_EQ(row.label->wordWrap(), row.wraps);
    }
    EXPECT_EQ(rows[2].label->text(), name);
}

TEST(Refresher, ABurstOfSignalsRefreshesOnce) {
    int refreshes = 0;
    QObject host;
    Refresher refresher(&host, [&refreshes] { ++refreshes; });
    QObject source;
    refresher.watch(&source, &QObject::objectNameChanged);
    source.setObjectName(QStringLiteral("a"));
    source.setObjectName(QStringLiteral("b"));
    source.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(refresher.isPending());
    QApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    source.setObjectName(QStringLiteral("d"));
    refresher.flush();
    EXPECT_EQ(refreshes, 2);
    QApplication::processEvents();
    EXPECT_EQ(refreshes, 2);
}

TEST(ClickableRow, AClickOnAChildOrReturnPressesTheRow) {
    ClickableRow row;
    auto* label = new QLabel(QStringLiteral("Large files"));
    row.addWidget(label, 1);
    row.resize(300, 40);
    row.show();
    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    // The label lets the click through to the row under it.
    EXPECT_EQ(row.childAt(label->geometry().center()), nullptr);
    QTest::mouseClick(&row, Qt::LeftButton, {}, label->geometry().center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    row.setFocus();
    QTest::keyClick(&row, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(Switch, TogglesOnClickAndSpace) {
    Switch toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

} // namespace
