/*
 * Appends IEs to a caller's buffer as id, length and data triples. Each add method encodes its
 * value, then passes it through admit, which checks the id's declared kind, and put, which checks
 * the length and free space. The first failure is kept in m_error and admit refuses every later
 * add, so a chain of adds needs only one error check at the end.
 */
#include "protocol/IeWriter.h"

#include "protocol/ByteOrder.h"
#include "protocol/ProtocolConstants.h"

#include <algorithm>
#include <array>

namespace iax2 {
namespace {

constexpr std::uint8_t kVersioned64Version = 0;
constexpr std::size_t kVersioned64Size = 9;
constexpr std::uint64_t kLow32Mask = 0xFFFFFFFFULL;

[[nodiscard]] std::span<const std::uint8_t> asBytes(std::string_view text) noexcept
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

bool IeWriter::admit(IeId id, bool kindMatches) noexcept
{
    // Once set, an error stays, and later adds write nothing.
    if (m_error != Error::Ok) {
        return false;
    }
    if (id == IeId::Password) {
        // The plaintext password stays on this side; only challenge answers are sent.
        m_error = Error::IeRefused;
    } else if (!kindMatches) {
        m_error = Error::IeKindMismatch;
    }
    return m_error == Error::Ok;
}

IeWriter& IeWriter::put(IeId id, std::span<const std::uint8_t> data) noexcept
{
    // The length travels in a single octet, so longer data cannot be framed.
    if (data.size() > kMaxIeDataSize) {
        m_error = Error::IeTooLong;
        return *this;
    }
    // m_size grows only after this check passes, so it never exceeds m_out.size() and the
    // subtraction cannot wrap.
    if (m_out.size() - m_size < kIeHeaderSize + data.size()) {
        m_error = Error::BufferTooSmall;
        return *this;
    }
    m_out[m_size] = static_cast<std::uint8_t>(id);
    m_out[m_size + 1] = static_cast<std::uint8_t>(data.size());
    std::ranges::copy(data, m_out.begin() + static_cast<std::ptrdiff_t>(m_size + kIeHeaderSize));
    m_size += kIeHeaderSize + data.size();
    return *this;
}

IeWriter& IeWriter::addString(IeId id, std::string_view text) noexcept
{
    const IeKind kind = ieKind(id);
    if (admit(id, kind == IeKind::String || kind == IeKind::EmptyOrString)) {
        put(id, asBytes(text));
    }
    return *this;
}

IeWriter& IeWriter::putAs(IeKind kind, IeId id, std::span<const std::uint8_t> data) noexcept
{
    if (admit(id, ieKind(id) == kind)) {
        put(id, data);
    }
    return *this;
}

IeWriter& IeWriter::addU8(IeId id, std::uint8_t value) noexcept
{
    // The span points at the parameter, which lives until put has copied it.
    return putAs(IeKind::U8, id, std::span(&value, 1));
}

IeWriter& IeWriter::addU16(IeId id, std::uint16_t value) noexcept
{
    std::array<std::uint8_t, 2> data{};
    detail::storeU16(data, 0, value);
    return putAs(IeKind::U16, id, data);
}

IeWriter& IeWriter::addU32(IeId id, std::uint32_t value) noexcept
{
    std::array<std::uint8_t, 4> data{};
    detail::storeU32(data, 0, value);
    return putAs(IeKind::U32, id, data);
}

IeWriter& IeWriter::addVersioned64(IeId id, std::uint64_t value) noexcept
{
    // The layout is a version octet of 0 followed by the 64-bit value, big-endian, in octets 1 to
    // 8, which matches what IeList::versioned64 accepts.
    std::array<std::uint8_t, kVersioned64Size> data{kVersioned64Version};
    detail::storeU64(data, 1, value);
    return putAs(IeKind::Versioned64, id, data);
}

IeWriter& IeWriter::addEmpty(IeId id) noexcept
{
    const IeKind kind = ieKind(id);
    if (admit(id,
              kind == IeKind::Empty || kind == IeKind::EmptyOrString || kind == IeKind::Bytes)) {
        put(id, {});
    }
    return *this;
}

IeWriter& IeWriter::addBytes(IeId id, std::span<const std::uint8_t> data) noexcept
{
    return putAs(IeKind::Bytes, id, data);
}

IeWriter& IeWriter::addAddress(IeId id, const ApparentAddress& address) noexcept
{
    std::array<std::uint8_t, kSockaddrIn6Size> data{};
    const auto size = encodeApparentAddress(address, data);
    return putAs(IeKind::Address, id, std::span(data).first(*size));
}

IeWriter& IeWriter::addDateTime(const DateTime& value) noexcept
{
    const auto packed = packDateTime(value);
    // The packing error is recorded first so that admit refuses the DATETIME IE that follows; an
    // earlier error is left as it was.
    if (m_error == Error::Ok && !packed) {
        m_error = packed.error();
    }
    return addU32(IeId::DateTime, *packed);
}

IeWriter& IeWriter::addFormat(std::uint64_t format) noexcept
{
    // Both widths are written: the 32-bit IE carries only the low half, and IeList::format reads
    // FORMAT2 when it is present.
    addU32(IeId::Format, static_cast<std::uint32_t>(format & kLow32Mask));
    return addVersioned64(IeId::Format2, format);
}

IeWriter& IeWriter::addCapability(std::uint64_t capability) noexcept
{
    addU32(IeId::Capability, static_cast<std::uint32_t>(capability & kLow32Mask));
    return addVersioned64(IeId::Capability2, capability);
}

} // namespace iax2
