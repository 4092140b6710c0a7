#pragma once
// The reliable frames of one dialog that the peer has not acknowledged yet, kept as encoded
// bytes in fixed slots indexed by oseqno, so queuing and resending never allocate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "transport/Clock.h"
#include "transport/DatagramSender.h"

namespace iax2 {

struct PendingFrame
{
    std::array<std::uint8_t, kMaxDatagram> bytes{};
    std::size_t length = 0;
    Millis due{0};      // when to resend
    Millis interval{0}; // wait before the next resend
    int retries = 0;
    [[nodiscard]] std::span<std::uint8_t> frame() { return std::span(bytes.data(), length); }
};

class RetransmitQueue
{
public:
    // Frames in flight; well inside the 128 the 8-bit sequence numbers can tell apart.
    static constexpr std::size_t kWindow = 64;

    RetransmitQueue();

    [[nodiscard]] bool full() const { return size() == kWindow; }
    [[nodiscard]] bool empty() const { return m_oldest == m_next; }
    [[nodiscard]] std::size_t size() const { return static_cast<std::uint8_t>(m_next - m_oldest); }
    [[nodiscard]] std::uint8_t oldest() const { return m_oldest; }
    [[nodiscard]] std::uint8_t next() const { return m_next; }

    // Where the frame with oseqno next() is to be encoded; call only when not full().
    [[nodiscard]] std::span<std::uint8_t> reserve();
    void commit(std::size_t length, Millis due, Millis interval);
    [[nodiscard]] PendingFrame& at(std::uint8_t oseqno);
    [[nodiscard]] const PendingFrame& at(std::uint8_t oseqno) const;

    // The peer has everything below iseqno. Returns how many frames that released; a value
    // outside the frames in flight (stale or forged) releases nothing.
    std::size_t acknowledge(std::uint8_t iseqno);
    // Forget everything and continue numbering from oseqno.
    void reset(std::uint8_t oseqno);

private:
    std::unique_ptr<std::array<PendingFrame, kWindow>> m_slots;
    std::uint8_t m_oldest = 0;
    std::uint8_t m_next = 0;
};

} // namespace iax2
