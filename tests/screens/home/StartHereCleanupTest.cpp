/*
 * Runs one cleanup end to end. Real files are written in the fake home, and a known report with
 * two usually safe entries and one other is applied. Both safe items are picked and cleaned, and
 * the test waits up to 20 seconds for the cleaning to end. It then checks that the files are gone,
 * that the safe group and the start-here column are empty, and that the redownload group is not.
 */
#include "FixtureModel.h"
#include "KnownReport.h"
#include "app/AppModel.h"
#include "screens/home/HomeView.h"
#include "screens/home/StartHere.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A cleanup of every usually-safe item, through the model's own flow on real
// files, leaves the start-here column in its empty state; the items of other
// groups stay where they were.
TEST(StartHere, ACleanupOfEveryUsuallySafeItemEmptiesIt) {
    FixtureModel fixture;
    const QString home = fixture.home().home();
    const QStringList safePaths = {QStringLiteral(".cache/one"), QStringLiteral(".cache/two")};
    for (const QString& path : safePaths)
        FakeHome::writeFile(home + u'/' + path + QStringLiteral("/blob"), 4096);
    AppModel& model = fixture.started();
    model.applyReport(knownReport(fixture, {{"safe", "delete", safePaths[0], 500'000'000},
                                            {"safe", "delete", safePaths[1], 300'000'000},
                                            {"low", "delete", ".cache/pip", 200'000'000}}));
    const QList<CleanupItem> safe = model.plan().itemsIn(RiskGroup::UsuallySafe);
    ASSERT_EQ(safe.size(), 2);

    HomeView view(model);
    view.resize(1280, 820);
    view.show();
    QCoreApplication::processEvents();
    StartHere* start = view.startHere();
    ASSERT_FALSE(start->isEmptyState());
    EXPECT_EQ(start->rowNames().size(), 2);

    for (const CleanupItem& item : safe)
        model.setPicked(item, true);
    model.cleanPicks(false);
    // The cleaning finishes after cleanPicks returns, so the test polls the model's cleaning state
    // until it is empty before checking anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cleaning().has_value(); }, 20000));
    QCoreApplication::processEvents();

    EXPECT_TRUE(model.plan().itemsIn(RiskGroup::UsuallySafe).isEmpty());
    EXPECT_FALSE(model.plan().itemsIn(RiskGroup::Redownload).isEmpty());
    EXPECT_TRUE(start->isEmptyState());
    EXPECT_TRUE(start->rowNames().isEmpty());
    for (const QString& path : safePaths)
        EXPECT_FALSE(QFile::exists(home + u'/' + path + QStringLiteral("/blob")))
            << path.toStdString();
}

} // namespace
