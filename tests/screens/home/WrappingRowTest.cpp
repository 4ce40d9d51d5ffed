/*
 * Tests a wrapping layout with a fixture of three fixed-size items. Each case lays the row out at
 * a width and compares the height and every shown item's geometry, in both directions and with a
 * hidden item.
 */
#include "screens/home/WrappingRow.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Three items of fixed sizes in a row with spacing 10 and 5 between lines.
struct Row {
    // Owns the layout and the items through Qt parenting, so each case's Row takes them all with
    // it.
    QWidget host;
    WrappingRow* row = new WrappingRow(10, 5, &host);
    QList<QWidget*> items;

    Row() {
        for (const QSize size : {QSize(100, 20), QSize(60, 30), QSize(80, 20)}) {
            auto* item = new QWidget(&host);
            item->setFixedSize(size);
            row->addWidget(item);
            items << item;
        }
    }

    // Lays the row out at `width`; gives the height it takes.
    int layOut(int width) {
        // Asks heightForWidth first, so the geometry given is tall enough for every line.
        const int height = row->heightForWidth(width);
        row->setGeometry(QRect(0, 0, width, height));
        return height;
    }
};

// A line holds items while the next one fits with its 10-pixel gap, and shorter items are centred
// in their line. At 300, 100+10+60+10+80 = 260 fits, the line is 30 high, and the 20-high items
// sit at y 5. At 200 the third wraps to y 30+5 = 35, for a height of 55. Right to left mirrors x:
// 300-100 = 200 for the first item.
TEST(WrappingRow, GoesOnToANewLineWhereTheNextItemWouldPassTheEdge) {
    struct Case {
        const char* name;
        int width;
        Qt::LayoutDirection direction;
        bool secondHidden;
        QList<QRect> expected; // of the shown items, in order
        int height;
    };
    const std::vector<Case> cases = {
        {"all on one line, centred in it",
         300,
         Qt::LeftToRight,
         false,
         {QRect(0, 5, 100, 20), QRect(110, 0, 60, 30), QRect(180, 5, 80, 20)},
         30},
        {"the last goes on",
         200,
         Qt::LeftToRight,
         false,
         {QRect(0, 5, 100, 20), QRect(110, 0, 60, 30), QRect(0, 35, 80, 20)},
         55},
        {"exactly full",
         260,
         Qt::LeftToRight,
         false,
         {QRect(0, 5, 100, 20), QRect(110, 0, 60, 30), QRect(180, 5, 80, 20)},
         30},
        {"narrower than an item: one a line",
         90,
         Qt::LeftToRight,
         false,
         {QRect(0, 0, 100, 20), QRect(0, 25, 60, 30), QRect(0, 60, 80, 20)},
         80},
        {"right to left starts at the right",
         300,
         Qt::RightToLeft,
         false,
         {QRect(200, 5, 100, 20), QRect(130, 0, 60, 30), QRect(40, 5, 80, 20)},
         30},
        {"right to left, wrapped",
         200,
         Qt::RightToLeft,
         false,
         {QRect(100, 5, 100, 20), QRect(30, 0, 60, 30), QRect(120, 35, 80, 20)},
         55},
        {"a hidden item takes no place",
         200,
         Qt::LeftToRight,
         true,
         {QRect(0, 0, 100, 20), QRect(110, 0, 80, 20)},
         20},
    };
    for (const Case& c : cases) {
        Row row;
        row.host.setLayoutDirection(c.direction);
        if (c.secondHidden)
            row.items[1]->hide();
        EXPECT_EQ(row.layOut(c.width), c.height) << c.name;
        QList<QRect> shown;
        for (QWidget* item : row.items)
            if (!item->isHidden())
                shown << item->geometry();
        EXPECT_EQ(shown, c.expected) << c.name;
    }
}

// It asks for one line, and never for more width than its widest item.
TEST(WrappingRow, AsksForOneLineAndNeedsOnlyItsWidestItem) {
    Row row;
    // The hint is a single line of all items, with gaps: 260 wide, 30 high.
    EXPECT_EQ(row.row->sizeHint(), QSize(100 + 10 + 60 + 10 + 80, 30));
    EXPECT_EQ(row.row->minimumSize(), QSize(100, 30));
    // The minimum is the widest item by the tallest; margins of 4+2 and 3+1 add 6 and 4.
    row.row->setContentsMargins(4, 3, 2, 1);
    EXPECT_EQ(row.row->minimumSize(), QSize(106, 34));
    // Of 306, the margins leave 300, enough for one line of 30 plus 4 of margin.
    EXPECT_EQ(row.row->heightForWidth(300 + 6), 30 + 4);
}

} // namespace
