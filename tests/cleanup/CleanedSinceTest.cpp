/*
 * Checks CleanedSince, which takes the cleanup history and the moment the scan began and gathers
 * the ids and paths that were wholly cleaned since then. From those it answers whether a plan item
 * is already covered, whether a path was taken, and which items to drop from a plan. The last test
 * covers CleanupPlan::resize, which keeps plan items ordered largest first. Small builders make
 * dated records, entries and items that carry only the fields these checks read.
 */
#include "cleanup/CleanedSince.h"

#include <gtest/gtest.h>

using namespace qm;
using Outcome = CleanupRecord::Outcome;

namespace {

// Builds a UTC time on the given day and hour, with an optional second. For example, at(2, 8, 59)
// is 08:00:59 on day 2, which is 59 minutes and 1 second before at(2, 9).
QDateTime at(int day, int hour, int second = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0, second), Qt::UTC);
}

// Only the id and the outcome matter to CleanedSince, so every entry gets the same name, an empty
// detail, 1000 bytes and a delete-for-good disposal.
CleanupRecord::Entry entry(const QString& id, Outcome outcome) {
    return {id, "name", "", 1000, CleanupItem::Disposal::deleteForGood(), std::move(outcome)};
}

// Sets only the id, paths and bytes. The 1000-byte default matters only to the resize test, which
// passes its own sizes.
CleanupItem item(const QString& id, QStringList paths, qint64 bytes = 1000) {
    CleanupItem made;
    made.id = id;
    made.paths = std::move(paths);
    made.bytes = bytes;
    return made;
}

