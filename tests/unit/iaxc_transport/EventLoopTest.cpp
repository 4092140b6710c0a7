/*
 * Checks EventLoop's timers, cross-thread posting, stopping and readable-descriptor handlers. The
 * timer and descriptor tests use ManualClock and runOnce(0ms), so a round fires only what is due
 * at the current time and never blocks. The thread tests use SteadyClock and a real blocking wait.
 */
#include "transport/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace iax2 {
namespace {

using namespace std::chrono_literals;

TEST(EventLoop, TimersFireOnlyWhenDueAndInAnyOrderTheyWereArmed)
{
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<int> fired;
    const auto late = loop.addTimer([&] { fired.push_back(2); });
    const auto early = loop.addTimer([&] { fired.push_back(1); });
    const auto cancelled = loop.addTimer([&] { fired.push_back(3); });
    loop.arm(late, clock.now() + 200ms);
    loop.arm(early, clock.now() + 100ms);
    loop.arm(cancelled, clock.now() + 100ms);
    // Disarming before the due time cancels the timer, so 3 never fires.
    loop.disarm(cancelled);

    loop.runOnce(0ms);
    EXPECT_TRUE(fired.empty());
    clock.advance(100ms);
    loop.runOnce(0ms);
    EXPECT_EQ(fired, std::vector<int>{1});
    clock.advance(100ms);
    loop.runOnce(0ms);
    loop.runOnce(0ms); // fired timers stay disarmed
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(EventLoop, TimerMayRearmItself)
{
    ManualClock clock;
    EventLoop loop(clock);
    int count = 0;
    EventLoop::TimerId timer{};
    timer = loop.addTimer([&] {
        if (++count < 3) {
            loop.arm(timer, clock.now() + 10ms);
        }
    });
    // Armed at the current time, so the first round fires it. It re-arms itself while count is
    // under 3, and the last two rounds find nothing armed.
    loop.arm(timer, clock.now());
    for (int i = 0; i < 5; ++i) {
        loop.runOnce(0ms);
        clock.advance(10ms);
    }
    EXPECT_EQ(count, 3);
}

TEST(EventLoop, PostFromAnotherThreadWakesABlockedLoop)
{
    SteadyClock clock;
    EventLoop loop(clock);
    bool ran = false;
    std::thread poster([&] { loop.post([&] { ran = true; }); });
    const auto started = std::chrono::steady_clock::now();
    // Bounded: each round blocks until woken, at most 10 s overall.
    while (!ran && std::chrono::steady_clock::now() - started < 10s) {
        // The 10 s wait is long enough that only the post's wakeup can end a round early, which
        // the 5 s check below tells apart.
        loop.runOnce(10'000ms);
    }
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s); // woken, not timed out
}

TEST(EventLoop, StopEndsRunFromAnotherThread)
{
    SteadyClock clock;
    EventLoop loop(clock);
    std::thread stopper([&] { loop.post([&] { loop.stop(); }); });
    loop.run();
    stopper.join();
    // Once the loop is stopped, runOnce returns false.
    EXPECT_FALSE(loop.runOnce(0ms));
}

TEST(EventLoop, ReadableDescriptorRunsItsHandler)
{
    ManualClock clock;
    EventLoop loop(clock);
    const int fd = ::eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    int reads = 0;
    loop.watchReadable(fd, [&] {
        std::uint64_t value = 0;
        // The handler must read the eventfd's 8-byte counter to reset it, or the descriptor would
        // stay readable.
        ASSERT_EQ(::read(fd, &value, sizeof value), 8);
        ++reads;
    });
    loop.runOnce(0ms);
    EXPECT_EQ(reads, 0);
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), 8);
    loop.runOnce(1000ms);
    EXPECT_EQ(reads, 1);
    loop.unwatch(fd);
    ASSERT_EQ(::write(fd, &one, sizeof one), 8);
    loop.runOnce(0ms);
    EXPECT_EQ(reads, 1);
    ::close(fd);
}

} // namespace
} // namespace iax2
