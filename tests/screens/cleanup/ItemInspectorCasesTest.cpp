#include "FixtureModel.h"
#include "KnownReport.h"
#include "Settle.h"
#include "app/AppModel.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/cleanup/PicksFooter.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/EmptyTrashButton.h"
#include "screens/controls/ShowInFinderButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The Trash item of a plan whose Trash could not be emptied: the inspector
// keeps the Empty the Trash button and shows the model's message under it,
// in the profile's words.
TEST(ItemInspector, TrashErrorShowsUnderTheButton) {
    struct Row {
        const Platform* platform;
        const char* message;
    };
    const Row rows[] = {
        {&Platform::forLinux(),
         "Linux didn't let Quillmoor open the Trash. Empty the Trash in your file manager."},
        {&Platform::forMacOS(), "macOS didn't let Quillmoor open the Trash. Turn on Full Disk "
                                "Access, or empty the Trash in Finder."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform->systemName.toStdString());
        FixtureModel fixture(*row.platform);
        fixture.putInTrash(QStringLiteral("old.iso"), 4096);
        fixture.environment().emptyTrashFolder = [] {
            return std::optional<TrashService::EmptyResult>();
        };
        AppModel& model = fixture.started();
        model.applyReport(knownReport(
            fixture, {{"safe", "command:finder.empty_trash", fixture.trashFolder(), 90'000'000}}));
        ASSERT_EQ(model.plan().items.size(), 1);
        ItemInspector inspector(model);
        inspector.resize(330, 700);
        inspector.show();
        inspector.setItem(model.plan().items.first());
        settle(2);
        ASSERT_TRUE(inspector.trashPart()->isVisibleTo(&inspector));
        EXPECT_FALSE(inspector.trashErrorLabel()->isVisibleTo(&inspector));

        model.emptyTrash();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.trashError().has_value(); }, 20000));
        settle(2);
        EXPECT_TRUE(inspector.trashPart()->isVisibleTo(&inspector));
        EXPECT_TRUE(inspector.emptyTrashButton()->isVisibleTo(&inspector));
        EXPECT_TRUE(inspector.trashErrorLabel()->isVisibleTo(&inspector));
        EXPECT_EQ(inspector.trashErrorLabel()->text(), QString::fromUtf8(row.message));
        EXPECT_EQ(inspector.trashErrorLabel()->textFormat(), Qt::PlainText);
    }
}

// "Never suggest this again" stores one path: an item of two paths (the app
// caches) doesn't offer it; its file-manager button shows both paths.
TEST(ItemInspector, NeverSuggestOnlyForOnePath) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, {{"safe", "delete", ".cache/single", 80'000'000}},
                                  {{QStringLiteral(".cache/paint-app"), 300'000'000},
                                   {QStringLiteral(".cache/music-app"), 200'000'000}}));
    struct Row {
        const char* name;
        int paths;
    };
    const Row rows[] = {{"one path", 1}, {"two paths", 2}};
    ItemInspector inspector(model);
    inspector.resize(330, 700);
    inspector.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<CleanupItem> found;
        for (const CleanupItem& item : model.plan().items)
            if (item.paths.size() == row.paths)
                found = item;
        ASSERT_TRUE(found.has_value());
        inspector.setItem(found);
        settle(2);
        ASSERT_TRUE(inspector.isShowingItem());
        EXPECT_EQ(inspector.neverSuggestButton()->isVisibleTo(&inspector), row.paths == 1);
        EXPECT_EQ(inspector.showButton()->paths(), found->paths);
        // Both caches sit in one folder: one button reveals them together.
        fixture.desktop().calls.clear();
        inspector.showButton()->click();
        EXPECT_EQ(fixture.desktop().calls,
                  QStringList{QStringLiteral("reveal ") + found->paths.join(u'|')});
    }
}

// Nothing picked: "Zero KB", "0 picked", no way on; the figures follow a
// pick and go back when it goes.
TEST(PicksFooter, NothingPickedReadsZeroKB) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, {{"safe", "delete", ".cache/a", 15'000'000}}));
    PicksFooter footer(model);
    footer.show();
    settle(2);
    EXPECT_EQ(footer.sizeLabel()->text(), QStringLiteral("Zero KB"));
    EXPECT_EQ(footer.countLabel()->text(), QStringLiteral("0 picked"));
    EXPECT_FALSE(footer.reviewButton()->isEnabled());

    // The fake home's Trash may join the plan beside the one known item.
    const std::optional<CleanupItem> item =
        model.plan().item(QStringLiteral("known:") + fixture.home().home() + "/.cache/a");
    ASSERT_TRUE(item);
    model.setPicked(*item, true);
    settle(2);
    EXPECT_EQ(footer.sizeLabel()->text(), QStringLiteral("15 MB"));
    EXPECT_EQ(footer.countLabel()->text(), QStringLiteral("1 picked"));
    EXPECT_TRUE(footer.reviewButton()->isEnabled());

    model.setPicked(*item, false);
    settle(2);
    EXPECT_EQ(footer.sizeLabel()->text(), QStringLiteral("Zero KB"));
    EXPECT_FALSE(footer.reviewButton()->isEnabled());
}

} // namespace
