#include "support/TextList.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(ListText, JoinsWithCommasAndAnd) {
    EXPECT_EQ(listText({}), QString());
    EXPECT_EQ(listText({"A"}), QStringLiteral("A"));
    EXPECT_EQ(listText({"A", "B"}), QStringLiteral("A and B"));
    EXPECT_EQ(listText({"A", "B", "C"}), QStringLiteral("A, B and C"));
}

TEST(ScalarOrder, SortsByCodePoints) {
    // U+1F600 (a surrogate pair in UTF-16) is above U+FF21, though its first
    // UTF-16 unit is below it.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString fullwidthA = QString::fromUcs4(U"\uFF21");
    QStringList texts{emoji, "/Users/a/a", fullwidthA, "/Users/a/B", "é", "z"};
    sortByScalarValues(texts);
    EXPECT_EQ(texts, (QStringList{"/Users/a/B", "/Users/a/a", "z", "é", fullwidthA, emoji}));
    EXPECT_TRUE(scalarLess(u"ab", u"abc"));
    EXPECT_FALSE(scalarLess(u"abc", u"abc"));
}
