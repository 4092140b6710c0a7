#pragma once
// Source call numbers 1..32767. Freed numbers go to the back of the queue, so a number comes back
// only after the call that held it is gone and every other free number has been handed out;
// late frames of an old call then hit an unknown call number instead of a new call.

#include <cstdint>
#include <optional>
#include <vector>

namespace iax2 {

class CallNumberAllocator
{
public:
    static constexpr std::uint16_t kFirst = 1;
    static constexpr std::uint16_t kLast = 32767;

    CallNumberAllocator();

    // Nothing when all numbers are in use.
    [[nodiscard]] std::optional<std::uint16_t> allocate();
    // Ignores numbers that are not in use, so a double release cannot hand a number out twice.
    void release(std::uint16_t number);
    [[nodiscard]] bool inUse(std::uint16_t number) const;
    [[nodiscard]] std::size_t available() const { return m_count; }

private:
    std::vector<std::uint16_t> m_free; // ring of free numbers
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::vector<bool> m_inUse;
};

} // namespace iax2
