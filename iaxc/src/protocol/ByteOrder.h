/*
 * Reads and writes fixed-width unsigned integers in network byte order at a given offset. The
 * wider forms are built from the narrower ones, so a 64-bit value is two 32-bit halves and each of
 * those is two 16-bit halves, with the most significant half at the lower offset.
 */
#pragma once
// Big-endian loads and stores on byte spans; callers check the sizes first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace iax2::detail {

[[nodiscard]] inline std::uint16_t loadU16(std::span<const std::uint8_t> in,
                                           std::size_t at = 0) noexcept
{
    // Both octets are promoted to int before the shift, so the high octet is not lost; the bytes
    // 0x12 0x34 give 0x1234.
    return static_cast<std::uint16_t>((in[at] << 8) | in[at + 1]);
}

[[nodiscard]] inline std::uint32_t loadU32(std::span<const std::uint8_t> in,
                                           std::size_t at = 0) noexcept
{
    return (std::uint32_t{loadU16(in, at)} << 16) | loadU16(in, at + 2);
}

[[nodiscard]] inline std::uint64_t loadU64(std::span<const std::uint8_t> in,
                                           std::size_t at = 0) noexcept
{
    return (std::uint64_t{loadU32(in, at)} << 32) | loadU32(in, at + 4);
}

inline void storeU16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) noexcept
{
    // The high octet goes first, so 0xABCD is written as 0xAB and then 0xCD.
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

inline void storeU32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) noexcept
{
    storeU16(out, at, static_cast<std::uint16_t>(value >> 16));
    storeU16(out, at + 2, static_cast<std::uint16_t>(value));
}

inline void storeU64(std::span<std::uint8_t> out, std::size_t at, std::uint64_t value) noexcept
{
    storeU32(out, at, static_cast<std::uint32_t>(value >> 32));
    storeU32(out, at + 4, static_cast<std::uint32_t>(value));
}

} // namespace iax2::detail
