/*
 * Checks ImpairedSender, which passes datagrams on to another sender while dropping, duplicating
 * or holding back some of them. The choice follows configured probabilities drawn from a seeded
 * generator. Each run sends numbered one-byte datagrams through it into a Recorder and returns
 * their first bytes in arrival order.
 */
#include "transport/ImpairedSender.h"

#include <gtest/gtest.h>

#include <vector>

namespace iax2 {
namespace {

class Recorder final : public DatagramSender
{
public:
    bool sendTo(std::span<const std::uint8_t> datagram, const PeerAddress&) override
    {
        // Records each datagram's first byte, or -1 for an empty one.
        sent.push_back(datagram.empty() ? -1 : datagram[0]);
        return true;
    }
    std::vector<int> sent;
};

std::vector<int> run(const Impairment& impairment, int count)
{
    Recorder recorder;
    ImpairedSender sender(recorder, impairment);
    const PeerAddress peer = *PeerAddress::fromLiteral("127.0.0.1", 4569);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = static_cast<std::uint8_t>(i);
        EXPECT_TRUE(sender.sendTo(std::span(&byte, 1), peer));
    }
    // flush sends anything still held back, so a trailing reordered datagram still shows in the
    // result.
    sender.flush();
    return recorder.sent;
}

TEST(ImpairedSender, ExtremesDropDuplicateOrSwap)
{
    EXPECT_EQ(run({}, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(run({.drop = 1.0}, 3).empty());
    EXPECT_EQ(run({.duplicate = 1.0}, 2), (std::vector<int>{0, 0, 1, 1}));
    // Each held datagram goes out right after the next one.
    EXPECT_EQ(run({.reorder = 1.0}, 4), (std::vector<int>{1, 0, 3, 2}));
}

TEST(ImpairedSender, SameSeedSameRun)
{
    const Impairment mixed{.drop = 0.3, .duplicate = 0.3, .reorder = 0.3, .seed = 42};
    const auto first = run(mixed, 200);
    EXPECT_EQ(first, run(mixed, 200));
    EXPECT_NE(first, run({.drop = 0.3, .duplicate = 0.3, .reorder = 0.3, .seed = 43}, 200));
    EXPECT_LT(first.size(), 200u * 13 / 10); // losses and copies both happened, roughly
    EXPECT_GT(first.size(), 200u * 7 / 10);
}

} // namespace
} // namespace iax2
