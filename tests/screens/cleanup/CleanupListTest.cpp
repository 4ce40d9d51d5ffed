/*
 * Tests for the cleanup list screen. They cover the list model's search and pick signals, the
 * disposal label text, and the list view's header count, empty states, platform subtitle, picking
 * by click and Space, and footer. They also cover how the item inspector treats the Trash and
 * outside names, and how plans are read when the report's home ends in a slash. Screen tests start
 * a FixtureModel, apply a report built from a list of known items, build the widget, show it and
 * call settle(2) before reading it. Table tests loop over rows under SCOPED_TRACE so a failure
 * names its row, and rows that touch the app model each build a fresh fixture.
 */
#include "FixtureModel.h"
#include "Fixtures.h"
#include "KnownReport.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "screens/cleanup/CleanupListModel.h"
#include "screens/cleanup/CleanupListView.h"
#include "screens/cleanup/DisposalLabel.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/cleanup/PicksFooter.h"
#include "screens/components/ElidedLabel.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/panes/EmptyStateView.h"
#include "screens/panes/ListPane.h"
#include "screens/panes/PaneHeader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Sets only id, name and detail, with the group fixed to UsuallySafe; every other field keeps its
// default, so tests set disposal, admin or paths themselves where a case needs them.
CleanupItem makeItem(QString id, QString name, QString detail = {}) {
    CleanupItem item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.detail = std::move(detail);
    item.group = RiskGroup::UsuallySafe;
    return item;
}

// The model must be started before the report is applied. The returned reference is the fixture's
// own model, so it lives only as long as the fixture does.
AppModel& startedWith(FixtureModel& fixture, const QList<Known>& known) {
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, known));
    return model;
}

// The search narrows by name or detail, folded alike; order is the list's.
TEST(CleanupListModel, SearchTable) {
    // Both strings read the same on screen, but this one holds the precomposed é while the next
    // holds a plain e followed by a combining acute accent, so a match needs both forms folded
    // alike.
    const QString composed = QStringLiteral("Caf\u00e9 cache");
    const QString decomposed = QStringLiteral("Cafe\u0301 cache");
    const QList<CleanupItem> items = {
        makeItem("a", QStringLiteral("Browser cache"), QStringLiteral("~/.cache/browser")),
        makeItem("b", decomposed, QStringLiteral("~/.cache/c1")),
        makeItem("c", QStringLiteral("Logs"), QStringLiteral("~/.local/state/CACHE-logs")),
        makeItem("d", QStringLiteral("Old <b>exports</b>"), QStringLiteral("~/Pictures")),
    };
    struct Row {
        const char* name;
        QString search;
        QStringList ids;
    };
    // Only the ends of a query are trimmed: "browser  cache" keeps its two inner blanks and so
    // matches nothing. "CACHE" finds c only through its detail "CACHE-logs", and the trailing
    // blank in "cafe " is trimmed away yet still does not match "Café", so accents are not
    // stripped.
    const Row rows[] = {
        {"empty", "", {"a", "b", "c", "d"}},
        {"blanks and tabs only", " \t  ", {"a", "b", "c", "d"}},
        {"trimmed both ends", "\t browser ", {"a"}},
        {"inner blank kept", "browser  cache", {}},
        {"case ignored, detail counts, order kept", "CACHE", {"a", "b", "c"}},
        {"composed query finds a decomposed name", composed, {"b"}},
        {"plain e does not find an accented one", QStringLiteral("cafe "), {}},
        {"markup matched as text", QStringLiteral("<b>"), {"d"}},
        {"no match", "zzz", {}},
        {"very long", QString(10000, QLatin1Char('x')), {}},
    };
    // One model serves every row, so each setSearchText must replace the previous filter rather
    // than narrow it further; otherwise the rows after "trimmed both ends" would start from one
    // item.
    CleanupListModel model;
    model.setItems(items);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model.setSearchText(row.search);
        QStringList ids;
        // Reads the visible rows in order, which is how the test checks that filtering keeps the
        // list's order.
        for (int i = 0; i < model.rowCount(); ++i)
            ids << model.itemAt(i).id;
        EXPECT_EQ(ids, row.ids);
    }
}

