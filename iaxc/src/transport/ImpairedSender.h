#pragma once
// Test impairment between the reliable layer and the socket: drops, duplicates and reorders
// outgoing datagrams with seeded randomness, so a lossy network run can be repeated exactly.

#include <array>
#include <cstdint>
#include <random>

#include "transport/DatagramSender.h"

namespace iax2 {

struct Impairment
{
    double drop = 0.0;      // probability a datagram is lost
    double duplicate = 0.0; // probability it is sent twice
    double reorder = 0.0;   // probability it is held back and sent after the next one
    std::uint32_t seed = 1;
};

struct ImpairmentCounts
{
    std::uint64_t dropped = 0;
    std::uint64_t duplicated = 0;
    std::uint64_t reordered = 0;
};

class ImpairedSender final : public DatagramSender
{
public:
    ImpairedSender(DatagramSender& inner, const Impairment& impairment);

    [[nodiscard]] bool sendTo(std::span<const std::uint8_t> datagram,
                              const PeerAddress& peer) override;
    // Sends a held-back datagram now, if there is one.
    void flush();
    [[nodiscard]] const ImpairmentCounts& counts() const { return m_counts; }

private:
    [[nodiscard]] bool chance(double probability);
    void hold(std::span<const std::uint8_t> datagram, const PeerAddress& peer);

    DatagramSender& m_inner;
    Impairment m_impairment;
    std::mt19937 m_random;
    ImpairmentCounts m_counts;
    std::array<std::uint8_t, kMaxDatagram> m_held{};
    std::size_t m_heldLength = 0;
    PeerAddress m_heldPeer;
    bool m_holding = false;
};

} // namespace iax2
