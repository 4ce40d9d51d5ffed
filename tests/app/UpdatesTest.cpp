/*
 * Checks Updates, which wraps an optional updater backend. Each FakeUpdater shares a Shared state
 * with its test, so the test can count the writes and checks that reach the backend. The test can
 * also play changes the framework makes on its own. Availability and changes reach Updates only on
 * a later turn of the Qt event loop, so tests wait with runUntil or drainEvents before reading
 * them.
 */
#include "app/Updates.h"

#include "EventLoop.h"
#include "testkit/standins/FakeUpdater.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

using namespace qm;

namespace {

// The test keeps this pointer so it can read the counters after Updates owns the fake.
std::shared_ptr<test::FakeUpdater::Shared> updaterState(bool automatic, bool canCheck) {
    auto shared = std::make_shared<test::FakeUpdater::Shared>();
    shared->automatic = automatic;
    shared->canCheck = canCheck;
    return shared;
}

TEST(Updates, WithoutBackendNothingIsOffered) {
    Updates updates;
    EXPECT_FALSE(updates.isAvailable());
    EXPECT_FALSE(updates.canCheck());
    updates.applyChecksAutomatically(true); // the toggle still moves
    EXPECT_TRUE(updates.checksAutomatically());
    updates.checkForUpdates(); // and the command does nothing
}

TEST(Updates, CanCheckArrivesOnTheNextTurnOfTheLoop) {
    auto shared = updaterState(true, true);
    Updates updates(std::make_unique<test::FakeUpdater>(shared));
    EXPECT_TRUE(updates.isAvailable());
    EXPECT_TRUE(updates.checksAutomatically());
    EXPECT_FALSE(updates.canCheck()); // not synchronously
    ASSERT_TRUE(test::runUntil([&] { return updates.canCheck(); }));
    // Reading the backend's starting state must not write it back.
    EXPECT_EQ(shared->writes, 0);
}

TEST(Updates, TurningTheToggleOffWritesOnce) {
    auto shared = updaterState(true, true);
    Updates updates(std::make_unique<test::FakeUpdater>(shared));
    QSignalSpy changed(&updates, &Updates::checksAutomaticallyChanged);
    updates.applyChecksAutomatically(false);
    test::drainEvents(); // the updater's own report of the change comes back
    // One write reaches the backend and one change signal fires, even though the updater reports
    // the change back.
    EXPECT_EQ(shared->writes, 1);
    EXPECT_FALSE(shared->automatic);
    EXPECT_FALSE(updates.checksAutomatically());
    EXPECT_EQ(changed.count(), 1);
}

TEST(Updates, ChangesMadeByTheFrameworkFromAnotherThreadShowUp) {
    auto shared = updaterState(false, false);
    Updates updates(std::make_unique<test::FakeUpdater>(shared));
    // The thread is joined before the loop runs, so the new values can only reach Updates through
    // queued delivery on the loop.
    std::thread([&] {
        shared->changeAutomatic(true);
        shared->changeCanCheck(true);
    }).join();
    ASSERT_TRUE(
        test::runUntil([&] { return updates.checksAutomatically() && updates.canCheck(); }));
    EXPECT_EQ(shared->writes, 0);
    updates.checkForUpdates();
    EXPECT_EQ(shared->checks, 1);
}

TEST(Updates, WithoutAnUpdaterTheToggleWritesNothing) {
    auto shared = updaterState(true, true);
    // With no updater, checksAutomatically starts false although the shared state says true. The
    // toggle then moves locally without writing to the backend.
    shared->hasUpdater = false;
    Updates updates(std::make_unique<test::FakeUpdater>(shared));
    EXPECT_FALSE(updates.checksAutomatically());
    updates.applyChecksAutomatically(true);
    test::drainEvents();
    EXPECT_TRUE(updates.checksAutomatically());
    EXPECT_FALSE(updates.canCheck());
    EXPECT_EQ(shared->writes, 0);
}

} // namespace
