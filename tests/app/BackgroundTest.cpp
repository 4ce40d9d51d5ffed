/*
 * Checks that Background::run runs a callable on another thread and resumes the awaiting coroutine
 * on the main thread, carrying the callable's value or exception. Each coroutine writes into a
 * Probe, and each test starts one, turns the event loop with runUntil until the probe says done,
 * then compares the recorded threads with the test's own.
 */
#include "app/Background.h"

#include "EventLoop.h"

#include <QThread>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>

using namespace qm;

namespace {

// Filled in by the coroutines: the thread the job ran on and the thread that went on after
// co_await. done is written last, so a test that polls on it finds the other fields already set.
// awaitLatch sets only done.
struct Probe {
    QThread* ranOn = nullptr;
    QThread* resumedOn = nullptr;
    int value = 0;
    QString error;
    bool done = false;
};

QCoro::Task<> awaitValue(Background& background, Probe& probe) {
    probe.value = co_await background.run([&probe] {
        probe.ranOn = QThread::currentThread();
        return 42;
    });
    probe.resumedOn = QThread::currentThread();
    probe.done = true;
}

QCoro::Task<> awaitThrow(Background& background, Probe& probe) {
    try {
        co_await background.run([]() -> int { throw std::runtime_error("disk gone"); });
    } catch (const std::runtime_error& error) {
        probe.error = QString::fromUtf8(error.what());
    }
    probe.resumedOn = QThread::currentThread();
    probe.done = true;
}

// The job blocks its worker until the test counts the latch down, so done stays false for as long
// as the latch is held.
QCoro::Task<> awaitLatch(Background& background, std::latch& latch, Probe& probe) {
    co_await background.run([&latch] { latch.wait(); });
    probe.done = true;
}

TEST(Background, ResultArrivesOnTheMainThread) {
    Background background;
    Probe probe;
    auto task = awaitValue(background, probe);
    ASSERT_TRUE(test::runUntil([&] { return probe.done; }));
    EXPECT_EQ(probe.value, 42);
    EXPECT_NE(probe.ranOn, QThread::currentThread());
    EXPECT_EQ(probe.resumedOn, QThread::currentThread());
}

TEST(Background, ExceptionIsThrownAgainAfterTheAwait) {
    Background background;
    Probe probe;
    auto task = awaitThrow(background, probe);
    ASSERT_TRUE(test::runUntil([&] { return probe.done; }));
    EXPECT_EQ(probe.error, "disk gone");
    EXPECT_EQ(probe.resumedOn, QThread::currentThread());
}

TEST(Background, AJobHeldOnALatchDelaysNoOther) {
    Background background;
    std::latch latch(1);
    Probe held;
    Probe other;
    auto first = awaitLatch(background, latch, held);
    auto second = awaitValue(background, other);
    // other finishes while held is still blocked, which shows the second job did not queue behind
    // the first.
    ASSERT_TRUE(test::runUntil([&] { return other.done; }));
    EXPECT_FALSE(held.done);
    latch.count_down();
    ASSERT_TRUE(test::runUntil([&] { return held.done; }));
}

} // namespace