TEST(CleanupListModel, PickingChangesOnlyTheCheckRole) {
    CleanupListModel model;
    model.setItems({makeItem("a", "A"), makeItem("b", "B")});
    // A pick must update rows in place: a reset would drop the view's selection and scroll
    // position.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setPicks({QStringLiteral("b")});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // Only row 1 ("b") changes. The third signal argument is the roles list, which must name the
    // check role alone.
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    // Row 0 is not picked, yet its accessible text still reads "Pick A".
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Pick A"));
}

TEST(DisposalLabel, Table) {
    struct Row {
        CleanupItem::Disposal disposal;
        bool admin;
        const char* label;
    };
    // The admin flag appends a middle dot and "Password" to any disposal. The tool's name does not
    // appear in the tool label.
    const Row rows[] = {
        {CleanupItem::Disposal::runTool("npm.cache_clean"), false, "Tool cleanup"},
        {CleanupItem::Disposal::manual("In the app", "Why"), false, "In the app"},
        {CleanupItem::Disposal::manual("In the app", "Why"), true, "In the app \u00b7 Password"},
        {CleanupItem::Disposal::deleteForGood(), false, "Deletes"},
        {CleanupItem::Disposal::moveToTrash(), true, "To Trash \u00b7 Password"},
    };
    for (const Row& row : rows) {
        CleanupItem item = makeItem("x", "X");
        item.disposal = row.disposal;
        item.needsAdmin = row.admin;
        EXPECT_EQ(disposalLabel(item), QString::fromUtf8(row.label));
    }
}