// Only done and alreadyGone count as wholly cleaned; partly and failed do not. A record dated
// exactly at the scan start counts, and at(2, 8, 59) does not. The expected paths are the id text
// after the colon when that text is non-empty, so "appcaches" and "known:" add ids but no paths.
TEST(CleanedSince, CountsWhatWasWhollyCleanedSinceTheScanBegan) {
    const QDateTime scan = at(2, 9);
    const QList<CleanupRecord> history = {
        CleanupRecord::make(at(3, 9), {entry("known:/h/.cache/a", Outcome::done()),
                                       entry("large:/h/big.iso", Outcome::alreadyGone()),
                                       entry("artifact:/h/p/target", Outcome::partly("x")),
                                       entry("library:/h/.config/x", Outcome::failed("x")),
                                       entry("appcaches", Outcome::done()),
                                       entry("known:", Outcome::done())}),
        // In the scan's first second the walk may not have reached it yet.
        CleanupRecord::make(scan, {entry("uninstall:/opt/App", Outcome::done())}),
        CleanupRecord::make(at(2, 8, 59), {entry("known:/h/old", Outcome::done())}),
    };
    const CleanedSince cleaned(history, scan);
    EXPECT_EQ(cleaned.ids(), (QSet<QString>{"known:/h/.cache/a", "large:/h/big.iso", "appcaches",
                                            "known:", "uninstall:/opt/App"}));
    EXPECT_EQ(cleaned.paths(), (QSet<QString>{"/h/.cache/a", "/h/big.iso", "/opt/App"}));

    struct Row {
        const char* name;
        CleanupItem item;
        bool covered;
    };
    // covers() is true when the item's own id was cleaned, or when every one of its paths was
    // taken. "appcaches" is covered by its id even though its paths were never cleaned. "ai:none"
    // has no id match and no paths, so it is not covered.
    const Row rows[] = {
        {"its own id", item("known:/h/.cache/a", {"/h/.cache/a"}), true},
        {"another item of the same path", item("library:/h/.cache/a", {"/h/.cache/a"}), true},
        {"an id without paths", item("appcaches", {"/h/.cache/q", "/h/.cache/r"}), true},
        {"every path", item("ai:both", {"/h/.cache/a", "/h/big.iso"}), true},
        {"one path of two", item("ai:one", {"/h/.cache/a", "/h/other"}), false},
        {"partly cleaned", item("artifact:/h/p/target", {"/h/p/target"}), false},
        {"failed", item("library:/h/.config/x", {"/h/.config/x"}), false},
        {"cleaned before the scan", item("known:/h/old", {"/h/old"}), false},
        {"no paths", item("ai:none", {}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cleaned.covers(row.item), row.covered) << row.name;
}

// took() is true for a cleaned path or anything below it at a separator. "sketch-2" only shares a
// prefix and is not taken, and a parent such as /h/.cache is not taken either. addPaths adds paths
// beyond those found in the history.
TEST(CleanedSince, TookAPathOrAFolderItLiesIn) {
    CleanedSince cleaned(
        {CleanupRecord::make(at(3, 9), {entry("uninstall:/h/.var/app/org.x.Y", Outcome::done())})},
        at(2, 9));
    cleaned.addPaths({"/h/.cache/sketch"});
    const struct {
        const char* path;
        bool took;
    } rows[] = {
        {"/h/.cache/sketch", true},
        {"/h/.cache/sketch/sub", true},
        {"/h/.var/app/org.x.Y/cache", true},
        {"/h/.cache/sketch-2", false},
        {"/h/.cache", false},
        {"/h/.var/app/org.x.Yz/cache", false},
        {"/h", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(cleaned.took(row.path), row.took) << row.path;
}

// With no scan start there is nothing to compare record dates against, so no entry counts at all.
TEST(CleanedSince, WithoutAScanDateNothingCounts) {
    const CleanedSince cleaned(
        {CleanupRecord::make(at(3, 9), {entry("known:/a", Outcome::done())})}, std::nullopt);
    EXPECT_TRUE(cleaned.ids().isEmpty());
    EXPECT_FALSE(cleaned.covers(item("known:/a", {"/a"})));
}

// Covered items leave both lists except the id passed in. "known:/u" shares /t with the cleaned
// "known:/t", so it would be covered but stays. "large:/big" goes because of the added path.
TEST(CleanedSince, RemovesFromBothListsButTheKeptOne) {
    CleanedSince cleaned({CleanupRecord::make(at(3, 9), {entry("known:/t", Outcome::done())})},
                         at(2, 9));
    cleaned.addPaths({"/big"});
    CleanupPlan plan;
    plan.items = {item("known:/t", {"/t"}), item("known:/x", {"/x"}), item("known:/u", {"/t"})};
    plan.largeFiles = {item("large:/big", {"/big"}), item("large:/y", {"/y"})};
    cleaned.removeFrom(plan, "known:/u");
    QStringList ids;
    for (const auto* list : {&plan.items, &plan.largeFiles})
        for (const CleanupItem& left : *list)
            ids << left.id;
    EXPECT_EQ(ids, (QStringList{"known:/x", "known:/u", "large:/y"}));
}

// resize sets the bytes and moves the item so the list stays largest first. On a tie the resized
// item goes after the equal ones, so c at 50 lands after b at 50. An unknown id changes nothing.
TEST(CleanupPlanResize, MovesTheItemToItsPlaceAmongTheLargestFirst) {
    struct Row {
        const char* name;
        const char* id;
        qint64 bytes;
        QStringList order;
    };
    const Row rows[] = {
        {"grows to the top", "c", 90, {"c", "a", "b"}},
        {"after equal sizes", "c", 50, {"a", "b", "c"}},
        {"shrinks to the end", "a", 1, {"b", "c", "a"}},
        {"unknown id", "z", 1, {"a", "b", "c"}},
    };
    for (const Row& row : rows) {
        CleanupPlan plan;
        plan.items = {item("a", {}, 70), item("b", {}, 50), item("c", {}, 30)};
        plan.resize(QString::fromLatin1(row.id), row.bytes);
        QStringList order;
        for (const CleanupItem& left : plan.items)
            order << left.id;
        EXPECT_EQ(order, row.order) << row.name;
        // The size is checked only when the id exists; "z" has no item to check.
        if (const auto resized = plan.item(QString::fromLatin1(row.id))) {
            EXPECT_EQ(resized->bytes, row.bytes) << row.name;
        }
    }
}

} // namespace
