/*
 * Exercises lookup, grouping, totalling and removal on a cleanup plan, which holds two lists:
 * items and largeFiles. samplePlan gives both lists one id in common. The tests use it to show
 * that lookups prefer items, that group queries read only items, and that removal reaches both
 * lists.
 */
#include "cleanup/CleanupPlan.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Builds an item that sets only the fields these tests read. The name defaults to empty.
CleanupItem makeItem(const char* id, qint64 bytes, RiskGroup group, const char* name = "") {
    CleanupItem item;
    item.id = QString::fromUtf8(id);
    item.name = QString::fromUtf8(name);
    item.bytes = bytes;
    item.group = group;
    return item;
}

// Collects ids in list order, so each comparison checks order as well as membership.
QStringList ids(const QList<CleanupItem>& items) {
    QStringList result;
    for (const CleanupItem& item : items)
        result.append(item.id);
    return result;
}

// Two lists with a group shared between them and an id that exists in both.
CleanupPlan samplePlan() {
    CleanupPlan plan;
    plan.items = {makeItem("a", 50, RiskGroup::Personal), makeItem("b", 40, RiskGroup::UsuallySafe),
                  makeItem("twin", 30, RiskGroup::Personal, "in items"),
                  makeItem("c", 20, RiskGroup::Personal)};
    plan.largeFiles = {makeItem("large:1", 900, RiskGroup::Personal),
                       makeItem("twin", 800, RiskGroup::Personal, "in large files"),
                       makeItem("large:2", 700, RiskGroup::Personal)};
    return plan;
}

// item() returns an optional copy. The twin id resolves to the entry in items, not the larger one
// in largeFiles.
TEST(CleanupPlan, LooksUpItemsBeforeLargeFiles) {
    const CleanupPlan plan = samplePlan();
    ASSERT_TRUE(plan.item(u"large:2").has_value());
    EXPECT_EQ(plan.item(u"large:2")->bytes, 700);
    EXPECT_EQ(plan.item(u"twin")->name, u"in items"_qs);
    EXPECT_FALSE(plan.item(u"missing").has_value());
}

TEST(CleanupPlan, GroupsNeverHoldLargeFiles) {
    const CleanupPlan plan = samplePlan();
    EXPECT_EQ(ids(plan.itemsIn(RiskGroup::Personal)), (QStringList{u"a"_qs, u"twin"_qs, u"c"_qs}));
    // 50 + 30 + 20 = 100. The 2,400 Personal bytes in largeFiles are not counted.
    EXPECT_EQ(plan.bytesIn(RiskGroup::Personal), 100);
    EXPECT_TRUE(plan.itemsIn(RiskGroup::Unknown).isEmpty());
    EXPECT_EQ(plan.bytesIn(RiskGroup::Unknown), 0);
}

// Sizes come from the scanner's report, which may hold absurd figures.
TEST(CleanupPlan, GroupTotalSaturatesInsteadOfWrapping) {
    CleanupPlan plan;
    plan.items = {makeItem("a", INT64_MAX - 1, RiskGroup::Personal),
                  makeItem("b", 2, RiskGroup::Personal),
                  makeItem("c", INT64_MIN, RiskGroup::UsuallySafe),
                  makeItem("d", -1, RiskGroup::UsuallySafe)};
    // INT64_MAX - 1 plus 2 would overflow, so the total clamps at INT64_MAX. INT64_MIN plus -1
    // likewise clamps at INT64_MIN instead of wrapping round to INT64_MAX.
    EXPECT_EQ(plan.bytesIn(RiskGroup::Personal), INT64_MAX);
    EXPECT_EQ(plan.bytesIn(RiskGroup::UsuallySafe), INT64_MIN);
}

TEST(CleanupPlan, RemovesFromBothListsKeepingTheOrder) {
    CleanupPlan plan = samplePlan();
    // An empty id set leaves the plan equal to a fresh sample.
    plan.removeItems({});
    EXPECT_EQ(plan, samplePlan());

    // One id removes its matches from both lists (twin goes from each), and an id that is not
    // there is ignored.
    plan.removeItems({u"b"_qs, u"twin"_qs, u"large:1"_qs, u"not there"_qs});
    EXPECT_EQ(ids(plan.items), (QStringList{u"a"_qs, u"c"_qs}));
    EXPECT_EQ(ids(plan.largeFiles), (QStringList{u"large:2"_qs}));
}

} // namespace
