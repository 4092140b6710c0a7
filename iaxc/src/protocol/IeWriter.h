#pragma once
// Builds a list of information elements into a caller's buffer (no allocation).
// The first failure sticks: later calls do nothing and error() reports it.

#include "protocol/IeValues.h"
#include "protocol/InformationElement.h"
#include "protocol/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace iax2 {

class IeWriter
{
public:
    explicit IeWriter(std::span<std::uint8_t> out) noexcept : m_out(out) {}

    IeWriter& addString(IeId id, std::string_view text) noexcept;
    IeWriter& addU8(IeId id, std::uint8_t value) noexcept;
    IeWriter& addU16(IeId id, std::uint16_t value) noexcept;
    IeWriter& addU32(IeId id, std::uint32_t value) noexcept;
    IeWriter& addVersioned64(IeId id, std::uint64_t value) noexcept; // CAPABILITY2, FORMAT2
    IeWriter& addEmpty(IeId id) noexcept;
    IeWriter& addBytes(IeId id, std::span<const std::uint8_t> data) noexcept; // opaque kinds
    IeWriter& addAddress(IeId id, const ApparentAddress& address) noexcept;
    IeWriter& addDateTime(const DateTime& value) noexcept;
    // FORMAT + FORMAT2 (and CAPABILITY + CAPABILITY2): the 32-bit IE carries the low bits
    // for peers that only know it, the 64-bit one the whole mask.
    IeWriter& addFormat(std::uint64_t format) noexcept;
    IeWriter& addCapability(std::uint64_t capability) noexcept;

    [[nodiscard]] Error error() const noexcept { return m_error; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept
    {
        return std::span<const std::uint8_t>(m_out.data(), m_size);
    }

private:
    // Checks the sticky error and the IE's kind; records IeKindMismatch when wrong.
    bool admit(IeId id, bool kindMatches) noexcept;
    IeWriter& put(IeId id, std::span<const std::uint8_t> data) noexcept;
    IeWriter& putAs(IeKind kind, IeId id, std::span<const std::uint8_t> data) noexcept;

    std::span<std::uint8_t> m_out;
    std::size_t m_size = 0;
    Error m_error = Error::Ok;
};

} // namespace iax2
