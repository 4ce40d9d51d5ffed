#include "support/Sleeper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using std::chrono::steady_clock;
using Result = Sleeper::Result;

class SleeperTest : public ::testing::Test {
protected:
    // Coroutines resume from the event loop.
    int argc_ = 1;
    char name_[8] = "sleeper";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    Sleeper sleeper_;
};

struct Duration {
    const char* name;
    Sleeper::Duration duration;
};

void PrintTo(const Duration& row, std::ostream* out) {
    *out << row.name;
}

class SleeperDurationTest : public SleeperTest, public ::testing::WithParamInterface<Duration> {};

// Timers count whole milliseconds and may fire a little early; the wait must
// still last at least what was asked, fractions of a millisecond included.
TEST_P(SleeperDurationTest, NeverEndsEarly) {
    const Sleeper::Duration duration = GetParam().duration;
    for (int round = 0; round < 3; ++round) {
        const steady_clock::time_point start = steady_clock::now();
        EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(duration)), Result::Elapsed);
        EXPECT_GE(steady_clock::now() - start, duration) << "round " << round;
    }
}

TEST_P(SleeperDurationTest, NeverEndsEarlyWithAFlagThatStaysClear) {
    CancelFlag flag;
    const steady_clock::time_point start = steady_clock::now();
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(GetParam().duration, flag)), Result::Elapsed);
    EXPECT_GE(steady_clock::now() - start, GetParam().duration);
}

INSTANTIATE_TEST_SUITE_P(Durations, SleeperDurationTest,
                         ::testing::Values(Duration{"zero", 0ms}, Duration{"negative", -5ms},
                                           Duration{"underOneMillisecond", 400us},
                                           Duration{"fractionalMilliseconds", 2700us},
                                           Duration{"tensOfMilliseconds", 10ms + 300us},
                                           Duration{"aSizeableWait", 60ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// The waits below are a minute long: a sleeper that missed the flag would
// report Elapsed (after a minute), never Cancelled.
constexpr auto kLong = 60s;

TEST_F(SleeperTest, AFlagAlreadySetEndsTheSleepAtOnce) {
    CancelFlag flag;
    flag.cancel();
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(kLong, flag)), Result::Cancelled);
}

TEST_F(SleeperTest, AFlagSetOnTheSameThreadEndsTheSleep) {
    CancelFlag flag;
    QTimer::singleShot(5ms, [&] { flag.cancel(); });
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(kLong, flag)), Result::Cancelled);
}

TEST_F(SleeperTest, AFlagSetOnAnotherThreadEndsTheSleep) {
    CancelFlag flag;
    std::thread canceller;
    QTimer::singleShot(5ms, [&] { canceller = std::thread([&] { flag.cancel(); }); });
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(kLong, flag)), Result::Cancelled);
    canceller.join();
}

TEST_F(SleeperTest, OneFlagEndsEverySleepWaitingOnIt) {
    CancelFlag flag;
    Sleeper other;
    QCoro::Task<Result> first = sleeper_.sleep(kLong, flag);
    QCoro::Task<Result> second = other.sleep(kLong, flag);
    QTimer::singleShot(5ms, [&] { flag.cancel(); });
    EXPECT_EQ(QCoro::waitFor(first), Result::Cancelled);
    EXPECT_EQ(QCoro::waitFor(second), Result::Cancelled);
}

// A finished sleep leaves nothing behind on the flag (the sanitizer build
// catches a handler that outlives its sleep).
TEST_F(SleeperTest, AFlagSetAfterTheSleepEndedTouchesNothing) {
    CancelFlag flag;
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(1ms, flag)), Result::Elapsed);
    flag.cancel();
    EXPECT_EQ(QCoro::waitFor(sleeper_.sleep(kLong, flag)), Result::Cancelled);
    QCoreApplication::processEvents();
}

} // namespace