TEST(CleanupListView, HeaderCountAndEmptyStates) {
    struct Row {
        const char* name;
        QList<Known> known;
        ListContent content;
        QString search;
        QString count;
        // Named in the row as the title the empty state must show.
        const char* emptyTitle; // null: the list shows
        bool scanButtonShown;
    };
    // A search of blanks alone still selects the "No matches" title over an empty list, although
    // the model treats such a search as no filter. Only the empty Protected list offers the scan
    // button, and zero takes the plural "items".
    const Row rows[] = {
        {"one row",
         {{"safe", "delete", ".cache/a", 50000000}},
         ListContent::ofGroup(RiskGroup::UsuallySafe),
         "",
         "1 item",
         nullptr,
         false},
        {"two rows",
         {{"safe", "delete", ".cache/a", 50000000}, {"safe", "delete", ".cache/b", 60000000}},
         ListContent::ofGroup(RiskGroup::UsuallySafe),
         "",
         "2 items",
         nullptr,
         false},
        {"blank search over an empty list",
         {},
         ListContent::ofGroup(RiskGroup::UsuallySafe),
         "  ",
         "0 items",
         "No matches",
         false},
        {"empty protected",
         {},
         ListContent::ofGroup(RiskGroup::Protected),
         "",
         "0 items",
         "Nothing here",
         true},
        {"search hides all",
         {{"safe", "delete", ".cache/a", 50000000}},
         ListContent::ofGroup(RiskGroup::UsuallySafe),
         "nothing like it",
         "0 items",
         "No matches",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        AppModel& model = startedWith(fixture, row.known);
        model.setSearchText(row.search);
        // The last argument builds the scan button for the empty state, parented to the widget the
        // view passes in.
        CleanupListView view(model, row.content, nullptr,
                             [](QWidget* parent) { return new QPushButton("Scan again", parent); });
        // A real size is needed so the layout places the button before its centre is compared.
        view.resize(1000, 600);
        view.show();
        settle(2);
        EXPECT_EQ(view.countLabel()->text(), row.count);
        EXPECT_EQ(view.pane()->isShowingList(), row.emptyTitle == nullptr);
        if (row.emptyTitle) {
            EXPECT_EQ(view.pane()->emptyState()->title(), QString::fromUtf8(row.emptyTitle));
        }
        // The button counts as shown only when it is visible inside the pane and the pane shows
        // its empty state, not the list.
        EXPECT_EQ(view.scanButton()->isVisibleTo(view.pane()) && !view.pane()->isShowingList(),
                  row.scanButtonShown);
        if (row.scanButtonShown) {
            // Centred under the words, as every empty state's buttons are.
            EmptyStateView* empty = view.pane()->emptyState();
            const QRect button = view.scanButton()->geometry();
            // Compares the button's centre with the empty state's own centre within one pixel; on
            // failure it prints the button's x and the empty state's width.
            EXPECT_NEAR(button.center().x(), empty->rect().center().x(), 1)
                << button.x() << " of " << empty->width();
        }
    }
}

// The protected list names what each system keeps; Linux has no Photos,
// Mail or Messages apps of its own.
TEST(CleanupListView, TheProtectedSubtitleUsesTheProfilesWords) {
    struct Row {
        const Platform& platform;
        const char* subtitle;
    };
    const Row rows[] = {
        {Platform::forLinux(),
         "Space that Linux and your apps need, such as the system, mail, browser profiles and "
         "keyrings. Quillmoor doesn't clean these."},
        {Platform::forMacOS(),
         "Space that macOS and your apps need, such as the system, Photos, Mail and Messages. "
         "Quillmoor doesn't clean these."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subtitle);
        // The platform alone sets the wording, so no report is applied.
        FixtureModel fixture(row.platform);
        AppModel& model = fixture.started();
        CleanupListView view(model, ListContent::ofGroup(RiskGroup::Protected));
        EXPECT_EQ(view.pane()->header()->subtitleLabel()->text(), QString::fromUtf8(row.subtitle));
    }
}

TEST(CleanupListView, ClickOnTheBoxPicksAndTheFooterFollows) {
    FixtureModel fixture;
    // An empty Trash: one that holds anything is an item of this group too.
    QDir(fixture.trashFolder()).removeRecursively();
    // Two trash-disposal items under Data fall into the YourData group, and each is counted by the
    // footer's warning.
    AppModel& model = startedWith(fixture, {{"medium", "trash", "Data/a", 300000000},
                                            {"medium", "trash", "Data/b", 200000000}});
    CleanupListView view(model, ListContent::ofGroup(RiskGroup::YourData));
    view.resize(1000, 600);
    view.show();
    settle(2);
    ASSERT_EQ(view.rows()->rowCount(), 2);
    // Before any pick, the footer reads zero, review is off and the warning is hidden.
    EXPECT_EQ(view.footer()->countLabel()->text(), QStringLiteral("0 picked"));
    EXPECT_FALSE(view.footer()->reviewButton()->isEnabled());
    EXPECT_FALSE(view.footer()->warning()->isVisibleTo(view.footer()));

    QSignalSpy picks(&model, &AppModel::picksChanged);
    // The click lands at the centre of row 0's check box, in viewport coordinates, and must emit
    // picksChanged exactly once.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.checkboxRect(0).center());
    EXPECT_EQ(picks.count(), 1);
    settle(2);
    EXPECT_EQ(view.rows()->index(0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(view.footer()->countLabel()->text(), QStringLiteral("1 picked"));
    EXPECT_EQ(view.footer()->warningLabel()->text(),
              QStringLiteral("1 pick could delete your own files"));
    EXPECT_TRUE(view.footer()->reviewButton()->isEnabled());
    // The inspector shows the first row, picked too.
    EXPECT_TRUE(view.inspector()->pickBox()->isChecked());

    // Space on the second row picks it as well.
    view.list()->setFocus();
    // Moving the current index to row 1 makes Space act on that row. Row 0 stays picked, so the
    // total becomes two and the warning switches to the plural.
    view.list()->setCurrentIndex(view.rows()->index(1));
    QTest::keyClick(view.list(), Qt::Key_Space);
    settle(2);
    EXPECT_EQ(model.picks().size(), 2);
    EXPECT_EQ(view.footer()->warningLabel()->text(),
              QStringLiteral("2 picks could delete your own files"));

    // Review moves the sidebar selection to the picked list.
    QTest::mouseClick(view.footer()->reviewButton(), Qt::LeftButton);
    EXPECT_EQ(model.selection(), SidebarItem::picked());
}

TEST(CleanupListView, AManualBoxStays) {
    FixtureModel fixture;
    // An "open" item is manual: the program does not clean it, so it has no box to pick.
    AppModel& model = startedWith(fixture, {{"safe", "open", ".cache/app", 50000000}});
    CleanupListView view(model, ListContent::ofGroup(RiskGroup::UsuallySafe));
    view.resize(1000, 600);
    view.show();
    settle(2);
    ASSERT_EQ(view.rows()->rowCount(), 1);
    ASSERT_TRUE(view.rows()->itemAt(0).disposal.isManual());
    QSignalSpy picks(&model, &AppModel::picksChanged);
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.checkboxRect(0).center());
    // Neither the click nor Space may change picks. The inspector then hides the pick row and
    // shows the reason row instead.
    QTest::keyClick(view.list(), Qt::Key_Space);
    EXPECT_EQ(picks.count(), 0);
    settle(2);
    EXPECT_FALSE(view.inspector()->pickRow()->isVisibleTo(view.inspector()));
    EXPECT_TRUE(view.inspector()->reasonRow()->isVisibleTo(view.inspector()));
}

TEST(CleanupListView, SelectionSurvivesASearchAndNeverSuggestRemovesTheItem) {
    FixtureModel fixture;
    AppModel& model = startedWith(fixture, {{"safe", "delete", ".cache/alpha", 50000000, 3},
                                            {"safe", "delete", ".cache/beta", 40000000}});
    CleanupListView view(model, ListContent::ofGroup(RiskGroup::UsuallySafe));
    view.resize(1000, 600);
    view.show();
    settle(2);
    // The pane selects an item on its own once shown, with no click, and the inspector follows
    // that selection.
    ASSERT_TRUE(view.pane()->selectedID().has_value());
    const QString first = *view.pane()->selectedID();
    EXPECT_EQ(view.inspector()->item()->id, first);
    EXPECT_TRUE(view.inspector()->lastChangedRow()->isVisibleTo(view.inspector()));

    // The search hides one row, yet the selected id stays and the inspector keeps showing the
    // item.
    model.setSearchText(QStringLiteral("beta"));
    settle(2);
    EXPECT_EQ(view.rows()->rowCount(), 1);
    EXPECT_EQ(view.pane()->selectedID(), first);
    EXPECT_TRUE(view.inspector()->isShowingItem());
    model.setSearchText(QString());
    settle(2);
    // Clearing the search brings the current index back onto the selected item's row.
    EXPECT_EQ(view.list()->currentIndex().row(), view.rows()->rowOf(first));

    ASSERT_TRUE(view.inspector()->neverSuggestButton()->isVisibleTo(view.inspector()));
    // Never suggest drops the item from the rows. The pane keeps the stale id, while the inspector
    // falls back to its "Nothing selected" state and ignored.json is written to the data folder.
    QTest::mouseClick(view.inspector()->neverSuggestButton(), Qt::LeftButton);
    settle(2);
    EXPECT_EQ(view.rows()->rowOf(first), -1);
    EXPECT_EQ(view.pane()->selectedID(), first);
    EXPECT_FALSE(view.inspector()->isShowingItem());
    EXPECT_EQ(view.inspector()->emptyState()->title(), QStringLiteral("Nothing selected"));
    EXPECT_TRUE(QFile::exists(fixture.dataFolder() + QStringLiteral("/ignored.json")));
}

TEST(ItemInspector, TheTrashItemGetsItsButton) {
    struct Row {
        const char* name;
        QString xdgDataHome; // relative to the home; empty: unset
    };
    const Row rows[] = {
        {"default place", {}},
        {"data home moved inside the home", QStringLiteral("data")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        // Kept at loop scope so the platform the environment points to outlives started() and the
        // rest of the row.
        std::optional<Platform> moved;
        if (!row.xdgDataHome.isEmpty()) {
            moved =
                Platform::forLinux().withXdgDataHome(fixture.home().home() + '/' + row.xdgDataHome);
            // Must be set before started() so the model uses the moved data home.
            fixture.environment().platform = &*moved;
        }
        AppModel& model = fixture.started();
        // The Trash path comes from the platform, so it follows the moved data home in the second
        // row.
        const QString trash = model.platform().trashFolder(fixture.home().home());
        // A Trash measured empty leaves the plan: this one holds a file.
        FakeHome::writeReserved(trash + QStringLiteral("/files/old.bin"), 90000000);
        FakeHome::writeText(trash + QStringLiteral("/info/old.bin.trashinfo"),
                            "[Trash Info]\nPath=/old.bin\nDeletionDate=2025-01-01T00:00:00\n");
        // A command disposal that empties the Trash, aimed at the folder just filled.
        model.applyReport(
            knownReport(fixture, {{"safe", "command:finder.empty_trash", trash, 90000000}}));
        // The plan holds exactly this one item because the Trash is not empty.
        ASSERT_EQ(model.plan().items.size(), 1);
        ItemInspector inspector(model);
        inspector.resize(330, 700);
        inspector.show();
        inspector.setItem(model.plan().items.first());
        settle(2);
        EXPECT_TRUE(inspector.trashPart()->isVisibleTo(&inspector));
        // A Trash found normally must not show the error label.
        EXPECT_FALSE(inspector.trashErrorLabel()->isVisibleTo(&inspector));
        // Not cleaned by the program: the reason shows in place of a pick box.
        EXPECT_TRUE(inspector.reasonRow()->isVisibleTo(&inspector));
    }
}

TEST(ItemInspector, TrashPathRule) {
    const QString home = QStringLiteral("/home/ana");
    EXPECT_TRUE(
        ItemInspector::isTrashPath("/home/ana/.local/share/Trash", Platform::forLinux(), home));
    EXPECT_TRUE(ItemInspector::isTrashPath(
        "/home/ana/data/Trash", Platform::forLinux().withXdgDataHome("/home/ana/data"), home));
    EXPECT_FALSE(ItemInspector::isTrashPath("/home/ana/.Trash", Platform::forLinux(), home));
    EXPECT_TRUE(ItemInspector::isTrashPath("/Users/ana/.Trash", Platform::forMacOS(), home));
    EXPECT_FALSE(ItemInspector::isTrashPath("", Platform::forLinux(), home));
}

TEST(ItemInspector, OutsideNamesShowLiterally) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    ItemInspector inspector(model);
    CleanupItem item =
        makeItem("x", QStringLiteral("<b>bold</b> & \u05e9\u05dc\u05d5\u05dd\n\U0001F600"));
    item.disposal = CleanupItem::Disposal::moveToTrash();
    item.paths = {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")};
    // Not in the plan: the inspector shows nothing for it.
    inspector.setItem(item);
    settle(2);
    EXPECT_FALSE(inspector.isShowingItem());
    // The name label stays plain text even when no item is shown, so markup in a name can never
    // render.
    EXPECT_EQ(inspector.nameLabel()->textFormat(), Qt::PlainText);
}

// A report may write its home with a slash at the end: the items read the
// same as with the plain spelling, "~/Videos/…" and inside the home alike.
TEST(CleanupList, AHomeWithASlashAtItsEndHoldsWhatThePlainOneHolds) {
    const QByteArray typical = readFixture(QStringLiteral("report-typical.json"));
    const QByteArray plainHome = QByteArrayLiteral("\"home\": \"/home/ana\"");
    // If the fixture did not hold this exact spelling, replace would change nothing and the
    // comparison below would prove nothing.
    ASSERT_TRUE(typical.contains(plainHome));
    const auto planFor = [&](const char* home) {
        FixtureModel fixture;
        AppModel& model = fixture.started();
        QByteArray bytes = typical;
        bytes.replace(plainHome, QByteArrayLiteral("\"home\": \"") + home + '"');
        model.applyReport(ScanReport::decode(bytes));
        // The lambda's return type decays to CleanupPlan, so the plan is copied out before the
        // fixture is destroyed.
        return model.plan();
    };
    const CleanupPlan plain = planFor("/home/ana");
    // One trailing slash and two both have to give the same items and large files as the plain
    // spelling.
    for (const char* home : {"/home/ana/", "/home/ana//"}) {
        SCOPED_TRACE(home);
        const CleanupPlan slashed = planFor(home);
        EXPECT_EQ(slashed.items, plain.items);
        EXPECT_EQ(slashed.largeFiles, plain.largeFiles);
    }
    // The fixture's two large files must show as home-relative paths and must not be manual,
    // whichever way the home is spelled.
    ASSERT_EQ(plain.largeFiles.size(), 2);
    for (const CleanupItem& item : plain.largeFiles) {
        EXPECT_TRUE(item.detail.startsWith(QStringLiteral("~/"))) << item.detail.toStdString();
        EXPECT_FALSE(item.disposal.isManual()) << item.detail.toStdString();
    }
}

} // namespace
