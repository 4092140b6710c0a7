/*
 * Drives RingBridge by hand with 4-sample periods and a mic ring two frames deep. It checks three
 * things: an empty speaker ring plays zeros and counts an underrun, a queued frame plays
 * unchanged, and a third unread mic frame counts an overrun.
 */
#include "audio/RingBridge.h"

#include <gtest/gtest.h>

using namespace iax2;

namespace {

TEST(RingBridge, PassesPeriodsBothWaysAndCountsWhatItMust)
{
    RingBridge bridge(4, 2);
    const std::vector<std::int16_t> mic = {1, 2, 3, 4};
    std::vector<std::int16_t> speaker(4, 7);

    bridge.onPeriod(mic, speaker); // engine has queued nothing yet
    EXPECT_EQ(speaker, std::vector<std::int16_t>(4, 0)) << "an underrun plays silence";
    EXPECT_EQ(bridge.speakerUnderruns(), 1u);

    ASSERT_TRUE(bridge.speakerRing().push(std::vector<std::int16_t>{9, 8, 7, 6}));
    bridge.onPeriod(mic, speaker);
    EXPECT_EQ(speaker, (std::vector<std::int16_t>{9, 8, 7, 6}));

    // The first two periods already filled both mic slots, and nothing has popped them.
    bridge.onPeriod(mic, speaker); // the mic ring (2 deep) is now over-full
    EXPECT_EQ(bridge.micOverruns(), 1u);
    std::vector<std::int16_t> captured(4);
    ASSERT_TRUE(bridge.micRing().pop(captured));
    EXPECT_EQ(captured, mic);
}

} // namespace
