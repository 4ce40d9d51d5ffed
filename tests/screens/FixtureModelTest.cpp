/*
 * Checks that FixtureModel keeps its app state inside its generated fake home rather than the
 * machine's. It covers the data folder, a fixed clock, a Trash folder whose counts match
 * TrashService, and a last scan stored from a hand-written report.
 */
#include "FixtureModel.h"

#include "cleanup/TrashService.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The model is made over the fixture's own folders, never the machine's.
TEST(FixtureModel, TheModelLivesInTheFakeHomeAndDataFolder) {
    FixtureModel fixture;
    // Marked before started(), so the model reads the flag when it is built.
    fixture.markWelcomeDone();
    AppModel& model = fixture.started();
    EXPECT_TRUE(model.welcomeDone());
    EXPECT_EQ(model.files().folder(), fixture.dataFolder());
    EXPECT_TRUE(fixture.dataFolder().startsWith(fixture.home().root()));
    EXPECT_EQ(fixture.clock().now(), FixtureModel::fixedNow());
    // A fresh fixture starts with no report.
    EXPECT_FALSE(model.report().has_value());
}

TEST(FixtureModel, TrashEntriesAreWhatTheTrashServiceCounts) {
    struct Row {
        const Platform* platform;
        const char* name;
    };
    // Both platforms are run, each with its own Trash folder path.
    const Row rows[] = {{&Platform::forLinux(), "linux"}, {&Platform::forMacOS(), "macOS"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture(*row.platform);
        const TrashService trash(*row.platform, fixture.trashFolder());
        // The generated home may come with something in its Trash already.
        const std::int64_t before = trash.contents().value_or(TrashService::Contents{}).items;
        // The names hold a space and "&" so that such names are handled.
        fixture.putInTrash(QStringLiteral("old report & notes.txt"), 5000);
        fixture.putInTrash(QStringLiteral("photo.jpg"), 20000);
        const std::optional<TrashService::Contents> contents = trash.contents();
        ASSERT_TRUE(contents.has_value());
        EXPECT_EQ(contents->items, before + 2);
        // At least the 25000 bytes just added. Entries already in the Trash can add more.
        EXPECT_GE(contents->bytes, 25000);
        EXPECT_TRUE(fixture.trashFolder().startsWith(fixture.home().home()));
    }
}

TEST(FixtureModel, StoresAHandWrittenReportAsTheLastScan) {
    FixtureModel fixture;
    fixture.storeLastScan(QStringLiteral("report-typical.json"));
    // A fresh AppFiles over the same folder reads the report back, so storeLastScan writes real
    // files rather than in-memory state.
    const std::optional<ScanReport> stored = AppFiles(fixture.dataFolder()).readLastScan();
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->host && stored->host->home);
    EXPECT_EQ(*stored->host->home, QStringLiteral("/home/ana"));
}

} // namespace
