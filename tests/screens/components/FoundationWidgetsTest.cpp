/*
 * Unit tests for small shared widgets and helpers that show outside text and take input.
 * ElidedLabel is checked through shownLines, isElided and heightForWidth for line limits and elide
 * modes, and through the static linesFor for keeping a figure with its unit at every width.
 * keepFiguresWhole, buttonTitle and the plain label makers are checked to show text literally.
 * Refresher's coalescing of signal bursts, ClickableRow's click and Return handling, and Switch's
 * toggling are driven with QTest events.
 */
#include "screens/components/ElidedLabel.h"
#include "screens/components/FigureText.h"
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
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Long enough to need several lines at 120 points.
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
    // maxLines 0 means no limit; lines of -1 marks a row that only needs more than two lines.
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
            // Middle elision keeps both the text's start and its end on the last line.
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("A long")));
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("line")));
        }
        // Height is the line count times the font's line spacing, so two lines take twice
        // lineSpacing.
        EXPECT_EQ(label.heightForWidth(row.width), int(lines.size()) * metrics.lineSpacing());
    }
}

// A size never wraps between its number and its unit, at any width; the
// lines are the text's own, blanks and all.
TEST(ElidedLabel, AFigureKeepsItsUnitOnItsLine) {
    const QString texts[] = {
        QStringLiteral("You freed 1.89 GB since this scan"),
        QStringLiteral("3 items, 168.9 MB, will be deleted for good. You can't put them back."),
        QStringLiteral("Zero KB to free, and 1 byte or 999 bytes left over"),
    };
    // A line ending in a digit or "Zero", followed by a line starting with a unit, would mean a
    // figure was split from its unit.
    const QRegularExpression endsInNumber(QStringLiteral("(\\d|Zero)$"));
    const QRegularExpression startsWithUnit(QStringLiteral("^(bytes?|[KMGTPE]B)\\b"));
    const QFont font = Theme::font(Theme::TextStyle::Body);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const int natural = QFontMetrics(font).horizontalAdvance(text);
        // Every width from 40 up to the natural width is tried, so each possible break point is
        // met.
        for (int width = 40; width <= natural; ++width) {
            const QStringList lines = ElidedLabel::linesFor(text, font, width, 0);
            // Joining with single spaces must give back the text, so wrapping breaks only at
            // spaces and drops or changes nothing.
            EXPECT_EQ(lines.join(u' '), text) << width;
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                EXPECT_FALSE(lines[i].contains(endsInNumber) &&
                             lines[i + 1].contains(startsWithUnit))
                    << width << ": " << lines[i].toStdString() << " / "
                    << lines[i + 1].toStdString();
        }
    }
}

TEST(FigureText, JoinsANumberToItsUnitAndNothingElse) {
    // A no-break space U+00A0 replaces only the space between a number or "Zero" and an exact unit
    // word; "GBs", "Bytes", "Zeros" and "KBD" stay as written.
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"Frees 168.9 MB", "Frees 168.9\u00a0MB"},
        {"Zero KB, 1 byte, 12 bytes, 2.34 GB, 5 TB",
         "Zero\u00a0KB, 1\u00a0byte, 12\u00a0bytes, 2.34\u00a0GB, 5\u00a0TB"},
        // Counts and words that only begin like a unit stay as written.
        {"3 items, 2 GBs, 4 Bytes, Zeros KB, 7 KBD", "3 items, 2 GBs, 4 Bytes, Zeros KB, 7 KBD"},
        {"Debian 12 is 12 MB", "Debian 12 is 12\u00a0MB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(keepFiguresWhole(QString::fromUtf8(row.text)), QString::fromUtf8(row.shown));
    }
}

// Names, paths and messages come from outside: markup shows as typed and
// "&" never turns into a shortcut.
TEST(OutsideText, MarkupShowsLiterallyAndAmpersandShowsOnButtons) {
    const QString name = QStringLiteral("<b>Tom</b> & Jerry");
    ElidedLabel label(name);
    EXPECT_EQ(label.shownLines(2000), QStringList{name});

    // buttonTitle doubles the &, leaving the button with no mnemonic; the next check shows a
    // single & would make one.
    QPushButton button(Theme::buttonTitle(name));
    EXPECT_EQ(button.text(), QStringLiteral("<b>Tom</b> && Jerry"));
    EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
    EXPECT_TRUE(QKeySequence::mnemonic(QStringLiteral("Tom & Jerry")).count() == 1)
        << "a single & would make Alt+J a shortcut and hide the &";

    SectionTitle title(name);
    EXPECT_EQ(title.textFormat(), Qt::PlainText);
    // SectionTitle shows its text uppercased and as plain text.
    EXPECT_EQ(title.text(), name.toUpper());

    EmptyStateView empty(Symbols::Id::CheckCircle, name, name);
    // Empty labels are skipped; every label with text must be plain.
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
    // symbolRow reports its label through this out-parameter; the comma expression in the table
    // calls it, then yields the label.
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
    // Only the maker given text is checked for the text it shows.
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
    // Three changes before the event loop runs give no refresh yet, only a pending one.
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(refresher.isPending());
    QApplication::processEvents();
    // One pass of the event loop runs the callback once for the whole burst.
    EXPECT_EQ(refreshes, 1);
    source.setObjectName(QStringLiteral("d"));
    // flush runs the pending refresh at once and leaves none queued, so the later processEvents
    // adds nothing.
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
    // Return on the focused row emits clicked like a click.
    QTest::keyClick(&row, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(Switch, TogglesOnClickAndSpace) {
    Switch toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    // A click turns it on and Space turns it off; toggled fires for each, two in all.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

} // namespace
