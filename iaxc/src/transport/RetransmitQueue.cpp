/*
 * Keeps sent full frames in kWindow fixed slots on the heap, indexed by oseqno modulo kWindow;
 * m_oldest is the first unacknowledged oseqno and m_next the next one to assign, both wrapping as
 * 8-bit counters.
 */
#include "transport/RetransmitQueue.h"

namespace iax2 {

RetransmitQueue::RetransmitQueue() : m_slots(std::make_unique<std::array<PendingFrame, kWindow>>())
{
}

std::span<std::uint8_t> RetransmitQueue::reserve()
{
    return at(m_next).bytes;
}

void RetransmitQueue::commit(std::size_t length, Millis due, Millis interval)
{
    PendingFrame& frame = at(m_next);
    frame.length = length;
    frame.due = due;
    frame.interval = interval;
    frame.retries = 0;
    ++m_next;
}

PendingFrame& RetransmitQueue::at(std::uint8_t oseqno)
{
    return (*m_slots)[oseqno % kWindow];
}

const PendingFrame& RetransmitQueue::at(std::uint8_t oseqno) const
{
    return (*m_slots)[oseqno % kWindow];
}

std::size_t RetransmitQueue::acknowledge(std::uint8_t iseqno)
{
    // Wraps in 8 bits: with m_oldest 250 and iseqno 3, released is 9; an acknowledgement outside
    // the pending range releases nothing.
    const auto released = static_cast<std::uint8_t>(iseqno - m_oldest);
    if (released > size()) {
        return 0;
    }
    m_oldest = iseqno;
    return released;
}

void RetransmitQueue::reset(std::uint8_t oseqno)
{
    m_oldest = oseqno;
    m_next = oseqno;
}

} // namespace iax2
