/*
 * Hands out call numbers from a ring of free numbers, taking from the head and putting released
 * numbers at the tail. A flag per number rejects releases of numbers not in use.
 */
#include "transport/CallNumberAllocator.h"

namespace iax2 {

CallNumberAllocator::CallNumberAllocator()
    : m_free(kLast - kFirst + 1), m_count(m_free.size()), m_inUse(kLast + 1, false)
{
    for (std::size_t i = 0; i < m_free.size(); ++i) {
        m_free[i] = static_cast<std::uint16_t>(kFirst + i);
    }
}

std::optional<std::uint16_t> CallNumberAllocator::allocate()
{
    if (m_count == 0) {
        return std::nullopt;
    }
    const std::uint16_t number = m_free[m_head];
    m_head = (m_head + 1) % m_free.size();
    --m_count;
    m_inUse[number] = true;
    return number;
}

void CallNumberAllocator::release(std::uint16_t number)
{
    if (!inUse(number)) {
        return;
    }
    m_inUse[number] = false;
    // The tail is head plus count, wrapped; with 32767 slots it is never occupied while a number
    // is in use.
    m_free[(m_head + m_count) % m_free.size()] = number;
    ++m_count;
}

bool CallNumberAllocator::inUse(std::uint16_t number) const
{
    return number >= kFirst && number <= kLast && m_inUse[number];
}

} // namespace iax2
