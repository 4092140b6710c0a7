/*
 * Tests SpscFrameRing, a fixed-capacity queue of equal-size sample frames. It covers ordering and
 * fullness over repeated wraps, refusal of frames whose size differs from the ring's, and a
 * producer thread and consumer thread passing 20000 frames. A push into a full ring and a pop from
 * an empty one return false instead of blocking, which is why both threaded loops yield and retry.
 */
#include "audio/SpscFrameRing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace iax2;

namespace {

std::vector<std::int16_t> frameOf(std::int16_t value, std::size_t size = 4)
{
    return std::vector<std::int16_t>(size, value);
}

TEST(SpscFrameRing, FirstInFirstOutAcrossTheWrap)
{
    // Three slots of four samples. Five rounds of three pushes and three pops carry the read and
    // write positions past the last slot several times.
    SpscFrameRing ring(3, 4);
    std::vector<std::int16_t> out(4);
    EXPECT_FALSE(ring.pop(out)) << "empty";
    for (std::int16_t round = 0; round < 5; ++round) { // wraps the slots several times
        ASSERT_TRUE(ring.push(frameOf(static_cast<std::int16_t>(3 * round))));
        ASSERT_TRUE(ring.push(frameOf(static_cast<std::int16_t>(3 * round + 1))));
        ASSERT_TRUE(ring.push(frameOf(static_cast<std::int16_t>(3 * round + 2))));
        EXPECT_FALSE(ring.push(frameOf(99))) << "full";
        EXPECT_EQ(ring.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.pop(out));
            EXPECT_EQ(out, frameOf(static_cast<std::int16_t>(3 * round + i)));
        }
    }
}

TEST(SpscFrameRing, RefusesFramesOfTheWrongSize)
{
    SpscFrameRing ring(2, 4);
    EXPECT_FALSE(ring.push(frameOf(1, 3)));
    ASSERT_TRUE(ring.push(frameOf(1)));
    // A buffer one sample larger than a frame is refused too, and the frame stays queued.
    std::vector<std::int16_t> small(5);
    EXPECT_FALSE(ring.pop(small));
    EXPECT_EQ(ring.size(), 1u) << "a refused pop must not lose the frame";
}

TEST(SpscFrameRing, TwoThreadsPassEveryFrameInOrder)
{
    constexpr int kFrames = 20000;
    constexpr std::size_t kSamples = 160;
    SpscFrameRing ring(4, kSamples);
    // Only a guard against a hang: under ThreadSanitizer on a busy machine the hand-off is slow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread producer([&] {
        std::vector<std::int16_t> frame(kSamples);
        for (int n = 0; n < kFrames && std::chrono::steady_clock::now() < deadline;) {
            // Every sample but the last carries n and the last carries ~n. A frame mixed from two
            // writes, or one delivered out of order, fails the check below. n stays under 20000,
            // so the int16 casts never wrap.
            std::fill(frame.begin(), frame.end(), static_cast<std::int16_t>(n));
            frame.back() = static_cast<std::int16_t>(~n);
            if (ring.push(frame)) {
                ++n;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<std::int16_t> frame(kSamples);
    int received = 0;
    bool intact = true;
    while (received < kFrames && std::chrono::steady_clock::now() < deadline) {
        if (!ring.pop(frame)) {
            std::this_thread::yield();
            continue;
        }
        intact &= frame.front() == static_cast<std::int16_t>(received) &&
                  frame.back() == static_cast<std::int16_t>(~received);
        ++received;
    }
    producer.join();
    EXPECT_EQ(received, kFrames);
    EXPECT_TRUE(intact) << "a frame arrived torn or out of order";
}

} // namespace
