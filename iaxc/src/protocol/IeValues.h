#pragma once
// Structured IE values: the apparent address and the packed date and time.

#include "protocol/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace iax2 {

// APPARENT_ADDR (§8.6.17): a raw sockaddr_in (16 octets) or sockaddr_in6 (28 octets) as
// the server's host lays it out: family little-endian, port and address big-endian.
struct ApparentAddress
{
    enum class Family : std::uint8_t
    {
        V4,
        V6,
    };
    Family family = Family::V4;
    std::uint16_t port = 0;
    std::array<std::uint8_t, 16> address{}; // V4 uses the first four octets

    friend bool operator==(const ApparentAddress&, const ApparentAddress&) = default;
};

inline constexpr std::size_t kSockaddrIn4Size = 16;
inline constexpr std::size_t kSockaddrIn6Size = 28;

[[nodiscard]] Result<std::size_t> encodeApparentAddress(const ApparentAddress& address,
                                                        std::span<std::uint8_t> out) noexcept;
[[nodiscard]] Result<ApparentAddress>
decodeApparentAddress(std::span<const std::uint8_t> data) noexcept;

// DATETIME (§8.6.28): year 2000..2127, seconds kept to two-second resolution.
struct DateTime
{
    unsigned year = 2000;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
    unsigned hour = 0;   // 0..23
    unsigned minute = 0; // 0..59
    unsigned second = 0; // 0..59, even values survive the round trip

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

[[nodiscard]] Result<std::uint32_t> packDateTime(const DateTime& value) noexcept;
[[nodiscard]] Result<DateTime> unpackDateTime(std::uint32_t packed) noexcept;

} // namespace iax2
