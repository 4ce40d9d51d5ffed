/*
 * Tests ScanChannel, which carries scan events from a producer thread to a consumer that drains
 * them in batches with take or waitAndTake. A batch holds the events queued since the last drain
 * and, exactly once, the stream's ending: Normal, Failed with a message, or Cancelled. After an
 * ending, further yield, fail, finish and finishCancelled calls return false and are dropped. stop
 * runs the termination handler once and discards later events, but it does not end the stream
 * itself.
 */
#include "scanning/ScanChannel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using Ending = ScanChannel::Ending;

ScanEvent progress(int percent) {
    return ScanEvent::makeProgress({percent, QString::number(percent)});
}

TEST(ScanChannel, DeliversInOrderAcrossThreadsAndEndsOnce) {
    ScanChannel channel;
    std::atomic<int> notified{0};
    // Counts notifications; the 1001 yields plus the finish give the 1002 checked below.
    channel.setNotify([&] { ++notified; });
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i)
            channel.yield(progress(i / 10));
        channel.yield(ScanEvent::finished("/tmp/report.json"));
        channel.finish();
        // Whatever comes after the end is dropped.
        EXPECT_FALSE(channel.yield(progress(100)));
        EXPECT_FALSE(channel.fail("late"));
        EXPECT_FALSE(channel.finishCancelled());
    });

    std::vector<ScanEvent> events;
    std::optional<Ending> ending;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Drains until the ending arrives; the ten-second deadline bounds the loop if it never does.
    while (!ending && std::chrono::steady_clock::now() < deadline) {
        auto batch = channel.waitAndTake(deadline);
        events.insert(events.end(), batch.events.begin(), batch.events.end());
        ending = batch.ending;
    }
    producer.join();

    ASSERT_EQ(events.size(), 1001u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(events[i], progress(i / 10)) << i;
    EXPECT_EQ(events.back(), ScanEvent::finished("/tmp/report.json"));
    EXPECT_EQ(ending, (Ending{Ending::Kind::Normal, {}}));
    EXPECT_EQ(notified, 1002);
    // The ending is handed over once.
    const auto after = channel.take();
    EXPECT_TRUE(after.events.empty());
    // A second take after the ending has been handed over returns neither events nor an ending.
    EXPECT_FALSE(after.ending);
}

TEST(ScanChannel, FailureEndsTheStreamWithItsMessage) {
    ScanChannel channel;
    channel.yield(progress(3));
    EXPECT_TRUE(channel.fail("The scan stopped (code 2). b c d"));
    // The failure already ended the stream, so finish is refused and the failure message stays.
    EXPECT_FALSE(channel.finish());
    const auto batch = channel.take();
    EXPECT_EQ(batch.events, std::vector<ScanEvent>{progress(3)});
    EXPECT_EQ(batch.ending, (Ending{Ending::Kind::Failed, "The scan stopped (code 2). b c d"}));
}

TEST(ScanChannel, StoppingRunsTheTerminationHandlerOnceAndDropsEvents) {
    ScanChannel channel;
    int terminations = 0;
    channel.setOnTermination([&] { ++terminations; });
    channel.yield(progress(1));
    channel.stop();
    channel.stop();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(channel.yield(progress(2)));
    // The scan's ending still arrives, so a waiter knows it is over.
    EXPECT_TRUE(channel.finishCancelled());
    const auto batch = channel.take();
    EXPECT_TRUE(batch.events.empty());
    EXPECT_EQ(batch.ending, (Ending{Ending::Kind::Cancelled, {}}));
}

TEST(ScanChannel, HandlerSetAfterTheStopRunsAtOnce) {
    ScanChannel channel;
    channel.stop();
    bool ran = false;
    channel.setOnTermination([&] { ran = true; });
    // The handler runs at once inside setOnTermination when stop has already happened.
    EXPECT_TRUE(ran);
}

TEST(ScanChannel, WaitingEndsAtTheDeadline) {
    ScanChannel channel;
    // With nothing queued, waitAndTake returns an empty batch once the 50 ms deadline passes.
    const auto batch = channel.waitAndTake(std::chrono::steady_clock::now() + 50ms);
    EXPECT_TRUE(batch.events.empty());
    EXPECT_FALSE(batch.ending);
}

} // namespace
